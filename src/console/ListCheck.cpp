/*
 * Checks one card list in two passes over the same bytes. The first goes by the parsed items and
 * reports, in a single error, the empty ones a draw could pick; the second walks the lines and
 * reports text beyond the last one that is read. A file that cannot be read or parsed ends the
 * check early.
 */
#include "console/ListCheck.h"

#include "console/ConsoleText.h"
#include "io/LineFile.h"

namespace urok {

using namespace Qt::Literals::StringLiterals;

void checkCardList(LessonCheckRun &run, CardList list)
{
    const bool questions = list == CardList::Questions;
    const QString name = cardFileName(list);
    const std::optional<QByteArray> bytes
        = run.readRequired(name, questions ? u"вопросы задания 2"_s : u"предложения задания 3"_s);
    if (!bytes)
        return;
    run.checkLineFile(name, *bytes);
    CardItems items;
    if (!readCardItems(*bytes, items).ok()) {
        run.error(name, 0, u"файл пуст: нет даже строки заголовка"_s);
        return;
    }

    // Every item a draw can pick must be there.
    const int drawable = qMin(qMax(firstPickRange(list), secondPickRange(list)), SharedState::ListSize);
    QStringList empty;
    int firstEmpty = 0;
    // The cap at ListSize keeps n - 1 inside items.
    for (int n = 1; n <= drawable; ++n) {
        if (items[size_t(n - 1)].isEmpty()) {
            if (empty.isEmpty())
                firstEmpty = n;
            empty << QString::number(n);
        }
    }
    if (!empty.isEmpty()) {
        const QString needed = questions ? countOf(drawable, u"вопрос", u"вопроса", u"вопросов")
                                         : countOf(drawable, u"предложение", u"предложения", u"предложений");
        run.error(name, firstEmpty + 1,
            u"нужно %1 (выпасть может любой из номеров 1–%2), а заполнено %3; пустые номера: %4"_s.arg(needed)
                .arg(drawable)
                .arg(drawable - empty.size())
                .arg(empty.join(u", "_s)));
    }

    const int lastRead = SharedState::ListSize + 1;
    int line = 0, firstExtra = 0;
    qsizetype extra = 0;
    for (LineReader reader(*bytes); !reader.atEnd();) {
        ++line;
        // next() has to come first in the condition, since it moves the reader on; behind the test
        // of line it would be skipped for the early lines, and the numbers would no longer match
        // the text.
        if (!trimSpaces(reader.next()).isEmpty() && line > lastRead && extra++ == 0)
            firstExtra = line;
    }
    if (extra > 0)
        run.error(name, firstExtra,
            u"строка не пуста, а программа читает только строки 1–%1 (заголовок и %2 пунктов)"_s.arg(lastRead).arg(
                SharedState::ListSize)
                + andMore(extra, u"непустых строк после %1-й"_s.arg(lastRead)));
}

} // namespace urok
