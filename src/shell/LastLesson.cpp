#include "shell/LastLesson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace urok {

namespace {

const QString LastLessonKey = QStringLiteral("lessons/last");

// QSettings reads and writes only files by name: it works on a private
// copy, and the state file itself goes through the guarded read and write.
// The record is edited in a copy in a folder of its own: QSettings replaces
// the file it writes, and Windows replaces no file that is still open, as a
// QTemporaryFile's is.
QString loadCopy(const QString &stateFile, const QTemporaryDir &scratch)
{
    QByteArray bytes;
    const FileResult read = readWholeFile(stateFile, bytes);
    if (!read.ok() && read.code != FileResult::Code::Missing)
        bytes.clear(); // a spoilt record is started afresh
    if (!scratch.isValid())
        return {};
    const QString path = scratch.filePath(QStringLiteral("state.ini"));
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush())
        return {};
    return path;
}

} // namespace

QString runStateFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("urok/state.ini"));
}

QString lastLesson(const QString &stateFile)
{
    const QTemporaryDir scratch;
    const QString copy = loadCopy(stateFile, scratch);
    if (copy.isEmpty())
        return {};
    const QSettings state(copy, QSettings::IniFormat);
    return state.value(LastLessonKey).toString();
}

FileResult rememberLastLesson(const QString &lessonDir, const QString &stateFile)
{
    const QString dir = QDir::cleanPath(QDir(lessonDir).absolutePath());
    const QTemporaryDir scratch;
    const QString copy = loadCopy(stateFile, scratch);
    if (copy.isEmpty())
        return FileResult::failure(FileResult::Code::Unwritable, QStringLiteral("нет места для временной копии"));
    // A record that does not parse is started afresh; QSettings finds that
    // out only when it writes.
    for (int attempt = 0;; ++attempt) {
        QSettings state(copy, QSettings::IniFormat);
        state.setValue(LastLessonKey, dir);
        state.sync();
        if (state.status() == QSettings::NoError)
            break;
        if (attempt > 0 || !QFile::resize(copy, 0))
            return FileResult::failure(FileResult::Code::Unwritable, QStringLiteral("запись не составляется"));
    }
    QByteArray bytes;
    const FileResult made = readWholeFile(copy, bytes);
    if (!made.ok())
        return made;
    const QString folder = QFileInfo(stateFile).absolutePath();
    if (!QDir().mkpath(folder))
        return FileResult::failure(FileResult::Code::Unwritable,
            QStringLiteral("папка %1 не создаётся").arg(QDir::toNativeSeparators(folder)));
    return writeFileAtomically(stateFile, bytes);
}

} // namespace urok
