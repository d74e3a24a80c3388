#pragma once

#include <QRect>

class QScreen;
class QWidget;

namespace urok {

// The rectangle of `size` whose centre is the centre of the screen's work
// area; with no screen, the rectangle at the origin.
QRect centredOnScreen(QSize size, const QScreen *screen);

// Moves the window to the middle of the screen's work area (the primary
// screen's unless another is given); with no screen at all it stays put.
void centreOnScreen(QWidget *window, const QScreen *screen = nullptr);

} // namespace urok
