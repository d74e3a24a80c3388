#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace urok {

// Flags the page windows share: fixed single border with a close box only,
// shown in the taskbar, kept above all other windows.
Qt::WindowFlags pageWindowFlags();

// Names the window, captions it and fixes its client size.
void setUpPageWindow(QWidget *window, const QString &objectName, const QString &caption, QSize clientSize);

} // namespace urok
