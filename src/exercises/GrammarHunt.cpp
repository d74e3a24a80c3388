/*
 * Keeps the word-marking task in the shared state and hands the window plain data to show. A start
 * fixes the category and loads its key, clicks flip flags in Marked, and the evaluation sets those
 * flags against AnswerKey. The start has to come first, because the evaluation uses the key and
 * the category name stored there. Evaluating changes the count but no flag, so it can be repeated
 * on the same marks.
 */
#include "exercises/GrammarHunt.h"

#include <QDir>
#include <QFileInfo>

#include "exercises/AnswerKey.h"

namespace urok {

namespace {
constexpr int CategoryCount = 5;

// Labels 1 to the word count, kept inside both arrays.
int lastWordLabel(const SharedState &state)
{
    // The top index fits the smaller array: with sizes of 100 and 80, a WordCount of 90 gives 79.
    // A negative count gives 0, and the loops that start at 1 then do nothing.
    return qBound(0, int(state.WordCount), int(qMin(SharedState::MarkedSize, SharedState::AnswerKeySize)) - 1);
}
} // namespace

QString huntCategoryName(int category)
{
    switch (category) {
    case 1:
        return QStringLiteral("инфинитив");
    case 2:
        return QStringLiteral("герундий");
    case 3:
        return QStringLiteral("причастие");
    case 4:
        return QStringLiteral("действительный залог");
    case 5:
        return QStringLiteral("страдательный залог");
    default:
        return {};
    }
}

HuntStart startGrammarHunt(SharedState &state, RandomSource &random, const QString &lessonDir)
{
    HuntStart start;
    start.windowTitle = QStringLiteral("Задание №4");
    // Zero means that no category has been drawn yet. A later start skips the draw and keeps the
    // category, but still reloads the key below.
    if (state.HuntCategory == 0) {
        random.seed(secondsSinceMidnight());
        // A source that breaks its promise r < 1 must not give category 6.
        state.HuntCategory = qint16(qBound(1, drawNumber(random, CategoryCount), CategoryCount));
    }
    state.HuntCategoryName = huntCategoryName(state.HuntCategory);
    start.instruction = QStringLiteral("Выделите в тексте (нажатием мыши) ") + state.HuntCategoryName + u'.';
    // A failed read does not stop the start: title and instruction are already set, and the
    // failure travels back in the warning.
    const FileResult key = LoadAnswerKey(state.AnswerKey, lessonDir, state.HuntCategory);
    if (!key.ok()) {
        start.warning = TeacherWarning::aboutFile(key, u"файл ответов не прочитан",
            QStringLiteral("Не удалось прочитать файл ответов %1 (%2).\n\nВ задании №4 ни одно слово не будет "
                           "оценено как верное.\n\nФайл: %3")
                .arg(QFileInfo(key.path).fileName(), key.reason, QDir::toNativeSeparators(key.path)));
        start.warning.line += QStringLiteral("; ни одно слово не будет оценено");
    }
    return start;
}

MarkLine huntMarkLine(HuntMark mark, bool linesToo)
{
    if (!linesToo)
        return MarkLine::None;
    switch (mark) {
    case HuntMark::Marked:
    case HuntMark::Correct:
        return MarkLine::Underline;
    case HuntMark::Wrong:
        return MarkLine::StrikeOut;
    case HuntMark::Missed:
        return MarkLine::DottedUnderline;
    case HuntMark::Unmarked:
        break;
    }
    return MarkLine::None;
}

QString huntMarkDescription(HuntMark mark)
{
    switch (mark) {
    case HuntMark::Marked:
        return QStringLiteral("выделено");
    case HuntMark::Correct:
        return QStringLiteral("верно");
    case HuntMark::Wrong:
        return QStringLiteral("неверно");
    case HuntMark::Missed:
        return QStringLiteral("не найдено");
    case HuntMark::Unmarked:
        break;
    }
    return {};
}

std::optional<LabelColour> toggleWordMark(SharedState &state, int label)
{
    // The limit is the size of the flag array, not WordCount, so a label above the count can be
    // flipped although the evaluation never reaches it.
    if (state.MarkingLocked || label < 0 || label >= SharedState::MarkedSize)
        return std::nullopt;
    bool &mark = state.Marked[size_t(label)];
    mark = !mark;
    if (mark)
        return LabelColour { label, HuntColours::Marked, HuntMark::Marked };
    return LabelColour { label, HuntColours::Unmarked, HuntMark::Unmarked };
}

std::optional<HuntEvaluation> evaluateGrammarHunt(SharedState &state, bool linesToo)
{
    if (!state.Task4Granted)
        return std::nullopt;
    HuntEvaluation evaluation;
    // Counting starts afresh, so a second evaluation does not add to the first.
    state.CorrectCount = 0;
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    const int last = lastWordLabel(state);
    for (int k = 1; k <= last; ++k) {
        // Entries are compared as exact text. With words 1 and 2 marked, word 3 unmarked and the
        // key "1", "0", "1", the count is 1 and the labels become Correct, Wrong and Missed. An
        // entry that is neither "1" nor "0" is not judged, and its label keeps its colour.
        const QString &entry = state.AnswerKey[size_t(k)];
        const bool marked = state.Marked[size_t(k)];
        if (marked && entry == one) {
            ++state.CorrectCount;
            evaluation.colours.push_back({ k, HuntColours::Correct, HuntMark::Correct });
        } else if (marked && entry == zero) {
            evaluation.colours.push_back({ k, HuntColours::Wrong, HuntMark::Wrong });
        } else if (!marked && entry == one) {
            evaluation.colours.push_back({ k, HuntColours::Missed, HuntMark::Missed });
        }
    }
    evaluation.scoreLine = QStringLiteral("Ищем ") + state.HuntCategoryName + QStringLiteral(". ")
        + QStringLiteral("Правильных: ") + QString::number(state.CorrectCount)
        + (linesToo ? QStringLiteral(" (зеленый, подчеркнуто - верные; красный, зачеркнуто - неверные; розовый, "
                                     "пунктир снизу - ненайденные)")
                    : QStringLiteral(" (зеленый - верные, красный - неверные, розовый - ненайденные)"));
    return evaluation;
}

std::vector<LabelColour> clearWordMarks(SharedState &state)
{
    std::vector<LabelColour> colours;
    const int last = lastWordLabel(state);
    colours.reserve(size_t(last));
    for (int k = 1; k <= last; ++k) {
        // Labels already unmarked are returned as well, because an evaluation may have painted an
        // unmarked word as Missed.
        state.Marked[size_t(k)] = false;
        colours.push_back({ k, HuntColours::Unmarked, HuntMark::Unmarked });
    }
    return colours;
}

} // namespace urok
