#pragma once

#include "state/RandomSource.h"
#include "state/SharedState.h"
#include "teacher/TeacherWarning.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace urok {

// A text colour as plain red, green and blue; the window turns it into a
// QColor (QColor::fromRgb(colour.rgb())).
struct Rgb
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;

    constexpr quint32 rgb() const { return 0xff000000u | quint32(red) << 16 | quint32(green) << 8 | blue; }
    friend constexpr bool operator==(Rgb a, Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
    friend constexpr bool operator!=(Rgb a, Rgb b) { return !(a == b); }
};

namespace HuntColours {
inline constexpr Rgb Marked { 0, 0, 255 };
inline constexpr Rgb Unmarked { 0, 0, 0 };
inline constexpr Rgb Correct { 0, 64, 0 };
inline constexpr Rgb Wrong { 192, 0, 0 };
inline constexpr Rgb Missed { 192, 0, 192 };
} // namespace HuntColours

// What a word label's colour stands for: unmarked, marked, or after the
// evaluation correct, wrong or missed.
enum class HuntMark : quint8 { Unmarked, Marked, Correct, Wrong, Missed };

struct LabelColour
{
    int label = 0;
    Rgb colour;
    HuntMark mark = HuntMark::Unmarked;
};

// The line drawn with a word besides its colour, for those who do not tell
// the colours apart: only when the teacher asks for it (`linesToo`).
enum class MarkLine : quint8 { None, Underline, StrikeOut, DottedUnderline };
MarkLine huntMarkLine(HuntMark mark, bool linesToo);

// What a screen reader says of a word with `mark`: "выделено", "верно",
// "неверно", "не найдено"; nothing for an unmarked word.
QString huntMarkDescription(HuntMark mark);

// The name of grammar category 1 to 5 ("инфинитив" ... "страдательный
// залог"); empty for any other number.
QString huntCategoryName(int category);

// What the main window shows after a start of the hunt.
struct HuntStart
{
    QString windowTitle; // "Задание №4"
    QString instruction; // the new text of the instruction line
    TeacherWarning warning; // when the key file could not be read: no word will be judged; else empty
};

// A start of the hunt: draws the category at the first start only (seeding
// `random` from the time of day first), names it, reloads its key file from
// the lesson directory. The window then shows `btnEND4`.
HuntStart startGrammarHunt(SharedState &state, RandomSource &random, const QString &lessonDir);

// A click on word label `label`: the label's new colour and mark, or nothing
// when marking is locked (or the label is outside the flags).
std::optional<LabelColour> toggleWordMark(SharedState &state, int label);

struct HuntEvaluation
{
    std::vector<LabelColour> colours; // only the labels whose colour changes
    QString scoreLine; // the new text of the instruction line
};

// Compares marks and key for labels 1 to `WordCount` and counts the correct
// marks. Only after the teacher's password: without `Task4Granted` it changes
// nothing and returns nothing. With `linesToo` the score line also says what
// the lines of huntMarkLine mean.
std::optional<HuntEvaluation> evaluateGrammarHunt(SharedState &state, bool linesToo = false);

// Unmarks labels 1 to `WordCount` (label 0 keeps its mark); returns the
// labels to paint black. The lock, the key and the count stay.
std::vector<LabelColour> clearWordMarks(SharedState &state);

} // namespace urok
