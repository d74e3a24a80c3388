#include "shell/Application.h"

#include "console/LessonCheck.h"
#include "console/NewLesson.h"
#include "console/SetPasswordCommand.h"
#include "console/StandardStreams.h"
#include "editor/ui/LessonEditor.h"
#include "io/LessonFileNames.h"
#include "io/LessonLocation.h"
#include "reading/LessonText.h"
#include "shell/AppContext.h"
#include "shell/Appearance.h"
#include "shell/LastLesson.h"
#include "shell/LessonChooser.h"
#include "shell/frmTranslate.h"
#include "teacher/ui/TeacherSettingsDialog.h"
#include "teacher/ui/frmPASS4.h"
#include "widgets/AboveAll.h"
#include "widgets/FirstFrame.h"
#include "widgets/FontWarmUp.h"

#include "Version.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <optional>
#include <utility>

// The resources live in a static library: they are registered by hand, and
// Q_INIT_RESOURCE must be used outside any namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(urok);
}

namespace urok {

namespace {

bool haveDisplay()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

bool holdsLessonText(const QString &directory)
{
    return locateLessonDirectory(directory, QCoreApplication::applicationDirPath()).found;
}

} // namespace

bool askAuthorPassword(const PasswordSettings &passwords, const std::function<void(const TeacherWarning &)> &tell)
{
    const PasswordSetting setting = lookUpPasswordHash(passwords, PasswordKind::Task4);
    if (setting.hash.isEmpty()) {
        // No entry could be right: the teacher is told why at once, and no
        // box asks for a password that does not exist.
        if (tell)
            tell(setting.warning);
        return false;
    }
    if (tell && !setting.warning.line.isEmpty())
        tell(setting.warning.lineOnly());
    return frmPASS4::grantsAuthoring(setting.hash);
}

QIcon applicationIcon()
{
    registerResources();
    // Read as the PNG it is, by Qt's own reader: a reader left free to
    // guess loads every picture plug-in to ask it, a third of a megabyte of
    // libraries in memory for the rest of the run.
    QImageReader reader(QStringLiteral(":/urok/urok.png"), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

void installTranslations()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QStringList places = { QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QCoreApplication::applicationDirPath() + QStringLiteral("/translations") };
    for (const QString &place : places) {
        auto *translator = new QTranslator(qApp);
        if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"), place)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
        delete translator;
    }
}

int runLesson(const CommandLine &options, QTextStream &errors, const QString &programDir)
{
    installTranslations();
    installAppearance();

    const auto fail = [&errors](const QString &message) {
        errors << "urok: " << message << Qt::endl;
        QApplication::setWindowIcon(applicationIcon());
        askAboveAll(QMessageBox::Critical, QStringLiteral("urok"), message, QMessageBox::Ok, nullptr);
        return 1;
    };
    // The look-ups of the start list each folder once (a lesson folder may
    // hold thousands of files); not beyond, so that a file added while the
    // program runs is found when a window opens.
    std::optional<FolderListings> startListings;
    startListings.emplace();
    const QString sample = options.sampleLesson ? sampleLessonDirectory(programDir) : QString();
    if (options.sampleLesson && sample.isEmpty())
        return fail(QStringLiteral("Урок-образец не найден: его нет ни в %1, ни в папке программы.")
                        .arg(QDir::toNativeSeparators(QDir::cleanPath(
                            QDir(programDir).filePath(QString::fromLatin1(InstalledSampleLessonPath))))));
    const LessonLocation location
        = locateLessonDirectory(options.sampleLesson ? sample : options.lessonDir, programDir);
    if (!location.found)
        return fail(lessonNotFoundMessage(location));

    const QString lessonDir = location.directory;
    SharedState state;
    SystemRandomSource random;
    AppContext context(state, random);
    context.lessonDir = lessonDir;
    context.quit = [] { QCoreApplication::exit(0); };
    context.passwords = PasswordSettings::forLesson(lessonDir, options.settingsFile, programDir);
    context.teacher = lookUpTeacherSettings(context.passwords);
    startListings.reset();
    context.warn = [&errors](const QString &line) { errors << "urok: " << line << Qt::endl; };
    // Each cause is told once per run. The box waits for the event loop, so
    // that it comes up above the window whose opening found the fault.
    QSet<QString> told;
    context.tell = [&context, &told](const TeacherWarning &warning) {
        if (!warning.line.isEmpty())
            context.warn(warning.line);
        if (warning.notice.isEmpty() || told.contains(warning.cause))
            return;
        told.insert(warning.cause);
        QTimer::singleShot(0, qApp, [notice = warning.notice] {
            askAboveAll(QMessageBox::Warning, QStringLiteral("Сообщение для учителя"), notice, QMessageBox::Ok,
                QApplication::activeWindow());
        });
    };
    // Saving keys rewrites the lesson for every later student: only the
    // teacher may.
    context.authorMode = options.author && askAuthorPassword(context.passwords, context.tell);

    frmTranslate window(context);
    // Shown once the lesson text is read, while the fonts may still be read.
    const FileResult loaded = window.Form_Load([&window] { window.showAtStart(); });
    if (!loaded.ok())
        return fail(QStringLiteral("Не удалось прочитать текст урока %1: %2.")
                        .arg(QDir::toNativeSeparators(loaded.path), loaded.reason));
    // Only a lesson the teacher chose (named, or picked in the folder
    // dialog) is remembered: a plain run, of the program's folder or the
    // sample, writes nothing, and the sample shown to try the program does
    // not displace the class's lesson where the folder dialog opens.
    const bool chosen = !options.lessonDir.isEmpty();
    // What the first frame does not need waits for it. The icon is decoded
    // and handed to the window system; remembering the lesson writes to the
    // disc; a lesson file spelt twice in different case is read under neither
    // spelling, and the teacher is told once the window is up.
    const auto afterShown = [&context, chosen] {
        QApplication::setWindowIcon(applicationIcon());
        if (chosen) {
            const FileResult remembered = rememberLastLesson(context.lessonDir);
            if (!remembered.ok())
                context.warn(QStringLiteral("последний урок не запомнен в %1: %2")
                                 .arg(QDir::toNativeSeparators(runStateFile()), remembered.reason));
        }
        for (const QString &line : lessonFileNameWarnings(context.lessonDir))
            context.warn(line);
    };
    bool shown = false;
    const auto onceShown = [&shown, &afterShown] {
        if (std::exchange(shown, true))
            return;
        afterShown();
    };
    afterFirstFrame(&window, [&onceShown, exitWhenShown = options.exitWhenShown] {
        if (exitWhenShown) {
            // For tests and benchmarks: said at the first painted frame.
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
        }
        onceShown();
        if (exitWhenShown)
            QCoreApplication::quit();
    });
    // A window that is never painted (kept off screen by a window manager)
    // still gets its icon, and a chosen lesson is remembered.
    QTimer::singleShot(2000, &window, onceShown);
    return QApplication::exec();
}

int runChooseLesson(const CommandLine &options, QTextStream &errors)
{
    installTranslations();
    installAppearance();
    QApplication::setWindowIcon(applicationIcon());
    CommandLine chosen = options;
    chosen.chooseLesson = false;
    if (!options.chooseLessonDir.isEmpty() && holdsLessonText(options.chooseLessonDir)) {
        chosen.lessonDir = options.chooseLessonDir;
        return runLesson(chosen, errors);
    }
    QString start;
    if (!options.chooseLessonDir.isEmpty()) {
        // A folder given that is no lesson, as a file manager hands it on:
        // said so, and the dialog opens there.
        const QString given = QDir(options.chooseLessonDir).absolutePath();
        QMessageBox::warning(nullptr, lessonChooserTitle(), notALessonMessage(given));
        if (QFileInfo(given).isDir())
            start = given;
    }
    if (start.isEmpty())
        start = chooserStartDirectory(lastLesson(), sampleLessonDirectory(QCoreApplication::applicationDirPath()));
    chosen.lessonDir = chooseLessonDirectory(start, holdsLessonText);
    if (chosen.lessonDir.isEmpty())
        return 0;
    return runLesson(chosen, errors);
}

TeacherSettingsPlaces teacherSettingsPlaces(
    const CommandLine &options, const QString &programDir, const QString &lastLessonDir)
{
    const SettingsTarget user = setPasswordTarget(options, programDir);
    TeacherSettingsPlaces places;
    places.userFile = user.file;
    places.userLookUps = user.lookUps;
    places.settingsOption = options.settingsFile;
    // The lesson offered is one the teacher named or last opened, never the
    // installed sample just because a run without a lesson would show it.
    QString offered = options.sampleLesson ? sampleLessonDirectory(programDir) : options.lessonDir;
    if (offered.isEmpty())
        offered = lastLessonDir;
    if (!offered.isEmpty() && holdsLessonText(offered)) {
        places.lessonDir = QDir(offered).absolutePath();
        places.proposeLesson = options.settingsFile.isEmpty();
        const PasswordSettings lookUp = PasswordSettings::forLesson(places.lessonDir, options.settingsFile, programDir);
        bool known = false;
        for (const PasswordSettings &other : std::as_const(places.userLookUps))
            known = known || isSameSettingsFile(other.lessonFile, lookUp.lessonFile);
        if (!known)
            places.userLookUps << lookUp;
    }
    return places;
}

int runTeacherSettings(const CommandLine &options)
{
    installTranslations();
    installAppearance();
    QApplication::setWindowIcon(applicationIcon());
    TeacherSettingsPlaces places = teacherSettingsPlaces(options, QCoreApplication::applicationDirPath(), lastLesson());
    places.chooseLessonFolder
        = [](const QString &start, QWidget *parent) { return chooseLessonDirectory(start, holdsLessonText, parent); };
    TeacherSettingsDialog dialog(places);
    if (options.exitWhenShown) {
        QMetaObject::invokeMethod(
            &dialog,
            [&dialog] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                dialog.reject();
            },
            Qt::QueuedConnection);
    }
    dialog.exec();
    return 0;
}

int runEditLesson(const CommandLine &options, QTextStream &errors)
{
    installTranslations();
    installAppearance();
    QApplication::setWindowIcon(applicationIcon());
    const QString sample = sampleLessonDirectory(QCoreApplication::applicationDirPath());
    QString folder = options.editLessonDir;
    // A lesson named, or picked in the dialog, is remembered as the lesson
    // opened last; the last lesson itself needs no remembering.
    bool chosen = !folder.isEmpty();
    if (folder.isEmpty() && QFileInfo(lastLesson()).isDir())
        folder = lastLesson();
    if (folder.isEmpty()) {
        QFileDialog dialog(
            nullptr, QStringLiteral("Редактор урока: папка урока"), chooserStartDirectory(lastLesson(), sample));
        dialog.setObjectName(QStringLiteral("chooseLessonFolder"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (options.exitWhenShown) {
            QMetaObject::invokeMethod(
                &dialog,
                [&dialog] {
                    std::fputs("shown\n", stdout);
                    std::fflush(stdout);
                    dialog.reject();
                },
                Qt::QueuedConnection);
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return 0;
        folder = dialog.selectedFiles().constFirst();
        chosen = true;
    }
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!QFileInfo(folder).isDir()) {
        const QString message = QStringLiteral("Папки урока %1 нет.").arg(QDir::toNativeSeparators(folder));
        errors << "urok: " << message << Qt::endl;
        askAboveAll(QMessageBox::Critical, QStringLiteral("urok"), message, QMessageBox::Ok, nullptr);
        return 1;
    }
    LessonEditor editor(folder, sample);
    editor.show();
    afterFirstFrame(&editor, [&editor, &errors, chosen, exitWhenShown = options.exitWhenShown] {
        if (exitWhenShown) {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
        }
        if (chosen && holdsLessonText(editor.draft().folder())) {
            const FileResult remembered = rememberLastLesson(editor.draft().folder());
            if (!remembered.ok())
                errors << "urok: "
                       << QStringLiteral("последний урок не запомнен в %1: %2")
                              .arg(QDir::toNativeSeparators(runStateFile()), remembered.reason)
                       << Qt::endl;
        }
        if (exitWhenShown)
            QCoreApplication::quit();
    });
    return QApplication::exec();
}

int runApplication(int argc, char *argv[])
{
    const CommandLine options = parseCommandLine(commandLineArguments(argc, argv));

    // Only a console command takes the console it was started from: the
    // lesson's window stays free of it, so that closing cmd.exe does not
    // close the lesson.
    if (!options.error.isEmpty() || options.help || options.version || options.setPassword || options.checkLesson
        || options.newLesson)
        useParentConsole();
    StandardTextStream out(stdout);
    StandardTextStream errors(stderr);
    if (!options.error.isEmpty()) {
        errors << "urok: " << options.error << Qt::endl << Qt::endl << options.helpText;
        return 2;
    }
    if (options.help) {
        out << options.helpText;
        return 0;
    }
    if (options.version) {
        out << "urok " << UROK_VERSION << Qt::endl;
        return 0;
    }
    if (options.setPassword) {
        // A console command: no display needed.
        QCoreApplication app(argc, argv);
        return runSetPasswordOnConsole(
            options.passwordKind, setPasswordTarget(options, QCoreApplication::applicationDirPath()));
    }
    if (options.checkLesson) {
        // A console command too; it only reads the lesson.
        QCoreApplication app(argc, argv);
        return runLessonCheck(options.checkLessonDir.isEmpty() ? lessonDirectory(options) : options.checkLessonDir, out,
            errors, options.settingsFile);
    }
    if (options.newLesson) {
        // A console command: it writes only into the new lesson's folder.
        QCoreApplication app(argc, argv);
        return runNewLesson(options.newLessonDir, options.newLessonTextFile,
            sampleLessonDirectory(QCoreApplication::applicationDirPath()), out, errors);
    }
    if (!haveDisplay()) {
        errors << "urok: нужен графический сеанс (DISPLAY не задан); виртуальный даёт xvfb-run ./run.sh" << Qt::endl;
        return 1;
    }

    // A window opens from here on: the font configuration is read meanwhile.
    FontWarmUp fontWarmUp;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("urok"));
    QApplication::setApplicationVersion(QStringLiteral(UROK_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.urok.urok"));
    if (options.chooseLesson)
        return runChooseLesson(options, errors);
    if (options.teacherSettings)
        return runTeacherSettings(options);
    if (options.editLesson)
        return runEditLesson(options, errors);
    return runLesson(options, errors);
}

} // namespace urok
