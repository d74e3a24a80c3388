/*
 * Dresses a label its caller has already made as a heading, scaling its place from twips to
 * pixels.
 */
#include "widgets/Headings.h"

#include "widgets/Fonts.h"
#include "widgets/Twips.h"

#include <QLabel>

namespace urok {

void makeHeading(QLabel *label, const QString &name, const QString &text, const QRect &twips)
{
    label->setObjectName(name);
    label->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    label->setFont(mainTextFont());
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    // Starting from the label's own palette keeps its other colours as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 192));
    label->setPalette(palette);
    label->setText(text);
}

} // namespace urok
