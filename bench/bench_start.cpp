// Start-up time and peak memory of urok against the baseline program: each is
// started as a process and timed until it reports the first painted frame of
// its maximised main window (a line on its standard output); the peak memory
// is that of the whole run. On Qt's offscreen platform, and where Xvfb is
// installed also on a real X server (a private Xvfb, no window manager).
// start_state_ini_ms is timed to the end of a run of a chosen lesson, which
// remembers the lesson in a state.ini that another program has filled with
// pictures (@Variant(QImage)).
#include "BenchUtil.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Sample
{
    double ms = 0;
    double exitMs = 0; // until the process ended
    double rssMiB = 0;
    bool ok = false;
};

// The environment for a run: ours, with `set` (NAME=VALUE) in place.
std::vector<std::string> environmentWith(const std::vector<std::string> &set)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string &s : set)
            replaced = replaced || entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

Sample runOnce(const QStringList &command, const std::vector<std::string> &env)
{
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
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
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return sample;
    }
    // The first frame is painted once the first line arrives.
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
    sample.exitMs = double(timer.nsecsElapsed()) / 1e6;
    sample.rssMiB = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    sample.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return sample;
}

// A private X server for the X11 figures: Xvfb picks a free display and
// writes its number to a pipe. Returns the display (":N"), or empty.
struct XServer
{
    pid_t pid = 0;
    std::string display;

    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args
            = { "Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset" };
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid = 0;
            close(fds[0]);
            return false;
        }
        char c = 0;
        std::string number;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            stop();
            return false;
        }
        display = ":" + number;
        return true;
    }

    void stop()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }
};

// A configuration folder whose urok/state.ini holds seven large pictures
// beside the last lesson, about 3.8 MB of text as QSettings writes them.
bool fillStateWithPictures(const QString &configHome)
{
    if (!QDir().mkpath(configHome + QStringLiteral("/urok")))
        return false;
    QSettings state(configHome + QStringLiteral("/urok/state.ini"), QSettings::IniFormat);
    for (int i = 0; i < 7; ++i) {
        QImage picture(2200, 2200, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = 0xff000000u | quint32((x * 7 + y * 13 + i) & 0xff) << 8 | quint32((x ^ y) & 0xff);
        }
        state.setValue(QStringLiteral("pictures/p%1").arg(i), picture);
    }
    state.sync();
    std::fprintf(
        stderr, "bench_start: state.ini of %lld bytes\n", static_cast<long long>(QFileInfo(state.fileName()).size()));
    return state.status() == QSettings::NoError;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The pictures are made in a process of their own: a child started
    // later would count this one's peak memory as its own.
    if (app.arguments().size() == 3 && app.arguments().at(1) == QStringLiteral("--make-state"))
        return fillStateWithPictures(app.arguments().at(2)) ? 0 : 1;
    bench::offscreenWithoutDisplay();
    const QString binDir = QCoreApplication::applicationDirPath();
    const QStringList urok = { QStringLiteral(UROK_EXECUTABLE), QStringLiteral("--exit-when-shown") };
    const QStringList baseline
        = { QDir(binDir).filePath(QStringLiteral("baseline_widgets")), QStringLiteral("--exit-when-shown") };
    const QStringList extra = app.arguments().mid(1); // e.g. --lesson DIR of a 1000-word lesson
    const int runs = 41;

    const std::vector<std::string> here = environmentWith({});
    XServer x;
    const bool x11 = x.start();
    if (!x11)
        std::fprintf(stderr, "bench_start: no Xvfb here; start_x11_ms and start_x11_baseline_ms are skipped\n");
    const std::vector<std::string> onX
        = x11 ? environmentWith({ "DISPLAY=" + x.display, "QT_QPA_PLATFORM=xcb" }) : std::vector<std::string>();

    struct Series
    {
        const char *name;
        QStringList command;
        const std::vector<std::string> *env;
        const char *rssName;
        std::vector<double> ms, rss;
        bool toExit = false; // timed to the end of the run, not to the first frame
    };
    QStringList empty = baseline;
    empty << QStringLiteral("--no-text");
    std::vector<Series> series = {
        { "start_ms", urok, &here, "rss_mib", {}, {} },
        { "start_baseline_ms", baseline, &here, "rss_baseline_mib", {}, {} },
        { "start_empty_window_ms", empty, &here, nullptr, {}, {} },
    };
    if (!extra.isEmpty())
        series.push_back({ "start_1000_ms", urok + extra, &here, "rss_1000_mib", {}, {} });
    QTemporaryDir configHome;
    const QStringList makeState
        = { QCoreApplication::applicationFilePath(), QStringLiteral("--make-state"), configHome.path() };
    if (!configHome.isValid() || QProcess::execute(makeState.first(), makeState.mid(1)) != 0) {
        std::fprintf(stderr, "bench_start: no state.ini of pictures could be made\n");
        return 1;
    }
    const std::vector<std::string> withPictures
        = environmentWith({ "XDG_CONFIG_HOME=" + configHome.path().toStdString() });
    series.push_back({ "start_state_ini_ms", urok + QStringList { QStringLiteral(UROK_SAMPLE_LESSON) }, &withPictures,
        "rss_state_ini_mib", {}, {}, true });
    if (x11) {
        series.push_back({ "start_x11_ms", urok, &onX, nullptr, {}, {} });
        series.push_back({ "start_x11_baseline_ms", baseline, &onX, nullptr, {}, {} });
        if (!extra.isEmpty())
            series.push_back({ "start_x11_1000_ms", urok + extra, &onX, nullptr, {}, {} });
    }
    for (const Series &s : series)
        runOnce(s.command, *s.env); // warm the caches for all
    // Interleaved, so every figure sees the same machine as the baseline.
    for (int i = 0; i < runs; ++i) {
        for (Series &s : series) {
            const Sample sample = runOnce(s.command, *s.env);
            if (!sample.ok) {
                std::fprintf(stderr, "bench_start: a run of %s failed\n", s.name);
                x.stop();
                return 1;
            }
            s.ms.push_back(s.toExit ? sample.exitMs : sample.ms);
            s.rss.push_back(sample.rssMiB);
        }
    }
    x.stop();
    for (const Series &s : series)
        bench::report(s.name, bench::median(s.ms), "ms");
    for (const Series &s : series)
        if (s.rssName)
            bench::report(s.rssName, bench::median(s.rss), "MiB");
    return 0;
}
