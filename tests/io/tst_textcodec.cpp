#include "io/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace urok;

// The program's own Windows-1251 table against Qt's converter (ICU here), so
// that a Qt built without ICU reads and writes lesson files alike.
class tst_TextCodec : public QObject
{
    Q_OBJECT

private slots:
    void everyByteAsQtHasIt();
    void namesWindows1251_data();
    void namesWindows1251();
    void encodes_data();
    void encodes();
};

void tst_TextCodec::everyByteAsQtHasIt()
{
    QStringDecoder decoder("windows-1251");
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    if (!decoder.isValid() || !encoder.isValid())
        QSKIP("this Qt has no windows-1251 converter to compare with");
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray one(1, char(byte));
        const QString ours = decodeCp1251(one);
        const QString qts = decoder.decode(one);
        QVERIFY2(ours == qts,
            qPrintable(QStringLiteral("byte 0x%1: U+%2, Qt U+%3")
                           .arg(byte, 2, 16, QLatin1Char('0'))
                           .arg(ours.at(0).unicode(), 4, 16, QLatin1Char('0'))
                           .arg(qts.at(0).unicode(), 4, 16, QLatin1Char('0'))));
        bool ok = false;
        QCOMPARE(encodeCp1251(ours, &ok), one);
        QVERIFY(ok);
        QCOMPARE(encoder.encode(ours), one);
    }
}

void tst_TextCodec::namesWindows1251_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<bool>("cp1251");
    QTest::newRow("windows-1251") << QByteArray("windows-1251") << true;
    QTest::newRow("upper case") << QByteArray("WINDOWS-1251") << true;
    QTest::newRow("cp1251") << QByteArray("Cp1251") << true;
    QTest::newRow("x-cp1251") << QByteArray("x-cp1251") << true;
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << false;
    QTest::newRow("koi8-r") << QByteArray("koi8-r") << false;
    QTest::newRow("utf-8") << QByteArray("utf-8") << false;
    QTest::newRow("a prefix") << QByteArray("windows-125") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_TextCodec::namesWindows1251()
{
    QFETCH(QByteArray, charset);
    QFETCH(bool, cp1251);
    QCOMPARE(isCp1251Charset(charset), cp1251);
}

void tst_TextCodec::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::newRow("ASCII") << QStringLiteral("Paris, 1889") << QByteArray("Paris, 1889") << true;
    QTest::newRow("Russian") << QStringLiteral("Ёж и ёлка") << QByteArray("\xA8\xE6 \xE8 \xB8\xEB\xEA\xE0") << true;
    QTest::newRow("NUL kept") << QString(QChar(0)) << QByteArray(1, '\0') << true;
    QTest::newRow("euro, dashes, quotes") << QStringLiteral("€–—«»") << QByteArray("\x88\x96\x97\xAB\xBB") << true;
    QTest::newRow("a letter the page lacks") << QStringLiteral("é") << QByteArray("?") << false;
    QTest::newRow("an emoji, two halves") << QStringLiteral("a😀") << QByteArray("a??") << false;
}

void tst_TextCodec::encodes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    bool clean = !ok;
    QCOMPARE(encodeCp1251(text, &clean), bytes);
    QCOMPARE(clean, ok);
    if (ok)
        QCOMPARE(decodeCp1251(bytes), text);
}

QTEST_GUILESS_MAIN(tst_TextCodec)
#include "tst_textcodec.moc"
