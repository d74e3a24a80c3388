#include "widgets/Fonts.h"

#include "widgets/FontWarmUp.h"

#include <QFontDatabase>
#include <QStringList>
// Qt's platform font database, for registering a family alias; the same Qt
// 6.4 on every platform the program is built for.
#include <qpa/qplatformfontdatabase.h>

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

constexpr const char *designFamilies[] = { "MS Sans Serif", "Verdana", "Times New Roman", "Arial" };

// The design families that registerStandInFamilies has made other names of
// a stand-in.
QStringList &aliasedFamilies()
{
    static QStringList aliased;
    return aliased;
}
} // namespace

QFont designFont(const QString &family, qreal pointSize, bool bold)
{
    QFont font;
    // The stand-ins follow the family only where nothing else brings them:
    // Qt's substitutes name them once installFontSubstitutes has run, and a
    // family made another name of one needs none. A font with more names
    // than one has Qt sort every installed font for its fallbacks as soon as
    // it is loaded (registerStandInFamilies).
    QStringList families { family };
    if (!aliasedFamilies().contains(family) && QFont::substitutes(family).isEmpty())
        families += standIns(family);
    font.setFamilies(families);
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
    for (const char *family : designFamilies) {
        const QString name = QString::fromLatin1(family);
        if (!aliasedFamilies().contains(name))
            QFont::insertSubstitutions(name, standIns(name));
    }
}

void registerStandInFamilies()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The font database is read once the configuration is.
    FontWarmUp::waitForCurrent();
    const QStringList installed = QFontDatabase::families();
    for (const char *family : designFamilies) {
        const QString name = QString::fromLatin1(family);
        if (installed.contains(name, Qt::CaseInsensitive))
            continue;
        for (const QString &standIn : standIns(name)) {
            if (installed.contains(standIn, Qt::CaseInsensitive)) {
                QPlatformFontDatabase::registerAliasToFontFamily(standIn, name);
                QFont::removeSubstitutions(name);
                aliasedFamilies().append(name);
                break;
            }
        }
    }
}

} // namespace urok
