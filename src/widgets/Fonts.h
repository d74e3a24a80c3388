#pragma once

#include <QFont>

namespace urok {

// A font of the designs. The designs name Windows fonts; where a platform
// lacks them, metric-compatible or look-alike families stand in:
//   "MS Sans Serif" -> Liberation Sans, DejaVu Sans
//   "Verdana"       -> DejaVu Sans
//   "Times New Roman" -> Liberation Serif; "Arial" -> Liberation Sans
QFont designFont(const QString &family, qreal pointSize, bool bold = false);

// "MS Sans Serif" 12 pt bold, the main texts' font.
QFont mainTextFont();

// Registers the stand-ins with Qt's font matching, for fonts named by text
// the program does not build itself (HTML pages). Call once at start.
void installFontSubstitutes();

// The designs' default font, "MS Sans Serif" 8 pt: controls that name no
// font of their own use it, so captions fit their designed buttons.
QFont dialogFont();

} // namespace urok
