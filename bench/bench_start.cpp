// Start-up time and peak memory of urok against the baseline program: each is
// started as a process and timed until it reports its maximised main window
// shown (a line on its standard output); the peak memory is that of the
// whole run.
#include "BenchUtil.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Sample
{
    double ms = 0;
    double rssMiB = 0;
    bool ok = false;
};

Sample runOnce(const QStringList &command)
{
    std::vector<QByteArray> args;
    for (const QString &a : command)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    Sample sample;
    int out[2];
    if (pipe(out) != 0)
        return sample;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return sample;
    }
    // Shown once the first line arrives.
    char c = 0;
    bool shown = false;
    while (read(out[0], &c, 1) == 1) {
        if (c == '\n') {
            shown = true;
            break;
        }
    }
    sample.ms = double(timer.nsecsElapsed()) / 1e6;
    close(out[0]);
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !shown)
        return sample;
    sample.rssMiB = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    sample.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return sample;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString binDir = QCoreApplication::applicationDirPath();
    const QStringList urok = { QStringLiteral(UROK_EXECUTABLE), QStringLiteral("--exit-when-shown") };
    const QStringList baseline
        = { QDir(binDir).filePath(QStringLiteral("baseline_widgets")), QStringLiteral("--exit-when-shown") };
    const QStringList extra = app.arguments().mid(1); // e.g. --lesson DIR of a 1000-word lesson
    const int runs = 41;

    std::vector<double> urokMs, baseMs, urokRss, baseRss, emptyMs, extraMs;
    QStringList empty = baseline;
    empty << QStringLiteral("--no-text");
    runOnce(urok); // warm the caches for both
    runOnce(baseline);
    if (!extra.isEmpty())
        runOnce(urok + extra);
    // Interleaved, so every figure sees the same machine as the baseline.
    for (int i = 0; i < runs; ++i) {
        const Sample u = runOnce(urok);
        const Sample b = runOnce(baseline);
        const Sample e = runOnce(empty);
        const Sample x = extra.isEmpty() ? Sample { 0, 0, true } : runOnce(urok + extra);
        if (!u.ok || !b.ok || !e.ok || !x.ok) {
            std::fprintf(stderr, "bench_start: a run failed\n");
            return 1;
        }
        extraMs.push_back(x.ms);
        urokMs.push_back(u.ms);
        urokRss.push_back(u.rssMiB);
        baseMs.push_back(b.ms);
        baseRss.push_back(b.rssMiB);
        emptyMs.push_back(e.ms);
    }
    bench::report("start_ms", bench::median(urokMs), "ms");
    bench::report("start_baseline_ms", bench::median(baseMs), "ms");
    bench::report("start_empty_window_ms", bench::median(emptyMs), "ms");
    bench::report("rss_mib", bench::median(urokRss), "MiB");
    bench::report("rss_baseline_mib", bench::median(baseRss), "MiB");
    if (!extra.isEmpty())
        bench::report("start_1000_ms", bench::median(extraMs), "ms");
    return 0;
}
