#include "widgets/WordLabel.h"

#include <QMouseEvent>

namespace urok {

WordLabel::WordLabel(int index, QWidget *parent)
    : QLabel(parent)
    , m_index(index)
{
    setObjectName(QStringLiteral("text"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void WordLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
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
    QLabel::mouseReleaseEvent(event);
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
    QLabel::mouseDoubleClickEvent(event);
}

} // namespace urok
