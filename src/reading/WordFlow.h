#pragma once

#include "state/SharedState.h"

#include <QString>

#include <functional>
#include <vector>

namespace urok {

// The word-label collection `text` as the flow sees it. Every value written
// is snapped to the grid the labels on screen use (whole pixels, 15 twips)
// and read back in twips, so each step sees exactly what a real label would
// report. Tests may choose a grid of 1 twip to reach exact boundaries.
class WordLabelModel
{
public:
    struct Label
    {
        QString caption;
        float left = 0;
        float top = 0;
        float width = 0;
        bool visible = false;
    };

    // Width in twips of a caption in the labels' font (auto-size).
    using Measure = std::function<float(const QString &)>;

    // Labels 0 and 1 as designed: "Метка2" at (240, 960) and (1200, 960),
    // 960 twips wide, shown.
    explicit WordLabelModel(Measure measure, int gridTwips = 15);

    int count() const { return int(m_labels.size()); }
    const Label &at(int i) const { return m_labels[size_t(i)]; }

    // Creates label `index` (the next one) with the settings of label 0, hidden.
    void create(int index);

    const QString &caption(int i) const { return at(i).caption; }
    void setCaption(int i, const QString &caption);
    float left(int i) const { return at(i).left; }
    float top(int i) const { return at(i).top; }
    float width(int i) const { return at(i).width; }
    bool visible(int i) const { return at(i).visible; }
    void setLeft(int i, float twips) { m_labels[size_t(i)].left = snap(twips); }
    void setTop(int i, float twips) { m_labels[size_t(i)].top = snap(twips); }
    void setVisible(int i, bool visible) { m_labels[size_t(i)].visible = visible; }

    // `twips` on the labels' grid, as a label would report it.
    float snap(float twips) const;

private:
    Measure m_measure;
    float m_grid;
    std::vector<Label> m_labels;
};

namespace flow {
inline constexpr float WordGap = 80;
inline constexpr float LinePitch = 400;
inline constexpr float LineStart = 400;
inline constexpr float ParagraphMarkLeft = 920;
inline constexpr float ParagraphIndent = 1000;
inline constexpr float RightMargin = 1000;
inline constexpr float BandTop = 800;
inline constexpr float BandBottomMargin = 1700;
inline constexpr float ScrollStep = 400;
// Where the title (labels 0 and 1) stands before any scrolling.
inline constexpr float TextTop = 960;
} // namespace flow

// Sets the title's caption and centres it across the outer width.
void centreTitle(WordLabelModel &labels, const SharedState &state, float outerWidth);

// Places label i (2 <= i <= WordCount) after label i - 1.
void flowStep(WordLabelModel &labels, const SharedState &state, int i, float outerWidth);

// Load-time flow: empties label 0, centres the title, creates and flows
// labels 2 to WordCount.
void layOutWords(WordLabelModel &labels, const SharedState &state, float outerWidth);

// Flow on resize: hides labels 0 to WordCount, then flows them again from the
// title's current top, so the scroll offset is kept.
void reflowWords(WordLabelModel &labels, const SharedState &state, float outerWidth);

// Shows exactly the labels 0 to WordCount whose top lies in
// 800 <= top <= outerHeight - 1700.
void applyVisibleBand(WordLabelModel &labels, int wordCount, float outerHeight);

// The scroll buttons. Each returns false when its end test fires (the last
// label, or the title, is shown): then nothing has moved and the button is
// to be disabled; true when the text moved and the other button is to be
// enabled.
bool scrollTextUp(WordLabelModel &labels, int wordCount, float outerHeight); // btnDown
bool scrollTextDown(WordLabelModel &labels, int wordCount, float outerHeight); // btnUP

// Whether text lies beyond the band in either scroll direction: a label above
// its top (the title's side) or below its bottom (the last label's side).
struct TextBeyondBand
{
    bool above = false;
    bool below = false;
};

// What lies beyond the band once a re-flow has laid the text out from the
// title's top, which it keeps. A wider window after reading to the end may
// leave every line above the band; the text stays there, and the window
// enables the button that leads back to it.
TextBeyondBand findTextBeyondBand(const WordLabelModel &labels, int wordCount, float outerHeight);

// Adds up the wheel's angle deltas (1/8 degree, 120 to a notch) until they
// make whole notches, so that a touchpad's small steps move one line only
// once they amount to a notch. A turn the other way drops what was left over.
class WheelNotches
{
public:
    static constexpr int Notch = 120;

    // Whole notches now due: positive away from the user, negative towards.
    int add(int angleDelta);

private:
    int m_pending = 0;
};

} // namespace urok
