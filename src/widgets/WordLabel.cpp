#include "widgets/WordLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace urok {

namespace {

// What a screen reader is told of a word label: a label named by its word.
class WordLabelAccessible final : public QAccessibleWidget
{
public:
    explicit WordLabelAccessible(WordLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            return own.isEmpty() ? static_cast<const WordLabel *>(widget())->text() : own;
        }
        return QAccessibleWidget::text(t);
    }

    // The reading text takes the keyboard focus as a whole; the word that
    // carries its frame is the one focused within it.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (static_cast<const WordLabel *>(widget())->hasFocusFrame())
            state.focused = true;
        return state;
    }
};

QAccessibleInterface *wordLabelInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String(WordLabel::staticMetaObject.className()))
        if (auto *label = qobject_cast<WordLabel *>(object))
            return new WordLabelAccessible(label);
    return nullptr;
}

} // namespace

WordLabel::WordLabel(int index, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
{
    // Registered with the first label; asked only once a tool is listening.
    static const bool registered = (QAccessible::installFactory(wordLabelInterface), true);
    Q_UNUSED(registered);
    setObjectName(QStringLiteral("text"));
}

void WordLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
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
    update();
}

void WordLabel::setLine(Line line)
{
    if (line == m_line)
        return;
    m_line = line;
    update();
}

void WordLabel::setFocusFrame(bool on)
{
    if (on == m_focusFrame)
        return;
    m_focusFrame = on;
    update();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.focused = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void WordLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    // Where a plain-text QLabel puts its single line: at the left, centred in
    // the height. Drawn at its base line, which spares the painter laying the
    // text out in a rectangle, most of the cost of a word's repaint.
    const QFontMetricsF metrics(font());
    const qreal baseline = (height() - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    QPainter painter(this);
    const QColor ink = colour();
    painter.setPen(ink);
    painter.drawText(QPointF(0, baseline), m_text);
    if (m_line != Line::None) {
        // Whole pixels, kept inside the label: the line must not need a
        // taller or wider label than the caption's.
        const int thickness = qMax(1, qRound(metrics.lineWidth()));
        const qreal at
            = m_line == Line::Through ? baseline - metrics.strikeOutPos() : baseline + metrics.underlinePos();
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
        if (rect().contains(event->position().toPoint()))
            emit clicked(m_index);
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

} // namespace urok
