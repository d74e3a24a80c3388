// The teacher's settings file: both passwords looked up in it, in front of
// and behind the sample lesson's urok.ini.
#include "FuzzTarget.h"
#include "robustness/ReaderChecks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
QTemporaryDir *dir = nullptr;
robustness::SettingsBench *bench = nullptr;

// Files come and go for every input: memory is much faster than a disk.
QString scratchTemplate()
{
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        return QStringLiteral("/dev/shm/urok-fuzz-XXXXXX");
    return QDir::temp().filePath(QStringLiteral("urok-fuzz-XXXXXX"));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietQt();
    dir = new QTemporaryDir(scratchTemplate());
    const QString lessonIni = QDir(dir->path()).filePath(QStringLiteral("lesson.ini"));
    if (!dir->isValid() || !QFile::copy(QStringLiteral(UROK_SAMPLE_LESSON "/urok.ini"), lessonIni))
        fuzz::failOn(QStringLiteral("no copy of the sample lesson's urok.ini"));
    bench = new robustness::SettingsBench(dir->path(), lessonIni);
    std::atexit([] {
        delete bench;
        delete dir;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::failOn(bench->check(fuzz::bytesOf(data, size)));
    return 0;
}
