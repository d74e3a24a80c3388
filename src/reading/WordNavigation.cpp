/*
 * Finds the word a keyboard step leads to, using only the label positions and captions that the
 * flow has set. Sideways steps scan the indices; steps up or down first find a word on another
 * line, then pick the nearest one across on that line. The first and last shown words depend on
 * the visibility flags, so they are right only once the band has been applied.
 */
#include "reading/WordNavigation.h"

#include <algorithm>

namespace urok {

namespace {

int lastLabel(const WordLabelModel &labels, int wordCount)
{
    // Capped by the labels that exist, so a word count ahead of the collection cannot index past
    // its end.
    return std::min(wordCount, labels.count() - 1);
}

// The first word after `from` (or before it, with `by` -1) whose top differs
// from `from`'s, or -1.
int firstWordOffLine(const WordLabelModel &labels, int wordCount, int from, int by)
{
    const float top = labels.top(from);
    for (int i = from + by; i >= 1 && i <= lastLabel(labels, wordCount); i += by)
        if (labels.top(i) != top && isWord(labels, wordCount, i))
            return i;
    return -1;
}

// The word of `line`'s line (its run of labels) that lies nearest across to
// the centre of word `from`; of two as near, the one on the left.
int nearestOnLine(const WordLabelModel &labels, int wordCount, int line, int from)
{
    const float top = labels.top(line);
    int first = line;
    // `line` may be any label of its line: coming from below it is the last word there, so the
    // scan backs up to the line's start.
    while (first > 1 && labels.top(first - 1) == top)
        --first;
    const float centre = labels.left(from) + labels.width(from) / 2;
    int best = -1;
    float bestDistance = 0;
    for (int i = first; i <= lastLabel(labels, wordCount) && labels.top(i) == top; ++i) {
        if (!isWord(labels, wordCount, i))
            continue;
        const float left = labels.left(i);
        const float right = left + labels.width(i);
        // Zero when the centre lies within the word, otherwise the gap to its closer edge. From
        // centre 2000, words spanning 1000 to 1900 and 2100 to 2500 are both 100 away, and the
        // strict comparison below keeps the first.
        const float distance = centre < left ? left - centre : (centre > right ? centre - right : 0);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

bool isWord(const WordLabelModel &labels, int wordCount, int label)
{
    return label >= 1 && label <= lastLabel(labels, wordCount) && !labels.caption(label).isEmpty();
}

int stepWord(const WordLabelModel &labels, int wordCount, int from, WordStep step)
{
    // Also keeps an index such as -1, the result when no word is shown, from reaching labels.top
    // below.
    if (!isWord(labels, wordCount, from))
        return from;
    const int last = lastLabel(labels, wordCount);
    const float top = labels.top(from);
    int found = -1;
    switch (step) {
    case WordStep::Next:
        for (int i = from + 1; i <= last && found < 0; ++i)
            if (isWord(labels, wordCount, i))
                found = i;
        break;
    case WordStep::Previous:
        for (int i = from - 1; i >= 1 && found < 0; --i)
            if (isWord(labels, wordCount, i))
                found = i;
        break;
    case WordStep::LineStart:
        // Unlike Next and Previous this does not stop at the first hit: each word found replaces
        // the last, so the outermost one on the line remains. It starts at `from`, which is the
        // answer if nothing lies further out.
        for (int i = from; i >= 1 && labels.top(i) == top; --i)
            if (isWord(labels, wordCount, i))
                found = i;
        break;
    case WordStep::LineEnd:
        for (int i = from; i <= last && labels.top(i) == top; ++i)
            if (isWord(labels, wordCount, i))
                found = i;
        break;
    case WordStep::LineBelow:
    case WordStep::LineAbove: {
        const int line = firstWordOffLine(labels, wordCount, from, step == WordStep::LineBelow ? 1 : -1);
        if (line >= 0)
            found = nearestOnLine(labels, wordCount, line, from);
        break;
    }
    }
    return found < 0 ? from : found;
}

int firstShownWord(const WordLabelModel &labels, int wordCount)
{
    for (int i = 1; i <= lastLabel(labels, wordCount); ++i)
        if (labels.visible(i) && isWord(labels, wordCount, i))
            return i;
    return -1;
}

int lastShownWord(const WordLabelModel &labels, int wordCount)
{
    for (int i = lastLabel(labels, wordCount); i >= 1; --i)
        if (labels.visible(i) && isWord(labels, wordCount, i))
            return i;
    return -1;
}

} // namespace urok
