#include "widgets/WordLabel.h"

#include "widgets/WordLabelAccessible.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

#include <optional>

namespace urok {

WordLabel::WordLabel(int index, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
{
    setObjectName(QStringLiteral("text"));
}

void WordLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    repaintWord();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QColor WordLabel::colour() const
{
    return m_colour.isValid() ? m_colour : palette().color(foregroundRole());
}

void WordLabel::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    repaintWord();
}

void WordLabel::setLine(Line line)
{
    if (line == m_line)
        return;
    m_line = line;
    repaintWord();
}

void WordLabel::setFocusFrame(bool on)
{
    if (on == m_focusFrame)
        return;
    m_focusFrame = on;
    repaintWord();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.focused = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void WordLabel::setMarked(bool on)
{
    if (on == m_marked)
        return;
    m_marked = on;
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void WordLabel::setPaintedByParent(bool on)
{
    if (on == m_paintedByParent)
        return;
    m_paintedByParent = on;
    // A widget whose updates are off takes no paint events, and its parent
    // paints beneath it as if it were not there. Nor does it go on screen
    // itself: shown, it then posts itself no request to repaint, which its
    // updates being off would only drop, one event for each label shown.
    setUpdatesEnabled(!on);
    setAttribute(Qt::WA_DontShowOnScreen, on);
    if (on)
        repaintInParent(geometry());
    else
        update();
}

void WordLabel::repaintWord()
{
    if (m_paintedByParent)
        repaintInParent(geometry());
    else
        update();
}

void WordLabel::repaintInParent(const QRect &area)
{
    // Until its window is first mapped, the whole of it is painted anyway;
    // hundreds of small updates would only cost their merging.
    QWidget *parent = parentWidget();
    if (parent && !isHidden() && window()->testAttribute(Qt::WA_Mapped))
        parent->update(area);
}

void WordLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        repaintWord();
    QWidget::changeEvent(event);
}

// Qt repaints what a moved or resized label uncovers, and asks the label
// itself to paint its new place, which a label painted by its parent
// cannot hear. (A label shown has its place repainted by Qt.)
void WordLabel::moveEvent(QMoveEvent *event)
{
    if (m_paintedByParent)
        repaintInParent(geometry());
    QWidget::moveEvent(event);
}

void WordLabel::resizeEvent(QResizeEvent *event)
{
    if (m_paintedByParent)
        repaintInParent(geometry());
    QWidget::resizeEvent(event);
}

// What painting a caption needs of its font, found once for all the labels
// that share it: asking each label's font anew costs more than drawing the
// word, when the labels hold copies of the font rather than the same one.
struct WordLabel::CaptionFont
{
    explicit CaptionFont(const QFont &f)
        : font(f)
    {
        const QFontMetricsF metrics(font);
        ascent = metrics.ascent();
        descent = metrics.descent();
        lineWidth = metrics.lineWidth();
        strikeOutPos = metrics.strikeOutPos();
        underlinePos = metrics.underlinePos();
    }

    QFont font;
    qreal ascent, descent, lineWidth, strikeOutPos, underlinePos;
};

void WordLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCaption(painter, QPoint(), CaptionFont(font()), Place::Own);
}

void WordLabel::paintWord(QPainter &painter, const QPoint &origin) const
{
    paintCaption(painter, origin, CaptionFont(font()), Place::Elsewhere);
}

void WordLabel::paintLabels(
    QPainter &painter, const std::vector<WordLabel *> &labels, const QRect &area, Widths widths, const Beneath &beneath)
{
    // Every word is clipped to its rectangle, as a label painting itself is.
    // Qt's raster engine sets each clip up over the whole height of the
    // window, which costs about as much as drawing a word. Labels as wide as
    // their captions therefore share one clip with the others of their line:
    // what of a word's ink leaves its rectangle (a pixel or two) falls in the
    // gap before the next, never into another word's rectangle. That clip is
    // the union of their rectangles; or, given what lies beneath them, the
    // band from the first to the last, a rectangle, under which the raster
    // engine blends glyphs about twice as fast, and the gaps are painted
    // again from beneath once the line's words are down.
    constexpr int minGap = 4;
    std::optional<CaptionFont> shared;
    std::vector<const WordLabel *> line;
    std::vector<QRect> places;
    const auto paintLine = [&] {
        if (line.size() == 1) {
            line.front()->paintCaption(painter, places.front().topLeft(), *shared, Place::Elsewhere);
        } else if (!line.empty()) {
            // The clip is set in a state of its own: a clip set after the
            // painter's clipping was turned off can stay off in Qt's raster
            // engine, which then reuses the clip it had. The rectangles are
            // one band, left to right, none touching: a region as they
            // stand, and so are the gaps between them.
            painter.save();
            if (beneath) {
                painter.setClipRect(places.front().united(places.back()));
            } else {
                QRegion region;
                region.setRects(places.data(), int(places.size()));
                painter.setClipRegion(region);
            }
            for (size_t i = 0; i < line.size(); ++i)
                line[i]->paintCaption(painter, places[i].topLeft(), *shared, Place::ElsewhereClipped);
            if (beneath) {
                std::vector<QRect> gaps;
                gaps.reserve(places.size() - 1);
                for (size_t i = 1; i < places.size(); ++i)
                    gaps.emplace_back(QPoint(places[i - 1].right() + 1, places[i].top()),
                        QPoint(places[i].left() - 1, places[i].bottom()));
                QRegion between;
                between.setRects(gaps.data(), int(gaps.size()));
                beneath(painter, between);
            }
            painter.restore();
        }
        line.clear();
        places.clear();
    };
    for (const WordLabel *label : labels) {
        const QRect place = label->geometry();
        // An empty rectangle, which Qt lets meet others, paints nothing under
        // its own clip, and may not be part of a region.
        if (!label->m_paintedByParent || label->isHidden() || place.isEmpty() || !place.intersects(area))
            continue;
        if (!shared || !(label->font() == shared->font)) {
            paintLine();
            shared.emplace(label->font());
            painter.setFont(shared->font);
        }
        if (!places.empty()) {
            const QRect &last = places.back();
            if (widths == Widths::Any || place.top() != last.top() || place.height() != last.height()
                || place.left() < last.right() + 1 + minGap)
                paintLine();
        }
        line.push_back(label);
        places.push_back(place);
    }
    paintLine();
}

void WordLabel::paintCaption(QPainter &painter, const QPoint &origin, const CaptionFont &font, Place place) const
{
    if (m_text.isEmpty() && m_line == Line::None && !m_focusFrame)
        return;
    // Where a plain-text QLabel puts its single line: at the left, centred in
    // the height. Drawn at its base line, which spares the painter laying the
    // text out in a rectangle, most of the cost of a word's repaint.
    const qreal baseline = (height() - (font.ascent + font.descent)) / 2 + font.ascent;
    const QColor ink = colour();
    // Drawn by another widget, a label still paints nothing outside its rectangle.
    if (place == Place::Elsewhere)
        painter.setClipRect(QRect(origin, size()));
    if (place != Place::Own)
        painter.translate(origin);
    if (!m_text.isEmpty()) {
        if (painter.font() != font.font)
            painter.setFont(font.font);
        painter.setPen(ink);
        painter.drawText(QPointF(0, baseline), m_text);
    }
    if (m_line != Line::None) {
        // Whole pixels, kept inside the label: the line must not need a
        // taller or wider label than the caption's.
        const int thickness = qMax(1, qRound(font.lineWidth));
        const qreal at = m_line == Line::Through ? baseline - font.strikeOutPos : baseline + font.underlinePos;
        const int y = qBound(0, qRound(at), height() - thickness);
        if (m_line == Line::DottedUnder) {
            for (int x = 0; x < width(); x += 2 * thickness)
                painter.fillRect(x, y, thickness, thickness, ink);
        } else {
            painter.fillRect(0, y, width(), thickness, ink);
        }
    }
    if (m_focusFrame) {
        // Every other pixel, as a desktop draws a focus rectangle.
        QPen dotted(ink, 1, Qt::CustomDashLine);
        dotted.setDashPattern({ 1, 1 });
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (place != Place::Own)
        painter.translate(-origin);
    if (place == Place::Elsewhere)
        painter.setClipping(false);
}

void WordLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WordLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a left press and release on the same label.
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        event->accept();
        if (rect().contains(event->position().toPoint())) {
            const int index = m_index;
            WordClicks *collection = dynamic_cast<WordClicks *>(parentWidget());
            emit clicked(index);
            if (collection)
                collection->wordClicked(index);
        }
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void WordLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click arrives as this event, and its
    // release follows. Taking it as a press would mark the word and unmark
    // it again at once; a double click counts as the one click it began with.
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

bool WordLabel::event(QEvent *event)
{
    // Qt's notice of the change follows at once, unless the window system
    // showed or hid the window (a spontaneous event), when none follows.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && !event->spontaneous())
        noteAccessibilityNotice(this);
    return QWidget::event(event);
}

WordLabel::~WordLabel()
{
    forgetAccessibilityNotice(this);
}

} // namespace urok
