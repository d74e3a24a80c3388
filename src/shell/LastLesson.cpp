#include "shell/LastLesson.h"

#include "teacher/IniText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace urok {

namespace {

constexpr QByteArrayView LastLessonSection = "lessons";
constexpr QByteArrayView LastLessonName = "last";

// The record is read as text, our one key alone: QSettings would decode
// every value of the file at each start, pictures (@Variant(QImage)) and
// all, that another program or a stranger put there.
std::optional<QString> lastLessonIn(const QByteArray &bytes)
{
    std::optional<QString> last;
    QString section;
    for (const IniLine &line : iniLines(bytes)) {
        const IniItem item = iniItem(QByteArrayView(bytes).sliced(line.start, line.end - line.start));
        if (item.kind == IniItem::Kind::Section)
            section = item.name;
        else if (item.kind == IniItem::Kind::Entry && isIniName(section, LastLessonSection)
            && isIniName(item.name, LastLessonName))
            last = iniValue(item.rawValue); // a later entry wins, as in QSettings
    }
    return last;
}

} // namespace

QString runStateFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("urok/state.ini"));
}

QString lastLesson(const QString &stateFile)
{
    QByteArray bytes;
    if (!readWholeFile(stateFile, bytes).ok())
        return {};
    return lastLessonIn(bytes).value_or(QString());
}

FileResult rememberLastLesson(const QString &lessonDir, const QString &stateFile)
{
    const QString dir = QDir::cleanPath(QDir(lessonDir).absolutePath());
    QByteArray bytes;
    const FileResult read = readWholeFile(stateFile, bytes);
    if (!read.ok())
        bytes.clear(); // a spoilt record is started afresh
    // The other keys stay as they are written, byte for byte.
    const QByteArray value = iniQuotedValue(dir);
    QByteArray state = withIniEntry(bytes, LastLessonSection.toByteArray(), LastLessonName.toByteArray(), value);
    // Unless the record's own text hides the entry (a quote left open
    // before it): then it too is started afresh.
    if (lastLessonIn(state) != dir)
        state = withIniEntry({}, LastLessonSection.toByteArray(), LastLessonName.toByteArray(), value);
    const QString folder = QFileInfo(stateFile).absolutePath();
    if (!QDir().mkpath(folder))
        return FileResult::failure(FileResult::Code::Unwritable,
            QStringLiteral("папка %1 не создаётся").arg(QDir::toNativeSeparators(folder)));
    return writeFileAtomically(stateFile, state);
}

} // namespace urok
