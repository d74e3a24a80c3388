#include "widgets/Fonts.h"

#include <QStringList>

namespace urok {

namespace {
QStringList standIns(const QString &family)
{
    if (family == u"MS Sans Serif")
        return { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") };
    if (family == u"Verdana")
        return { QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans") };
    if (family == u"Times New Roman")
        return { QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif") };
    if (family == u"Arial")
        return { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") };
    return {};
}
} // namespace

QFont designFont(const QString &family, qreal pointSize, bool bold)
{
    QFont font;
    font.setFamilies(QStringList { family } + standIns(family));
    font.setStyleHint(family.contains(u"Times") ? QFont::Serif : QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont mainTextFont()
{
    return designFont(QStringLiteral("MS Sans Serif"), 12, true);
}

QFont dialogFont()
{
    return designFont(QStringLiteral("MS Sans Serif"), 8);
}

void installFontSubstitutes()
{
    for (const char *family : { "MS Sans Serif", "Verdana", "Times New Roman", "Arial" }) {
        const QString name = QString::fromLatin1(family);
        QFont::insertSubstitutions(name, standIns(name));
    }
}

} // namespace urok
