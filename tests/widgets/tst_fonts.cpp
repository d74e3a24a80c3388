#include "widgets/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

using namespace urok;

class TestFonts : public QObject
{
    Q_OBJECT

private slots:
    void missingDesignFamiliesAreFoundAsTheirStandIns();
    void aCharacterTheFontLacksIsDrawnFromAnother_data();
    void aCharacterTheFontLacksIsDrawnFromAnother();
};

void TestFonts::missingDesignFamiliesAreFoundAsTheirStandIns()
{
    // Asked for by the design's name alone: the font is the stand-in, found
    // directly.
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
        // QFontInfo tells the family that was matched, where QFont::family() would only repeat the
        // name asked for.
        QCOMPARE(QFontInfo(byDesignName).family(), standIn);
        // The design keeps its own name first.
        QCOMPARE(designFont(design, 12).families().value(0), design);
    }
}

void TestFonts::aCharacterTheFontLacksIsDrawnFromAnother_data()
{
    QTest::addColumn<QFont>("font");
    QTest::newRow("MS Sans Serif") << designFont(QStringLiteral("MS Sans Serif"), 12, true);
    QTest::newRow("Times New Roman") << designFont(QStringLiteral("Times New Roman"), 12);
}

void TestFonts::aCharacterTheFontLacksIsDrawnFromAnother()
{
    // The stand-ins are no longer listed after a design family that has
    // become their other name; a character its font lacks still comes from
    // a font that has it, found when it is first drawn.
    QFETCH(QFont, font);
    registerStandInFamilies();
    const QChar heavyCheck(0x2714);
    const QRawFont own = QRawFont::fromFont(font);
    if (own.supportsCharacter(heavyCheck) || !QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")))
        QSKIP("the font has the character itself here, or no font here has it");
    QTextLayout layout(QString(heavyCheck), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // A glyph run has a single font, so one run for the one character names the font that draws
    // it.
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QCOMPARE(runs.size(), 1);
    QVERIFY(runs.first().rawFont().familyName() != own.familyName());
    QVERIFY(runs.first().rawFont().supportsCharacter(heavyCheck));
    // Glyph index 0 is the font's missing-character glyph.
    QVERIFY(runs.first().glyphIndexes().value(0) != 0);
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
