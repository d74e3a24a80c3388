#include "shell/Appearance.h"

#include "widgets/Fonts.h"

#include <QApplication>

namespace urok {

QPalette designPalette()
{
    // Windows' button face; the other roles follow from it (black text on
    // white text boxes). The few roles it leaves open are set too, so that
    // the palette is complete and nothing of the theme's shows through.
    const QColor face(240, 240, 240);
    QPalette palette(face, face);
    palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0, 0, 255));
    palette.setColor(QPalette::LinkVisited, QColor(128, 0, 128));
    return palette;
}

void installAppearance()
{
    installFontSubstitutes();
    QApplication::setFont(dialogFont());
    QApplication::setPalette(designPalette());
}

} // namespace urok
