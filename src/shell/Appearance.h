#pragma once

#include <QPalette>

namespace urok {

// The designs' colours: window and buttons light grey, text black, text boxes
// white. The designs' own colours (the dark red frame lines drawn with the
// mask pen, the dark blue headings, black unmarked words) only read on this
// ground, so a dark desktop theme must not reach the program's windows.
QPalette designPalette();

// The application-wide look, set once at start before any window is built:
// the designs' palette and default font, and the stand-ins for the fonts the
// designs name. One application palette, not one per widget, keeps the start
// cheap, and a complete palette is not touched by a later change of theme.
void installAppearance();

} // namespace urok
