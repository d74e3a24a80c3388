#pragma once

#include <QCursor>
#include <QImage>
#include <QPixmap>

namespace urok {

// The program's own small pictures, drawn in the source as XPM.

// 32 x 32 two-colour hand, white with a black outline, index finger pointing
// to the upper left; hot spot (0, 0). Build it once and set the same cursor on
// every button that shows it.
QCursor pointingHandCursor();

// The hand's pixels: opaque black, opaque white or fully transparent.
QImage pointingHandImage();

// 32 x 32 scroll pictures: black and light grey (192, 192, 192) on a
// transparent ground; the up picture is the vertical mirror of the down one.
QImage scrollDownImage();
QImage scrollUpImage();

} // namespace urok
