#include "editor/KeyRealign.h"

#include "console/ConsoleText.h"

#include <QHash>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace urok {

namespace {

// The word after the title is label 2, at index 1 of the text's lines.
constexpr int FirstBodyLabel = 2;

// Myers' diff in linear space: the middle of an optimal path splits the
// problem in two, each half searched again, so memory stays O(N + M) where
// the edit graph would need N × M. Words are compared as numbers.
class Aligner
{
public:
    Aligner(const std::vector<int> &oldIds, const std::vector<int> &newIds, QList<int> &oldLabelOf)
        : m_old(oldIds)
        , m_new(newIds)
        , m_oldLabelOf(oldLabelOf)
    {
    }

    void align(int oldBegin, int oldEnd, int newBegin, int newEnd)
    {
        // The common start first, then the common end: this is what makes
        // the earlier of two equal words the one that is kept.
        while (oldBegin < oldEnd && newBegin < newEnd && m_old[size_t(oldBegin)] == m_new[size_t(newBegin)])
            match(oldBegin++, newBegin++);
        while (oldBegin < oldEnd && newBegin < newEnd && m_old[size_t(oldEnd - 1)] == m_new[size_t(newEnd - 1)])
            match(--oldEnd, --newEnd);
        if (oldBegin == oldEnd || newBegin == newEnd)
            return;

        // After the trims the two differ in at least two words, so the
        // point found lies strictly inside; the test only keeps a fault
        // from recursing for ever.
        const Split split = middle(oldBegin, oldEnd - oldBegin, newBegin, newEnd - newBegin);
        const bool inside
            = (split.x > 0 || split.y > 0) && (split.x < oldEnd - oldBegin || split.y < newEnd - newBegin);
        if (!split.found || !inside)
            return;
        align(oldBegin, oldBegin + split.x, newBegin, newBegin + split.y);
        align(oldBegin + split.x, oldEnd, newBegin + split.y, newEnd);
    }

private:
    struct Split
    {
        bool found = false;
        int x = 0;
        int y = 0;
    };

    void match(int oldIndex, int newIndex) { m_oldLabelOf[newIndex + FirstBodyLabel] = oldIndex + FirstBodyLabel; }

    // A point on an optimal path where the forward and the backward search
    // meet (after Myers 1986, with the bounds of diff-match-patch's bisect:
    // diagonals that leave the graph are not followed further).
    Split middle(int oldBegin, int n, int newBegin, int m)
    {
        const int maxD = (n + m + 1) / 2;
        const int offset = maxD;
        const int length = 2 * maxD + 2;
        m_forward.assign(size_t(length), -1);
        m_backward.assign(size_t(length), -1);
        m_forward[size_t(offset + 1)] = 0;
        m_backward[size_t(offset + 1)] = 0;
        const int delta = n - m;
        // With an odd delta the paths meet in a forward step, else in a
        // backward one.
        const bool forwardMeets = delta % 2 != 0;
        const int *a = m_old.data() + oldBegin;
        const int *b = m_new.data() + newBegin;
        int forwardStart = 0, forwardEnd = 0, backwardStart = 0, backwardEnd = 0;

        for (int d = 0; d <= maxD; ++d) {
            for (int k = -d + forwardStart; k <= d - forwardEnd; k += 2) {
                const size_t i = size_t(offset + k);
                int x = (k == -d || (k != d && m_forward[i - 1] < m_forward[i + 1])) ? m_forward[i + 1]
                                                                                     : m_forward[i - 1] + 1;
                int y = x - k;
                while (x < n && y < m && a[x] == b[y]) {
                    ++x;
                    ++y;
                }
                m_forward[i] = x;
                if (x > n) {
                    forwardEnd += 2;
                } else if (y > m) {
                    forwardStart += 2;
                } else if (forwardMeets) {
                    const int j = offset + delta - k;
                    if (j >= 0 && j < length && m_backward[size_t(j)] != -1 && x >= n - m_backward[size_t(j)])
                        return { true, x, y };
                }
            }
            for (int k = -d + backwardStart; k <= d - backwardEnd; k += 2) {
                const size_t i = size_t(offset + k);
                int x = (k == -d || (k != d && m_backward[i - 1] < m_backward[i + 1])) ? m_backward[i + 1]
                                                                                       : m_backward[i - 1] + 1;
                int y = x - k;
                while (x < n && y < m && a[n - x - 1] == b[m - y - 1]) {
                    ++x;
                    ++y;
                }
                m_backward[i] = x;
                if (x > n) {
                    backwardEnd += 2;
                } else if (y > m) {
                    backwardStart += 2;
                } else if (!forwardMeets) {
                    const int j = offset + delta - k;
                    if (j >= 0 && j < length && m_forward[size_t(j)] != -1) {
                        const int forwardX = m_forward[size_t(j)];
                        if (forwardX >= n - x)
                            return { true, forwardX, forwardX - (delta - k) };
                    }
                }
            }
        }
        return {};
    }

