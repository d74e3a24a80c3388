/*
 * Gives the page windows one shared frame and a client size the user cannot change.
 */
#include "pages/ui/PageWindow.h"

#include <QWidget>

namespace urok {

Qt::WindowFlags pageWindowFlags()
{
    // CustomizeWindowHint switches off the default title bar hints, so the ones listed decide.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint;
}

void setUpPageWindow(QWidget *window, const QString &objectName, const QString &caption, QSize clientSize)
{
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    window->setFixedSize(clientSize);
}

} // namespace urok
