/*
 * Labels for single words that report a left click by their index.
 */
#include "shell/WordLabel.h"

#include <QMouseEvent>

namespace urok {

WordLabel::WordLabel(int index, QWidget *parent)
    : QLabel(parent)
    , m_index(index)
{
    setObjectName(QStringLiteral("text"));
    // Characters such as < in a word are shown as they are, not read as markup.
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
        // Qt sends the release to the label pressed even when the pointer has left it, so the
        // position is checked.
        if (rect().contains(event->position().toPoint()))
            emit clicked(m_index);
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

} // namespace urok
