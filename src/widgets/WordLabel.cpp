#include "widgets/WordLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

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

void WordLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    // As a plain-text QLabel draws its caption: left, centred in the height,
    // in the caption's own direction.
    const Qt::LayoutDirection direction = m_text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter))
        | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    QPainter painter(this);
    painter.setPen(colour());
    painter.drawText(rect(), flags, m_text);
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
