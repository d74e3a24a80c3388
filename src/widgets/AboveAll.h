#pragma once

#include <QMessageBox>

class QWidget;

namespace urok {

// Every window that must be answered before the lesson goes on (the message
// boxes and the password dialogs) is made so by this one helper. The page and
// card windows stay on top of all others, so a box in the ordinary layer would
// open beneath them: nothing would take the input and the program would look
// frozen. Such a window therefore stays on top itself (the newest of the
// windows on top comes up uppermost) and blocks the whole program until it is
// answered. Call it before the window is first shown.
void makeAnswerable(QWidget *window);

// A message box made answerable and run; returns the button pressed.
QMessageBox::StandardButton askAboveAll(QMessageBox::Icon icon, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QWidget *parent,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

} // namespace urok
