/*
 * Loads the two card lists from the lesson directory, draws two different items from a list and
 * builds their label texts. drawCards() loads the file into SharedState and then stores the picks
 * there; cardText() later reads both. A pick of 0 means not drawn yet, and picks count items from
 * 1.
 */
#include "exercises/Cards.h"

#include "io/LineFile.h"

#include <QDir>
#include <QFileInfo>

namespace urok {

namespace {

// Pointers to SharedState members, so that the same code serves both lists; state.*f.pick1 applies
// one to a given state.
struct ListFields
{
    CardItems SharedState::*items;
    qint16 SharedState::*pick1;
    qint16 SharedState::*pick2;
};

ListFields fieldsOf(CardList list)
{
    if (list == CardList::Questions)
        return { &SharedState::Questions, &SharedState::QuestionPick1, &SharedState::QuestionPick2 };
    return { &SharedState::Sentences, &SharedState::SentencePick1, &SharedState::SentencePick2 };
}

TeacherWarning loadListFile(CardList list, const QString &lessonDir, SharedState &state)
{
    const QString path = lessonFilePath(lessonDir, cardFileName(list));
    QByteArray bytes;
    FileResult result = readWholeFile(path, bytes);
    if (result.ok())
        result = readCardItems(bytes, state.*fieldsOf(list).items);
    if (result.ok())
        return {};
    // readCardItems() works on bytes and knows no path, so the path for the message is filled in
    // here.
    result.path = path;
    const bool questions = list == CardList::Questions;
    const QString what = questions ? QStringLiteral("вопросов") : QStringLiteral("предложений");
    // The strings go into one arg() call, so a percent sign followed by a digit in a path or
    // reason is not taken for a placeholder.
    return TeacherWarning::aboutFile(result, QStringLiteral("файл %1 не прочитан").arg(what),
        QStringLiteral("Не удалось прочитать файл %1 %2 (%3).\n\nВ задании №%4 вместо %1 будут пустые "
                       "строки.\n\nФайл: %5")
            .arg(what, QFileInfo(path).fileName(), result.reason, questions ? QStringLiteral("2") : QStringLiteral("3"),
                QDir::toNativeSeparators(path)));
}

} // namespace

FileResult readCardItems(QByteArrayView bytes, CardItems &items)
{
    LineReader reader(bytes);
    // Nothing, or a BOM alone: not even a header line.
    if (reader.atEnd())
        return FileResult::failure(FileResult::Code::Invalid, QStringLiteral("файл пуст"));
    reader.nextRaw(); // the header
    int n = 0;
    while (!reader.atEnd()) {
        ++n;
        const QString line = trimSpaces(reader.next());
        // A line past the last slot has nowhere to go and is dropped.
        if (n <= SharedState::ListSize && !line.isEmpty())
            items[size_t(n - 1)] = line;
    }
    return FileResult::success();
}

TeacherWarning loadQuestionsFile(const QString &lessonDir, SharedState &state)
{
    return loadListFile(CardList::Questions, lessonDir, state);
}

TeacherWarning loadSentencesFile(const QString &lessonDir, SharedState &state)
{
    return loadListFile(CardList::Sentences, lessonDir, state);
}

QString cardFileName(CardList list)
{
    return QString::fromLatin1(list == CardList::Questions ? QuestionFileName : SentenceFileName);
}

int firstPickRange(CardList)
{
    return 10;
}

int secondPickRange(CardList list)
{
    // Sentences 11 to 15 can come only second.
    return list == CardList::Questions ? 10 : 15;
}

TeacherWarning drawCards(CardList list, SharedState &state, const QString &lessonDir, RandomSource &random)
{
    const ListFields f = fieldsOf(list);
    if (state.*f.pick1 != 0 && state.*f.pick2 != 0)
        return {};
    // The draw goes on after a failed load, so the picks are set and the next call returns at the
    // top without a second warning.
    const TeacherWarning warning
        = list == CardList::Questions ? loadQuestionsFile(lessonDir, state) : loadSentencesFile(lessonDir, state);
    random.seed(secondsSinceMidnight());
    state.*f.pick1 = qint16(drawNumber(random, firstPickRange(list)));
    do
        state.*f.pick2 = qint16(drawNumber(random, secondPickRange(list)));
    while (state.*f.pick2 == state.*f.pick1);
    return warning;
}

QString cardText(CardList list, const SharedState &state, int position)
{
    const ListFields f = fieldsOf(list);
    const int pick = position == 1 ? state.*f.pick1 : state.*f.pick2;
    QString text = QString::number(position) + QStringLiteral(") ");
    // A pick of 3 reads index 2; the range test keeps an undrawn 0 from becoming index -1.
    if (pick >= 1 && pick <= SharedState::ListSize)
        text += (state.*f.items)[size_t(pick - 1)];
    return text;
}

} // namespace urok
