#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

// The build tree a test belongs to, found from the executable it was built
// with, and a way to run the tools on it.
namespace buildtree {

// The directory above the executable that holds CMakeCache.txt.
inline QString directory()
{
    QDir dir = QFileInfo(QStringLiteral(UROK_EXECUTABLE)).absoluteDir();
    while (!dir.exists(QStringLiteral("CMakeCache.txt")))
        if (!dir.cdUp())
            return {};
    return dir.absolutePath();
}

// A value from the build tree's CMakeCache.txt, such as CMAKE_COMMAND.
inline QString cacheValue(const QString &name)
{
    QFile cache(directory() + QStringLiteral("/CMakeCache.txt"));
    if (!cache.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!cache.atEnd()) {
        const QString line = QString::fromUtf8(cache.readLine()).trimmed();
        // NAME:TYPE=VALUE
        if (line.startsWith(name + u':'))
            return line.section(u'=', 1);
    }
    return {};
}

inline QString sourceDirectory()
{
    return cacheValue(QStringLiteral("CMAKE_HOME_DIRECTORY"));
}

struct Run
{
    int status = -1; // -1: did not finish in time; -2: crashed; -3: did not start
    QString out;
    QString err;
};

inline Run run(const QString &program, const QStringList &arguments,
    const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 60000,
    const QString &workingDirectory = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    process.closeWriteChannel();
    Run result;
    if (!process.waitForStarted()) {
        result.status = -3;
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    } else {
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace buildtree
