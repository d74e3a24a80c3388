/*
 * Reads the lesson text through the run, has its lines checked, then parses the same bytes into a
 * new SharedState. Each failed step returns null, so the caller gets a state only after
 * readLessonText has accepted the bytes.
 */
#include "console/TextCheck.h"

#include "console/ConsoleText.h"
#include "io/LessonFileNames.h"
#include "reading/LessonText.h"

namespace urok {

using namespace Qt::Literals::StringLiterals;

std::unique_ptr<SharedState> checkLessonText(LessonCheckRun &run)
{
    const QString name = QString::fromLatin1(LessonTextFileName);
    const std::optional<QByteArray> bytes = run.readRequired(name, u"текст урока; без него программа не запускается"_s);
    if (!bytes)
        return nullptr;
    run.checkLineFile(name, *bytes);
    const int lines = lineCount(*bytes);
    if (lines == 0) {
        run.error(name, 0, u"файл пуст: в тексте урока нет даже заголовка"_s);
        return nullptr;
    }
    auto text = std::make_unique<SharedState>();
    if (!readLessonText(*bytes, *text).ok()) {
        // The error is placed on the first line past the limit, MaxWords + 1, while the message
        // gives the full line count.
        run.error(name, SharedState::MaxWords + 1,
            u"в файле %1, а программа читает не больше %2: с таким текстом она не запустится"_s
                .arg(countOf(lines, u"строка", u"строки", u"строк"))
                .arg(SharedState::MaxWords));
        return nullptr;
    }
    return text;
}

} // namespace urok
