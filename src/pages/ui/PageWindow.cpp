#include "pages/ui/PageWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace urok {

Qt::WindowFlags pageWindowFlags()
{
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
           | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint;
}

void setUpPageWindow(QWidget *window, const QString &objectName, const QString &caption, QSize clientSize)
{
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    window->setFixedSize(clientSize);
}

void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace urok
