#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

namespace urok {

// What a window that holds a collection of word labels implements to hear
// their clicks: one handler for the whole collection, which is told the index
// of the label clicked. A thousand labels then need no thousand connections.
class WordClicks
{
public:
    virtual void wordClicked(int index) = 0;

protected:
    WordClicks() = default;
    WordClicks(const WordClicks &) = default;
    WordClicks &operator=(const WordClicks &) = default;
    ~WordClicks() = default;
};

// One member of the word-label collection `text`. All members share one
// click handler, which receives the member's index: the label's parent, when
// it is a WordClicks, besides whatever listens to the clicked signal. The
// index is a declared property, so UI automation finds it as
// property("index") without a dynamic property on each of up to a thousand
// labels.
//
// A lesson has up to a thousand of these, all made before the first frame,
// so this is a bare widget that paints its caption itself, not a QLabel:
// no frame, no text document, no palette of its own. Its owner sets its
// geometry; the width the flow uses is measured in font() once per distinct
// word. To accessibility tools it is a label ("label", QAccessible::StaticText)
// named by its caption, checked while marked; what its mark means is its
// accessible description.
// Anything drawn around the caption belongs in paintWord: the line that
// tells a mark by more than colour, and the keyboard's focus frame, both
// inside the label's own rectangle.
//
// A window that shows hundreds of them may paint them itself, in one pass
// with one painter (setPaintedByParent): the labels then take no paint
// events of their own and ask the parent to repaint their rectangle
// whenever their look or place changes.
class WordLabel final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int index READ index CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QColor colour READ colour WRITE setColour)
public:
    WordLabel(int index, QWidget *parent);
    ~WordLabel() override;

    int index() const { return m_index; }

    const QString &text() const { return m_text; }
    void setText(const QString &text);

    // The text colour: the palette's label text colour until setColour.
    // A new colour repaints the label alone; its size and place stay.
    QColor colour() const;
    void setColour(const QColor &colour);

    // A line in the text colour: under the caption, through it, or dotted
    // under it. Repaints the label alone.
    enum class Line : quint8 { None, Under, Through, DottedUnder };
    Line line() const { return m_line; }
    void setLine(Line line);

    // The keyboard's word: a dotted frame, and the accessible focus while on.
    bool hasFocusFrame() const { return m_focusFrame; }
    void setFocusFrame(bool on);

    // A word marked by the student: checked to accessibility tools, as a
    // check box is (they are all checkable). Draws nothing.
    bool isMarked() const { return m_marked; }
    void setMarked(bool on);

    // Whether the parent paints this label (with paintWord, in its own
    // paintEvent) rather than the label itself. Off by default.
    bool isPaintedByParent() const { return m_paintedByParent; }
    void setPaintedByParent(bool on);

    // Paints the label as it looks, with its top left corner at `origin`
    // of the painter's device, clipped to its rectangle there. Leaves the
    // painter unclipped, in the font, pen and brush it last drew with.
    void paintWord(QPainter &painter, const QPoint &origin) const;

    // How wide a parent's labels are: any width, or as wide as their
    // captions, a gap apart, as a flow lays words out. Such a label's ink
    // reaches a pixel or two beyond its rectangle at most.
    enum class Widths : quint8 { Any, OfCaptions };

    // Paints again, in the parent's coordinates, what the parent had painted
    // beneath its labels within `area`: its background and whatever it drew
    // before them. Leaves the painter as it found it.
    using Beneath = std::function<void(QPainter &painter, const QRegion &area)>;

    // A parent's paint pass: paints those of `labels` (its children) that it
    // paints and that are shown and meet `area`, in their order, at their
    // places, each clipped to its rectangle. Leaves the painter unclipped.
    // Labels as wide as their captions share one clip with the others of
    // their line; with `beneath`, that clip is the band the line spans, and
    // the gaps between its words are painted again from beneath afterwards,
    // which clips each word just as its own rectangle would.
    static void paintLabels(QPainter &painter, const std::vector<WordLabel *> &labels, const QRect &area,
        Widths widths = Widths::Any, const Beneath &beneath = {});

signals:
    void clicked(int index);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct CaptionFont;
    // Where a caption is painted: on the label's own painter; on another
    // widget's, translated there and clipped to the label's rectangle; or on
    // another widget's whose clip the caller has set.
    enum class Place : quint8 { Own, Elsewhere, ElsewhereClipped };
    void paintCaption(QPainter &painter, const QPoint &origin, const CaptionFont &font, Place place) const;
    // A new look: the label's rectangle is painted again, by whoever paints it.
    void repaintWord();
    // The parent's area at `area` (the parent's coordinates), when it paints the label.
    void repaintInParent(const QRect &area);

    int m_index;
    bool m_pressed = false;
    QString m_text;
    QColor m_colour; // invalid: the palette's
    Line m_line = Line::None;
    bool m_focusFrame = false;
    bool m_marked = false;
    bool m_paintedByParent = false;
};

} // namespace urok
