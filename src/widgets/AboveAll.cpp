#include "widgets/AboveAll.h"

#include <QWidget>
#include <QWindow>

namespace urok {

void makeAnswerable(QWidget *window)
{
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->setWindowModality(Qt::ApplicationModal);
    // Transient for the whole program rather than for its parent: the window
    // manager then keeps it above every window of the program, also after a
    // click raises one of the windows that stay on top. The widget parent
    // stays, so the window is still centred over it.
    window->winId();
    window->windowHandle()->setTransientParent(nullptr);
}

QMessageBox::StandardButton askAboveAll(QMessageBox::Icon icon, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QWidget *parent, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    makeAnswerable(&box);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace urok
