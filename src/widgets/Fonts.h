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
// the program does not build itself (HTML pages). Call once at start. A
// design family that registerStandInFamilies has made another name of its
// stand-in is left without them.
void installFontSubstitutes();

// A design family that is not installed becomes another name of its first
// installed stand-in, so that a font asked for by the design's name is found
// at once. Otherwise Qt, finding no such family, has fontconfig rank every
// installed font for it, once for each script drawn (a millisecond or more
// at start), before it turns to the stand-ins named after it; the font
// chosen is the same. Such a family's substitutes are then dropped: for a
// font whose family has substitutes, Qt has fontconfig rank every installed
// font as soon as it loads the font, to list its fallbacks (another
// millisecond and more at start). Without them, Qt asks for the fallbacks
// only when a character the font lacks is first drawn, and finds the same
// fonts. Waits for the font configuration read at start; call once the
// application object exists, before the first text is measured.
void registerStandInFamilies();

// The designs' default font, "MS Sans Serif" 8 pt: controls that name no
// font of their own use it, so captions fit their designed buttons.
QFont dialogFont();

} // namespace urok
