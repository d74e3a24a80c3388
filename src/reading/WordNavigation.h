#pragma once

#include "reading/WordFlow.h"

namespace urok {

// The keyboard's way through the reading text. A word is a label 1 to
// `wordCount` with a caption: label 0 and the paragraph marks are empty and
// are passed over. A line is the run of labels that share one top; tops never
// decrease along the collection, so a line is a run of indices.
enum class WordStep {
    Next, // the next word in reading order
    Previous,
    LineStart, // the first word of the line
    LineEnd,
    LineBelow, // the word of the next line nearest across
    LineAbove,
};

bool isWord(const WordLabelModel &labels, int wordCount, int label);

// The word `step` leads to from word `from`; `from` itself when there is
// none that way (at either end of the text, of a line, or from a non-word).
int stepWord(const WordLabelModel &labels, int wordCount, int from, WordStep step);

// The first and the last word shown in the band, or -1 when none is.
int firstShownWord(const WordLabelModel &labels, int wordCount);
int lastShownWord(const WordLabelModel &labels, int wordCount);

} // namespace urok
