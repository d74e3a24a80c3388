#include "shell/CommandLine.h"

#include <QCommandLineParser>

namespace urok {

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("urok — упражнения одного урока английского языка.\n"
                       "urok — exercises for one lesson of an English course."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Показать эту справку. / Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Показать версию. / Show the version."));
    const QCommandLineOption lesson(
        QStringLiteral("lesson"),
        QStringLiteral("Папка урока (по умолчанию папка программы). / Lesson directory (default: the program's)."),
        QStringLiteral("DIR"));
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        QStringLiteral("Файл настроек вместо пользовательского. / Settings file in place of the user's."),
        QStringLiteral("FILE"));
    const QCommandLineOption author(
        QStringLiteral("author"),
        QStringLiteral("Показать кнопки автора урока. / Show the lesson author's buttons."));
    const QCommandLineOption setPassword(
        QStringLiteral("set-password"),
        QStringLiteral("Задать пароль учителя (translation или task4). / Set a teacher's password (translation or task4)."),
        QStringLiteral("KIND"));
    QCommandLineOption exitWhenShown(QStringLiteral("exit-when-shown"),
                                     QStringLiteral("Exit once the main window is shown (tests)."));
    exitWhenShown.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({help, version, lesson, settings, author, setPassword, exitWhenShown});

    CommandLine result;
    if (!parser.parse(arguments))
        result.error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        result.error = QStringLiteral("лишний аргумент: %1").arg(parser.positionalArguments().constFirst());
    result.help = parser.isSet(help);
    result.version = parser.isSet(version);
    result.lessonDir = parser.value(lesson);
    result.settingsFile = parser.value(settings);
    result.author = parser.isSet(author);
    result.setPassword = parser.isSet(setPassword);
    result.passwordKind = parser.value(setPassword);
    result.exitWhenShown = parser.isSet(exitWhenShown);
    result.helpText = parser.helpText();
    return result;
}

} // namespace urok
