#pragma once

#include <QRect>

#include <cmath>

namespace urok {

// Every position and size of the program's designs is in twips: 1/1440 inch,
// 15 to a device-independent pixel. This is the one conversion.
inline constexpr int TwipsPerPixel = 15;

inline int twipsToPx(double twips)
{
    return int(std::lround(twips / TwipsPerPixel));
}

inline float pxToTwips(int px)
{
    return float(px) * TwipsPerPixel;
}

inline QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

inline QSize twipsSize(double width, double height)
{
    return QSize(twipsToPx(width), twipsToPx(height));
}

} // namespace urok
