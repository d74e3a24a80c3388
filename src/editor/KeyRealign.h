#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace urok {

// The answer keys follow an edit of the lesson text.
//
// A text is the lines of tt.dll as the text store keeps them (Words[0], the
// title, on word label 1; Words[k - 1] on label k). A key is one mark per
// word label, label 0 (blank, never judged) first. The old and the new text
// are aligned word by word as diff aligns lines, on a longest common
// subsequence: a word that is still there keeps its mark, a removed or
// changed word loses it, a new word has none, so no key ever marks a word it
// did not mark before. Align once, then carry every key:
//
//     const WordAlignment alignment = alignWords(oldWords, newWords);
//     const RealignedKey key = realignKey(alignment, oldMarks);
//     if (key.dropped > 0) notices << droppedMarksNotice(u"страдат. залог"_s, key.dropped);
//
// Align from the text the key was marked on to the text as it is now, not
// keystroke by keystroke: a word changed and changed back keeps its mark.

// Which old word label each new word label is.
struct WordAlignment
{
    int oldWordCount = 0;
    // One entry per new label 0 to the new WordCount: the old label of the
    // same word, or -1 for a word that is new or changed. No old label
    // appears twice.
    QList<int> oldLabelOf;
};

// Label 0 stays label 0 and the title is matched only with the title; the
// words after it are aligned on a longest common subsequence (Myers' diff,
// in time O((N + M) D) and memory O(N + M)). Of equal words the one nearer
// the start is matched first: where one of two equal words is deleted, the
// earlier keeps its place and the later counts as deleted.
WordAlignment alignWords(const QStringList &oldWords, const QStringList &newWords);

struct RealignedKey
{
    QList<bool> marks; // new labels 0 to the new WordCount
    int dropped = 0; // marks of old labels 0 to the old WordCount whose word went
};

// `oldMarks` may be shorter than the old text (the rest is unmarked); marks
// beyond the old WordCount are on no word and are neither carried nor counted.
RealignedKey realignKey(const WordAlignment &alignment, const QList<bool> &oldMarks);

// One key: alignWords and realignKey.
RealignedKey realignedMarks(const QStringList &oldWords, const QStringList &newWords, const QList<bool> &oldMarks);

// «ключ «страдат. залог»: 2 отметки сняты, слова изменены»; empty when
// nothing was dropped.
QString droppedMarksNotice(const QString &keyName, int dropped);

} // namespace urok
