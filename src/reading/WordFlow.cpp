/*
 * Lays the lesson's words out as lines of labels and scrolls them, in twips, on a model without
 * widgets. layOutWords creates the labels once and reflowWords places them again for a new width;
 * both run flowStep in rising order, since a label's place comes from the one before it. Label i
 * carries Words[i - 1], so the title is label 1. The flow marks labels from 2 on as shown wherever
 * they lie, so applyVisibleBand must run before the scroll functions, which read those flags.
 */
#include "reading/WordFlow.h"

#include <cmath>

namespace urok {

WordLabelModel::WordLabelModel(Measure measure, int gridTwips)
    : m_measure(std::move(measure))
    , m_grid(float(gridTwips))
{
    const QString design = QStringLiteral("Метка2");
    m_labels.push_back({ design, snap(240), snap(flow::TextTop), snap(960), true });
    m_labels.push_back({ design, snap(1200), snap(flow::TextTop), snap(960), true });
}

// Rounds to the nearest grid line: at 15 twips, a top of 960 plus a pitch of 400 gives 1360 / 15 =
// 90.67, so 91 and 1365.
float WordLabelModel::snap(float twips) const
{
    return float(std::lround(double(twips) / m_grid)) * m_grid;
}

void WordLabelModel::create(int index)
{
    Q_ASSERT(index == count());
    Label label = m_labels.front();
    label.visible = false;
    m_labels.push_back(label);
}

void WordLabelModel::setCaption(int i, const QString &caption)
{
    Label &label = m_labels[size_t(i)];
    if (label.caption == caption && i >= 2)
        return; // same text, same width; labels 0 and 1 may still carry their design width
    label.caption = caption;
    label.width = snap(m_measure(caption));
}

void centreTitle(WordLabelModel &labels, const SharedState &state, float outerWidth)
{
    labels.setCaption(1, state.Words[0]);
    const float difference = labels.width(1) / 2 - outerWidth / 2;
    // The difference is negative when the title fits, and its size is the left margin: width 3000
    // in 9000 gives 3000.
    labels.setLeft(1, std::fabs(difference));
}

void flowStep(WordLabelModel &labels, const SharedState &state, int i, float outerWidth)
{
    static const QString paragraph = QStringLiteral("#");

    labels.setCaption(i, state.Words[size_t(i - 1)]);
    labels.setVisible(i, true);
    labels.setTop(i, labels.top(i - 1));
    labels.setLeft(i, labels.left(i - 1) + labels.width(i - 1) + flow::WordGap);
    // Asks Words, not the previous label's caption, because a mark's caption has been emptied by
    // then.
    if (state.Words[size_t(i - 2)] == paragraph)
        labels.setLeft(i, flow::ParagraphIndent);
    if (labels.caption(i) == paragraph) {
        labels.setCaption(i, QString());
        labels.setLeft(i, flow::ParagraphMarkLeft);
        labels.setTop(i, labels.top(i - 1) + flow::LinePitch);
    }
    const float right = labels.left(i) + labels.width(i);
    const float limit = outerWidth - flow::RightMargin;
    if (right > limit) {
        // Counted from label i - 1, so a label that a mark has already moved down drops one line,
        // not two.
        labels.setTop(i, labels.top(i - 1) + flow::LinePitch);
        labels.setLeft(i, flow::LineStart);
    }
}

void layOutWords(WordLabelModel &labels, const SharedState &state, float outerWidth)
{
    // Comes before create, which copies label 0: a blank word then matches the copied caption in
    // setCaption and keeps a width that was measured.
    labels.setCaption(0, QString());
    centreTitle(labels, state, outerWidth);
    for (int i = 2; i <= state.WordCount; ++i) {
        labels.create(i);
        flowStep(labels, state, i, outerWidth);
    }
}

void reflowWords(WordLabelModel &labels, const SharedState &state, float outerWidth)
{
    for (int i = 0; i <= state.WordCount; ++i)
        labels.setVisible(i, false);
    centreTitle(labels, state, outerWidth);
    for (int i = 2; i <= state.WordCount; ++i)
        flowStep(labels, state, i, outerWidth);
}

void applyVisibleBand(WordLabelModel &labels, int wordCount, float outerHeight)
{
    const float bottom = outerHeight - flow::BandBottomMargin;
    for (int i = 0; i <= wordCount; ++i) {
        const float top = labels.top(i);
        labels.setVisible(i, flow::BandTop <= top && top <= bottom);
    }
}

namespace {
void moveAll(WordLabelModel &labels, int wordCount, float outerHeight, float by)
{
    for (int i = 0; i <= wordCount; ++i)
        labels.setVisible(i, false);
    // Tops lie on the grid, so at 15 twips a step of 400 moves labels by 405 either way: 960 goes
    // to 555 and back to 960.
    for (int i = 0; i <= wordCount; ++i)
        labels.setTop(i, labels.top(i) + by);
    applyVisibleBand(labels, wordCount, outerHeight);
}
} // namespace

bool scrollTextUp(WordLabelModel &labels, int wordCount, float outerHeight)
{
    if (labels.visible(wordCount))
        return false;
    moveAll(labels, wordCount, outerHeight, -flow::ScrollStep);
    return true;
}

bool scrollTextDown(WordLabelModel &labels, int wordCount, float outerHeight)
{
    if (labels.visible(1))
        return false;
    moveAll(labels, wordCount, outerHeight, flow::ScrollStep);
    return true;
}

TextBeyondBand findTextBeyondBand(const WordLabelModel &labels, int wordCount, float outerHeight)
{
    if (wordCount < 1)
        return {};
    // Tops never decrease along the collection: the title is on the first
    // line and the last label on the last.
    return { labels.top(1) < flow::BandTop, labels.top(wordCount) > outerHeight - flow::BandBottomMargin };
}

int WheelNotches::add(int angleDelta)
{
    if ((angleDelta > 0 && m_pending < 0) || (angleDelta < 0 && m_pending > 0))
        m_pending = 0;
    const qint64 pending = qint64(m_pending) + angleDelta;
    // Division rounds towards zero, so the remainder keeps the turn's sign: three deltas of 50
    // give one notch and leave 30, and a following -40 drops the 30 and leaves -40.
    const int notches = int(pending / Notch);
    m_pending = int(pending - qint64(notches) * Notch);
    return notches;
}

} // namespace urok
