#include "widgets/AboveAll.h"

#include <QCoreApplication>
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
    // A window asked for its id is marked native, and Qt then gives every
    // other child of its parent widget a platform window of its own too,
    // unless the application says otherwise. Over the main window those are
    // the word labels, which their window paints and which never paint such
    // a window themselves: once a dialog had closed over them, the screen
    // kept what the dialog had left there, and every scroll moved hundreds
    // of windows.
    const bool siblingsAsTheyWere = QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    window->winId();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, siblingsAsTheyWere);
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
