// Placeholder pictures until the drawn ones land: plain shapes of the right size.
#include "shell/Pictures.h"

#include <QPainter>

namespace urok {

QCursor pointingHandCursor()
{
    return QCursor(Qt::PointingHandCursor);
}

QImage scrollDownImage()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(0, 14), QPoint(31, 14), QPoint(15, 21)}));
    return image;
}

QImage scrollUpImage()
{
    return scrollDownImage().mirrored(false, true);
}

} // namespace urok
