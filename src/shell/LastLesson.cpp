#include "shell/LastLesson.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace urok {

namespace {

const QString LastLessonKey = QStringLiteral("lessons/last");

// QSettings reads and writes only files by name: it works on a private
// copy, and the state file itself goes through the guarded read and write.
bool loadCopy(const QString &stateFile, QTemporaryFile &copy)
{
    QByteArray bytes;
    const FileResult read = readWholeFile(stateFile, bytes);
    if (!read.ok() && read.code != FileResult::Code::Missing)
        bytes.clear(); // a spoilt record is started afresh
    return copy.open() && copy.write(bytes) == bytes.size() && copy.flush();
}

} // namespace

QString runStateFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("urok/state.ini"));
}

QString lastLesson(const QString &stateFile)
{
    QTemporaryFile copy;
    if (!loadCopy(stateFile, copy))
        return {};
    const QSettings state(copy.fileName(), QSettings::IniFormat);
    return state.value(LastLessonKey).toString();
}

FileResult rememberLastLesson(const QString &lessonDir, const QString &stateFile)
{
    const QString dir = QDir::cleanPath(QDir(lessonDir).absolutePath());
    QTemporaryFile copy;
    if (!loadCopy(stateFile, copy))
        return FileResult::failure(FileResult::Code::Unwritable, QStringLiteral("нет места для временной копии"));
    // A record that does not parse is started afresh; QSettings finds that
    // out only when it writes.
    for (int attempt = 0;; ++attempt) {
        QSettings state(copy.fileName(), QSettings::IniFormat);
        state.setValue(LastLessonKey, dir);
        state.sync();
        if (state.status() == QSettings::NoError)
            break;
        if (attempt > 0 || !copy.resize(0))
            return FileResult::failure(FileResult::Code::Unwritable, QStringLiteral("запись не составляется"));
    }
    QByteArray bytes;
    const FileResult made = readWholeFile(copy.fileName(), bytes);
    if (!made.ok())
        return made;
    const QString folder = QFileInfo(stateFile).absolutePath();
    if (!QDir().mkpath(folder))
        return FileResult::failure(FileResult::Code::Unwritable,
            QStringLiteral("папка %1 не создаётся").arg(QDir::toNativeSeparators(folder)));
    return writeFileAtomically(stateFile, bytes);
}

} // namespace urok