    const std::vector<int> &m_old;
    const std::vector<int> &m_new;
    QList<int> &m_oldLabelOf;
    std::vector<int> m_forward;
    std::vector<int> m_backward;
};

} // namespace

WordAlignment alignWords(const QStringList &oldWords, const QStringList &newWords)
{
    WordAlignment alignment;
    alignment.oldWordCount = int(oldWords.size());
    alignment.oldLabelOf = QList<int>(newWords.size() + 1, -1);
    alignment.oldLabelOf[0] = 0;
    if (oldWords.isEmpty() || newWords.isEmpty())
        return alignment;
    // The title is a part of its own in the editor: a new title is never
    // the old title moved into the text, nor a word of the text moved up.
    if (oldWords.first() == newWords.first())
        alignment.oldLabelOf[1] = 1;

    QHash<QString, int> ids;
    ids.reserve(oldWords.size());
    std::vector<int> oldIds;
    oldIds.reserve(size_t(oldWords.size()));
    for (qsizetype i = 1; i < oldWords.size(); ++i) {
        auto id = ids.constFind(oldWords.at(i));
        if (id == ids.constEnd())
            id = ids.insert(oldWords.at(i), int(ids.size()));
        oldIds.push_back(*id);
    }
    std::vector<int> newIds;
    newIds.reserve(size_t(newWords.size()));
    for (qsizetype i = 1; i < newWords.size(); ++i)
        newIds.push_back(ids.value(newWords.at(i), -1)); // -1: in no old word

    Aligner aligner(oldIds, newIds, alignment.oldLabelOf);
    aligner.align(0, int(oldIds.size()), 0, int(newIds.size()));
    return alignment;
}

RealignedKey realignKey(const WordAlignment &alignment, const QList<bool> &oldMarks)
{
    RealignedKey key;
    key.marks = QList<bool>(alignment.oldLabelOf.size(), false);
    const qsizetype onWords = std::min<qsizetype>(oldMarks.size(), qsizetype(alignment.oldWordCount) + 1);
    int kept = 0;
    for (qsizetype label = 0; label < key.marks.size(); ++label) {
        const int old = alignment.oldLabelOf.at(label);
        if (old >= 0 && old < onWords && oldMarks.at(old)) {
            key.marks[label] = true;
            ++kept;
        }
    }
    key.dropped = int(std::count(oldMarks.cbegin(), oldMarks.cbegin() + onWords, true)) - kept;
    return key;
}

RealignedKey realignedMarks(const QStringList &oldWords, const QStringList &newWords, const QList<bool> &oldMarks)
{
    return realignKey(alignWords(oldWords, newWords), oldMarks);
}

QString droppedMarksNotice(const QString &keyName, int dropped)
{
    if (dropped <= 0)
        return {};
    const QString marks = countOf(dropped, u"отметка снята", u"отметки сняты", u"отметок снято");
    return u"ключ «%1»: %2, %3"_s.arg(keyName, marks, dropped == 1 ? u"слово изменено"_s : u"слова изменены"_s);
}

} // namespace urok
