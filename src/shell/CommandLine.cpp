/*
 * Turns the argument list into a CommandLine for the caller to act on, and neither prints nor
 * exits itself. The options are declared first, then the list is parsed once and the results are
 * copied out. The first fault found is kept as text in the error field, and the other fields are
 * filled in all the same. The help text is built on every call, so it is ready to print beside an
 * error.
 */
#include "shell/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace urok {

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("urok — упражнения одного урока английского языка.\n"
                       "urok — exercises for one lesson of an English course."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Показать эту справку.\nShow this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Показать версию.\nShow the version."));
    const QCommandLineOption lesson(
        QStringLiteral("lesson"),
        QStringLiteral("Папка урока. Без ключа: папка программы, если в ней есть tt.dll, иначе установленный "
                       "урок-образец.\nLesson directory. Without it: the program's directory when it holds tt.dll, "
                       "else the installed sample lesson."),
        QStringLiteral("DIR"));
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        QStringLiteral("Файл настроек вместо пользовательского.\nSettings file in place of the user's."),
        QStringLiteral("FILE"));
    const QCommandLineOption author(
        QStringLiteral("author"),
        QStringLiteral("Показать кнопки автора урока. Сначала спрашивает пароль задания 4.\n"
                       "Show the lesson author's buttons. Asks for the Task 4 password first."));
    const QCommandLineOption setPassword(
        QStringLiteral("set-password"),
        QStringLiteral("Задать пароль учителя (translation или task4).\nSet a teacher's password (translation or task4)."),
        QStringLiteral("KIND"));
    const QCommandLineOption system(
        QStringLiteral("system"),
        QStringLiteral("С --set-password: записать пароль в общий файл всех пользователей (нужны права "
                       "администратора).\nWith --set-password: write the system-wide file (needs an administrator)."));
    const QCommandLineOption checkLesson(
        QStringLiteral("check-lesson"),
        QStringLiteral("Проверить файлы урока в папке DIR (по умолчанию в папке урока).\nCheck the lesson in DIR "
                       "(default: the lesson directory)."));
    QCommandLineOption exitWhenShown(QStringLiteral("exit-when-shown"),
                                     QStringLiteral("Exit once the main window is shown (tests)."));
    // Still parsed like the others; it is only left out of helpText().
    exitWhenShown.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({help, version, lesson, settings, author, setPassword, system, checkLesson, exitWhenShown});
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("Папка для --check-lesson.\nThe directory for --check-lesson."),
                                 QStringLiteral("[DIR]"));

    CommandLine result;
    // parse() reports an unknown option or a missing value by returning false, where process()
    // would print the error and end the program.
    const bool parsed = parser.parse(arguments);
    // The parser knows no optional values: the DIR of --check-lesson comes as the one positional argument.
    QStringList positional = parser.positionalArguments();
    result.checkLesson = parser.isSet(checkLesson);
    // DIR is taken only with --check-lesson: "--check-lesson A B" sets checkLessonDir to A and
    // leaves B to be refused below, while "A" without the key is refused itself.
    if (result.checkLesson && !positional.isEmpty())
        result.checkLessonDir = positional.takeFirst();
    // The parser's own error comes before the complaint about extra arguments, of which only the
    // first is named.
    if (!parsed)
        result.error = parser.errorText();
    else if (!positional.isEmpty())
        result.error = QStringLiteral("лишний аргумент: %1").arg(positional.constFirst());
    result.help = parser.isSet(help);
    result.version = parser.isSet(version);
    // value() gives an empty string for an option not given, and the last value when one is
    // repeated.
    result.lessonDir = parser.value(lesson);
    result.settingsFile = parser.value(settings);
    result.author = parser.isSet(author);
    result.setPassword = parser.isSet(setPassword);
    result.passwordKind = parser.value(setPassword);
    result.system = parser.isSet(system);
    // Tested only while the error is empty, so that an earlier fault is not overwritten.
    if (result.error.isEmpty() && result.system && !result.setPassword)
        result.error = QStringLiteral("ключ --system действует только вместе с --set-password");
    result.exitWhenShown = parser.isSet(exitWhenShown);
    // The parse runs before any application object exists, so Qt's usage
    // line cannot name the program; its headings are English only.
    QString program = QFileInfo(arguments.value(0)).fileName();
    if (program.isEmpty())
        program = QStringLiteral("urok");
    // Drops the first line, Qt's usage line; the one made below takes its place.
    QString body = parser.helpText().section(QLatin1Char('\n'), 1);
    // The line breaks in the pattern match the heading only as a line of its own, not the same
    // word inside a description.
    body.replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\nКлючи / Options:\n"));
    body.replace(QStringLiteral("\nArguments:\n"), QStringLiteral("\nАргументы / Arguments:\n"));
    // arg() fills both %1 markers in one call. The body is added after it, so a percent sign in an
    // option's text is not taken for a marker.
    result.helpText = QStringLiteral("Использование: %1 [ключи] [DIR]\nUsage: %1 [options] [DIR]\n\n").arg(program) + body;
    return result;
}

} // namespace urok
