/*
 * Works out a centred rectangle, then moves a window to its top left corner, leaving the window's
 * size alone.
 */
#include "widgets/ScreenCentre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace urok {

QRect centredOnScreen(QSize size, const QScreen *screen)
{
    QRect placement(QPoint(0, 0), size);
    // The work area's centre already includes the screen's offset on the desktop.
    if (screen)
        placement.moveCenter(screen->availableGeometry().center());
    return placement;
}

void centreOnScreen(QWidget *window, const QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        window->move(centredOnScreen(window->size(), screen).topLeft());
}

} // namespace urok
