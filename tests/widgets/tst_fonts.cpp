#include "widgets/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

using namespace urok;

class TestFonts : public QObject
{
    Q_OBJECT

private slots:
    void missingDesignFamiliesAreFoundAsTheirStandIns();
};

void TestFonts::missingDesignFamiliesAreFoundAsTheirStandIns()
{
    // Asked for by the design's name alone, without the stand-ins that
    // designFont names after it: the font is the stand-in, found directly.
    const struct
    {
        const char *design, *standIn;
    } cases[] = {
        { "MS Sans Serif", "Liberation Sans" },
        { "Verdana", "DejaVu Sans" },
        { "Times New Roman", "Liberation Serif" },
        { "Arial", "Liberation Sans" },
    };
    const QStringList installed = QFontDatabase::families();
    QList<QPair<QString, QString>> missing;
    for (const auto &c : cases) {
        const QString design = QString::fromLatin1(c.design), standIn = QString::fromLatin1(c.standIn);
        if (installed.contains(design, Qt::CaseInsensitive) || !installed.contains(standIn, Qt::CaseInsensitive))
            continue;
        QVERIFY2(!QFontDatabase::hasFamily(design), c.design);
        missing.append({ design, standIn });
    }
    if (missing.isEmpty())
        QSKIP("every design family is installed here, or none of its stand-ins");
    registerStandInFamilies();
    for (const auto &[design, standIn] : missing) {
        QVERIFY2(QFontDatabase::hasFamily(design), qPrintable(design));
        QFont byDesignName;
        byDesignName.setFamilies({ design });
        QCOMPARE(QFontInfo(byDesignName).family(), standIn);
        // The design keeps its own name first.
        QCOMPARE(designFont(design, 12).families().value(0), design);
    }
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
