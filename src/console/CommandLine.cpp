/*
 * Turns the raw arguments into a filled CommandLine and, from that, the lesson directory to open.
 * commandLineArguments gets the text, parseCommandLine declares the options, hands out the
 * positional arguments, refuses bad combinations and builds the help text, and lessonDirectory
 * settles the folder. A bad command line is neither printed nor fatal here: it comes back in the
 * error field with the other fields filled in all the same, so error has to be looked at before
 * they are acted on. lessonDirectory asks for the application's own folder and so belongs after
 * the application object is made; the parse does not.
 */
#include "console/CommandLine.h"

#include "io/LessonLocation.h"

#include <QCoreApplication>

#include <QCommandLineParser>
#include <QFileInfo>

#include <utility>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace urok {

QStringList commandLineArguments(int argc, char *argv[])
{
    QStringList arguments;
#ifdef Q_OS_WIN
    int count = 0;
    // Null means Windows could not split the line; then the loop over argv below serves as the
    // fallback. On success the strings lie in one block owned by this function: they are copied
    // into the list before LocalFree releases it.
    if (LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
        return arguments;
    }
#endif
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("urok — упражнения одного урока английского языка.\n"
                                                    "urok — exercises for one lesson of an English course."));
    // Declared by hand, not through addHelpOption() and addVersionOption(), whose descriptions
    // would come in Qt's own wording. They are plain flags, handed on in the result like the
    // others.
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Показать эту справку.\nShow this help."));
    const QCommandLineOption version(
        { QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("Показать версию.\nShow the version."));
    const QCommandLineOption lesson(QStringLiteral("lesson"),
        QStringLiteral("Папка урока. Без ключа: папка программы, а если в ней нет ни одного файла урока, "
                       "установленный урок-образец.\nLesson directory. Without it: the program's directory; when "
                       "that holds no lesson file at all, the installed sample lesson."),
        QStringLiteral("DIR"));
    const QCommandLineOption settings(QStringLiteral("settings"),
        QStringLiteral("Файл настроек вместо пользовательского.\nSettings file in place of the user's."),
        QStringLiteral("FILE"));
    const QCommandLineOption author(QStringLiteral("author"),
        QStringLiteral("Показать кнопки автора урока. Сначала спрашивает пароль задания 4.\n"
                       "Show the lesson author's buttons. Asks for the Task 4 password first."));
    const QCommandLineOption setPassword(QStringLiteral("set-password"),
        QStringLiteral(
            "Задать пароль учителя (translation или task4).\nSet a teacher's password (translation or task4)."),
        QStringLiteral("KIND"));
    const QCommandLineOption system(QStringLiteral("system"),
        QStringLiteral("С --set-password: записать пароль в общий файл всех пользователей (нужны права "
                       "администратора).\nWith --set-password: write the system-wide file (needs an administrator)."));
    const QCommandLineOption checkLesson(QStringLiteral("check-lesson"),
        QStringLiteral("Проверить файлы урока в папке DIR (по умолчанию в папке урока).\nCheck the lesson in DIR "
                       "(default: the lesson directory)."));
    const QCommandLineOption chooseLesson(QStringLiteral("choose-lesson"),
        QStringLiteral("Открыть урок из папки DIR, а без DIR выбрать папку урока в окне.\nOpen the lesson in DIR; "
                       "without DIR, choose the lesson's folder in a dialog."));
    const QCommandLineOption newLesson(QStringLiteral("new-lesson"),
        QStringLiteral("Сделать урок в папке DIR из файла TEXTFILE: текста (UTF-8 или Windows-1251) или документа "
                       ".odt или .docx.\nMake a lesson in DIR from TEXTFILE: a text (UTF-8 or Windows-1251) or an .odt "
                       "or .docx document."));
    const QCommandLineOption teacherSettings(QStringLiteral("teacher-settings"),
        QStringLiteral("Открыть окно «Настройки учителя»: пароли и отметки, без терминала.\nOpen the teacher's "
                       "settings window: passwords and marks, without a terminal."));
    const QCommandLineOption editLesson(QStringLiteral("edit-lesson"),
        QStringLiteral("Открыть «Редактор урока» на папке DIR; без DIR — на последнем уроке, а если его нет, "
                       "выбрать папку в окне.\nOpen the lesson editor on DIR; without DIR, on the last lesson, or "
                       "choose the folder in a dialog."));
    const QCommandLineOption sampleLesson(QStringLiteral("sample-lesson"),
        QStringLiteral("Открыть установленный урок-образец.\nOpen the installed sample lesson."));
    QCommandLineOption exitWhenShown(
        QStringLiteral("exit-when-shown"), QStringLiteral("Exit once the main window is shown (tests)."));
    // Still parsed like any other option, only left out of helpText().
    exitWhenShown.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({ help, version, lesson, settings, author, setPassword, system, checkLesson, chooseLesson,
        newLesson, editLesson, sampleLesson, teacherSettings, exitWhenShown });
    // The two positional arguments are declared for the help text alone. The parser checks neither
    // their presence nor their number, so that is done by hand below.
    parser.addPositionalArgument(QStringLiteral("DIR"),
        QStringLiteral("Папка урока, как у --lesson; папка для --check-lesson, --choose-lesson, "
                       "--edit-lesson и --new-lesson.\nThe lesson directory, as --lesson gives it; the "
                       "directory of --check-lesson, --choose-lesson, --edit-lesson and --new-lesson."),
        QStringLiteral("[DIR]"));
    parser.addPositionalArgument(QStringLiteral("TEXTFILE"),
        QStringLiteral("Текст нового урока для --new-lesson.\nThe text of a new lesson, for "
                       "--new-lesson."),
        QStringLiteral("[TEXTFILE]"));

    CommandLine result;
    // parse(), unlike process(), neither prints nor ends the program on a bad option; its
    // complaint is fetched through errorText() further down.
    const bool parsed = parser.parse(arguments);
    // The parser knows no optional values: the DIR of --check-lesson,
    // --choose-lesson and --edit-lesson, and DIR TEXTFILE of --new-lesson, come as positional arguments.
    QStringList positional = parser.positionalArguments();
    result.checkLesson = parser.isSet(checkLesson);
    result.chooseLesson = parser.isSet(chooseLesson);
    result.newLesson = parser.isSet(newLesson);
    result.editLesson = parser.isSet(editLesson);
    result.sampleLesson = parser.isSet(sampleLesson);
    result.teacherSettings = parser.isSet(teacherSettings);
    result.lessonDir = parser.value(lesson);
    // The commands that exclude one another, collected by name for the message: --check-lesson
    // with --edit-lesson puts two names in the list and is refused. Options that only modify, such
    // as --settings, --author and --system, are not collected. A new command has to be added here
    // too, or it would combine silently with the rest.
    QStringList commands;
    for (const auto &[set, name] : { std::pair { result.checkLesson, "--check-lesson" },
             std::pair { result.chooseLesson, "--choose-lesson" }, std::pair { result.newLesson, "--new-lesson" },
             std::pair { result.editLesson, "--edit-lesson" }, std::pair { result.sampleLesson, "--sample-lesson" },
             std::pair { result.teacherSettings, "--teacher-settings" },
             std::pair { parser.isSet(setPassword), "--set-password" } }) {
        if (set)
            commands << QString::fromLatin1(name);
    }
    // DIR and TEXTFILE are taken together or not at all. `--new-lesson A` takes nothing,
    // newLessonDir stays empty and the error below asks for both; `--new-lesson A B C` leaves C
    // behind, which becomes the superfluous argument.
    if (result.newLesson) {
        if (positional.size() >= 2) {
            result.newLessonDir = positional.takeFirst();
            result.newLessonTextFile = positional.takeFirst();
        }
    } else if (!positional.isEmpty()) {
        // A single DIR goes to the command that is set. What nobody takes stays in positional and
        // is reported as superfluous: B in `--lesson A B`, or A in `--sample-lesson A`.
        if (result.checkLesson)
            result.checkLessonDir = positional.takeFirst();
        else if (result.chooseLesson)
            result.chooseLessonDir = positional.takeFirst();
        else if (result.editLesson)
            result.editLessonDir = positional.takeFirst();
        else if (result.lessonDir.isEmpty() && !result.sampleLesson)
            result.lessonDir = positional.takeFirst(); // `urok DIR` is `urok --lesson DIR`
    }
    // Only one complaint is kept, so the order decides which. The parser's own comes first; a
    // clash of commands comes before missing arguments, so `--new-lesson --edit-lesson A` is told
    // about the clash and not about TEXTFILE. Leftover arguments come last, once the branches
    // above have had their chance to take them.
    if (!parsed)
        result.error = parser.errorText();
    else if (commands.size() > 1)
        result.error = QStringLiteral("ключи %1 не сочетаются").arg(commands.join(QStringLiteral(" и ")));
    else if (result.newLesson && result.newLessonDir.isEmpty())
        result.error = QStringLiteral("--new-lesson: нужны папка нового урока и файл с его текстом (--new-lesson DIR "
                                      "TEXTFILE)");
    else if (result.sampleLesson && !result.lessonDir.isEmpty())
        result.error = QStringLiteral("ключ --sample-lesson и папка урока не сочетаются");
    else if (!positional.isEmpty())
        result.error = QStringLiteral("лишний аргумент: %1").arg(positional.constFirst());
    result.help = parser.isSet(help);
    result.version = parser.isSet(version);
    result.settingsFile = parser.value(settings);
    result.author = parser.isSet(author);
    result.setPassword = parser.isSet(setPassword);
    // KIND is passed on as typed; whether it is translation or task4 is not checked here.
    result.passwordKind = parser.value(setPassword);
    result.system = parser.isSet(system);
    // Has to follow the two assignments above, as it reads both fields. An error found earlier is
    // kept.
    if (result.error.isEmpty() && result.system && !result.setPassword)
        result.error = QStringLiteral("ключ --system действует только вместе с --set-password");
    result.exitWhenShown = parser.isSet(exitWhenShown);
    // The parse runs before any application object exists, so Qt's usage
    // line cannot name the program; its headings are English only.
    QString program = QFileInfo(arguments.value(0)).fileName();
    // value(0) of an empty list is an empty string, so a call without argv[0] also ends up with
    // this name.
    if (program.isEmpty())
        program = QStringLiteral("urok");
    // The usage line is the first line of Qt's text; section() from field 1 returns all that
    // follows the first line end, and a usage of our own goes in front.
    QString body = parser.helpText().section(QLatin1Char('\n'), 1);
    // The headings are matched together with the line ends around them, so the same word inside a
    // description is left alone. Should Qt word a heading differently, nothing is replaced and it
    // stays as Qt wrote it.
    body.replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\nКлючи / Options:\n"));
    body.replace(QStringLiteral("\nArguments:\n"), QStringLiteral("\nАргументы / Arguments:\n"));
    // One arg() call fills all three %1. The body is joined on only afterwards, so a percent sign
    // in an option's description cannot be taken for a placeholder.
    result.helpText = QStringLiteral("Использование: %1 [ключи] [DIR]\nUsage: %1 [options] [DIR]\n"
                                     "       %1 --new-lesson DIR TEXTFILE\n\n")
                          .arg(program)
        + body
        // Marking by the keyboard is found nowhere on screen.
        + QStringLiteral("\nКлавиатура / Keyboard:\n"
                         "  Tab и Shift+Tab обходят кнопки и текст урока. В тексте стрелки — по словам,\n"
                         "  Home и End — к началу и концу строки, пробел или Enter — выделить слово\n"
                         "  (задание 4); Page Up и Page Down прокручивают текст.\n"
                         "  Tab and Shift+Tab go round the buttons and the lesson text. In the text the\n"
                         "  arrow keys move by words, Home and End to a line's ends, Space or Enter marks\n"
                         "  a word (Task 4); Page Up and Page Down scroll the text.\n");
    return result;
}

QString lessonDirectory(const CommandLine &options)
{
    // lessonDir is not looked at in this case; parseCommandLine has already made the pair an
    // error.
    if (options.sampleLesson)
        return sampleLessonDirectory(QCoreApplication::applicationDirPath());
    return locateLessonDirectory(options.lessonDir, QCoreApplication::applicationDirPath()).directory;
}

} // namespace urok
