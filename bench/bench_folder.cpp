// A lesson folder that holds 200000 other files beside the sample lesson's
// (and lacks urok.ini, the keys and two pages, as a lesson in the making
// does): every missing name is looked up ignoring case, which lists the
// folder.
//
// start_200000_files_ms: urok started on it, until it quits at its first
// frame (--exit-when-shown), which is after what follows the first frame;
// after_frame_200000_files_ms is the part after the first frame, while the
// window takes no click.
// lessoncheck_200000_files_ms: checkLesson on it, in this process;
// lessoncheck_0_files_ms on the same lesson without the other files.
// lessoncheck_200000_files_listings: how many times the check listed a folder.
#include "console/LessonCheck.h"
#include "io/LessonFileNames.h"

#include "../tests/support/SampleLesson.h"
#include "BenchUtil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int OtherFiles = 200000;

bool makeLesson(const QString &dir, int otherFiles)
{
    const QStringList missing = { QStringLiteral("urok.ini"), QStringLiteral("flag1.dll"), QStringLiteral("flag2.dll"),
        QStringLiteral("flag3.dll"), QStringLiteral("flag4.dll"), QStringLiteral("flag5.dll"),
        QStringLiteral("gerund.htm"), QStringLiteral("participle.htm") };
    if (!copySampleLesson(dir, missing))
        return false;
    for (int i = 0; i < otherFiles; ++i) {
        const QByteArray path = QFile::encodeName(QDir(dir).filePath(QStringLiteral("picture%1.jpg").arg(i)));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The check lays pages out, which needs fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir bare;
    QTemporaryDir dir;
    if (!bare.isValid() || !makeLesson(bare.path(), 0) || !dir.isValid() || !makeLesson(dir.path(), OtherFiles)) {
        std::fprintf(stderr, "bench_folder: the lesson folder could not be made\n");
        return 1;
    }

    std::vector<double> starts, afterFrames;
    for (int run = 0; run < 3; ++run) {
        QProcess urok;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        urok.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        urok.start(QStringLiteral(UROK_EXECUTABLE),
            { QStringLiteral("--lesson"), dir.path(), QStringLiteral("--exit-when-shown") });
        double shownMs = -1;
        QByteArray out;
        while (urok.state() != QProcess::NotRunning || urok.bytesAvailable() > 0) {
            urok.waitForReadyRead(50);
            out += urok.readAllStandardOutput();
            if (shownMs < 0 && out.contains("shown\n"))
                shownMs = double(timer.nsecsElapsed()) / 1e6;
        }
        const double endMs = double(timer.nsecsElapsed()) / 1e6;
        if (shownMs < 0 || urok.exitStatus() != QProcess::NormalExit || urok.exitCode() != 0) {
            std::fprintf(stderr, "bench_folder: urok did not start: %s\n", urok.readAllStandardError().constData());
            return 1;
        }
        starts.push_back(endMs);
        afterFrames.push_back(endMs - shownMs);
    }
    bench::report("start_200000_files_ms", bench::median(starts), "ms");
    bench::report("after_frame_200000_files_ms", bench::median(afterFrames), "ms");

    bench::report("lessoncheck_0_files_ms", bench::medianMs(3, [&](int) { urok::checkLesson(bare.path()); }), "ms");
    qint64 listings = 0;
    const double checkMs = bench::medianMs(3, [&](int) {
        const qint64 before = urok::folderListingCount();
        if (urok::checkLesson(dir.path()).isEmpty())
            std::fprintf(stderr, "bench_folder: the check found nothing\n");
        listings = urok::folderListingCount() - before;
    });
    bench::report("lessoncheck_200000_files_ms", checkMs, "ms");
    bench::report("lessoncheck_200000_files_listings", double(listings), "listings");
    return 0;
}
