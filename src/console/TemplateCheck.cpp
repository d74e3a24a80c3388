/*
 * Warns of lesson files that still hold the template's placeholder text, looking only at the bytes
 * passed in. The two lists are scanned line by line, and their untouched items are gathered into
 * runs for one warning per file. The two pages are decoded and searched for the same marker at the
 * start of an element's text.
 */
#include "console/TemplateCheck.h"

#include "console/NewLesson.h"
#include "io/LessonFileNames.h"
#include "io/LineFile.h"
#include "pages/PageHtml.h"
#include "state/SharedState.h"

namespace urok {

using namespace Qt::Literals::StringLiterals;

// What --new-lesson wrote for the author to replace, still there: the
// lesson runs, but shows the instructions to the student.
void checkUnfilledTemplates(LessonCheckRun &run, const QHash<QString, QByteArray> &templates)
{
    const QString marker = unfilledTemplateMarker();
    for (const char *list : { QuestionFileName, SentenceFileName }) {
        const QString name = QString::fromLatin1(list);
        const auto kept = templates.constFind(run.pathOf(name));
        if (kept == templates.cend())
            continue; // reported with the list itself
        const QByteArray &bytes = *kept;
        // "1–10, 12": runs of item numbers.
        QStringList items;
        // Lines and items count from 1, so 0 means no marker found yet in firstLine and no open
        // run in runStart.
        int firstLine = 0, line = 0, runStart = 0, runEnd = 0;
        const auto closeRun = [&] {
            if (runStart > 0)
                items << (runStart == runEnd ? QString::number(runStart) : u"%1–%2"_s.arg(runStart).arg(runEnd));
        };
        for (LineReader reader(bytes); !reader.atEnd();) {
            ++line;
            const QString text = trimSpaces(reader.next());
            // Item n stands on line n + 1: the first line is not an item, and the last item is on
            // line ListSize + 1.
            if (line < 2 || line > SharedState::ListSize + 1 || !text.startsWith(marker))
                continue;
            if (firstLine == 0)
                firstLine = line;
            if (runStart > 0 && runEnd == line - 2) {
                runEnd = line - 1;
                continue;
            }
            closeRun();
            runStart = runEnd = line - 1;
        }
        // The last run has no later marker to close it.
        closeRun();
        if (!items.isEmpty())
            run.warning(name, firstLine,
                u"не заполнено: в пунктах %1 ещё подсказка шаблона «%2 …»; впишите вместо неё свой текст"_s.arg(
                    items.join(u", "_s), marker));
    }
    for (const char *page : { DictionaryPage, TranslationPage }) {
        const QString name = QString::fromLatin1(page);
        const auto kept = templates.constFind(run.pathOf(name));
        if (kept == templates.cend())
            continue;
        const QString html = decodePage(*kept);
        // The ">" ties the marker to the start of an element's text, so the same words further
        // into a sentence do not match. Only the first match is reported.
        const qsizetype at = html.indexOf(u'>' + marker);
        if (at >= 0)
            run.warning(name, lineAt(html, at),
                u"не заполнено: страница ещё шаблон (абзац «%1 …»); заполните её таблицу и удалите этот абзац"_s.arg(
                    marker));
    }
}

} // namespace urok
