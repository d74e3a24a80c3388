#include "widgets/Fonts.h"
#include "widgets/WordLabel.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace urok;

namespace {

// Counts the layout requests and palette changes a label causes.
struct Watch : QObject
{
    int layoutRequests = 0;
    int paletteChanges = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        layoutRequests += event->type() == QEvent::LayoutRequest;
        paletteChanges += event->type() == QEvent::PaletteChange;
        return false;
    }
};

} // namespace

class TestWordLabel : public QObject
{
    Q_OBJECT

private slots:
    void drawsAsAPlainTextLabel_data();
    void drawsAsAPlainTextLabel();
    void colourRepaintsWithoutRelayout();
    void accessibleAsALabelNamedByItsWord();
    void clicks_data();
    void clicks();
};

void TestWordLabel::drawsAsAPlainTextLabel_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QColor>("colour"); // invalid: the palette's
    QTest::newRow("a word") << QStringLiteral("bridge") << QColor();
    QTest::newRow("punctuation") << QStringLiteral("quickly,") << QColor();
    QTest::newRow("Cyrillic") << QStringLiteral("Ёлка") << QColor();
    QTest::newRow("marked blue") << QStringLiteral("workers") << QColor(0, 0, 255);
    QTest::newRow("wrong red") << QStringLiteral("built") << QColor(192, 0, 0);
    QTest::newRow("empty") << QString() << QColor();
}

void TestWordLabel::drawsAsAPlainTextLabel()
{
    // The same pixels as the QLabel the word labels used to be, in the same
    // font, place and colour.
    QFETCH(QString, word);
    QFETCH(QColor, colour);
    QWidget window;
    window.resize(300, 60);
    WordLabel *label = new WordLabel(2, &window);
    QLabel *reference = new QLabel(&window);
    reference->setTextFormat(Qt::PlainText);
    reference->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (QWidget *w : { static_cast<QWidget *>(label), static_cast<QWidget *>(reference) })
        w->setFont(mainTextFont());
    label->setText(word);
    reference->setText(word);
    const QRect geometry(3, 5, qMax(1, label->fontMetrics().horizontalAdvance(word)), 20);
    label->setGeometry(geometry);
    reference->setGeometry(geometry);
    if (colour.isValid()) {
        label->setColour(colour);
        QPalette palette = reference->palette();
        palette.setColor(QPalette::WindowText, colour);
        reference->setPalette(palette);
    }
    QCOMPARE(label->colour(), colour.isValid() ? colour : window.palette().color(QPalette::WindowText));

    reference->hide();
    const QImage ours = window.grab().toImage();
    label->hide();
    reference->show();
    const QImage theirs = window.grab().toImage();
    QCOMPARE(ours, theirs);
    if (!word.isEmpty()) {
        int inColour = 0;
        for (int y = geometry.top(); y <= geometry.bottom(); ++y)
            for (int x = geometry.left(); x <= geometry.right(); ++x)
                inColour += QColor(ours.pixel(x, y)) == label->colour();
        QVERIFY(inColour > 5);
    }
}

void TestWordLabel::colourRepaintsWithoutRelayout()
{
    QWidget window;
    window.resize(300, 60);
    WordLabel *label = new WordLabel(4, &window);
    label->setFont(mainTextFont());
    label->setText(QStringLiteral("bridge"));
    label->setGeometry(10, 10, 60, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    Watch watch;
    label->installEventFilter(&watch);
    window.installEventFilter(&watch);
    for (const QColor &colour : { QColor(0, 0, 255), QColor(0, 64, 0), QColor(0, 0, 0) }) {
        label->setColour(colour);
        QCoreApplication::processEvents();
        QCOMPARE(label->colour(), colour);
    }
    QCOMPARE(watch.layoutRequests, 0);
    QCOMPARE(watch.paletteChanges, 0);
    QVERIFY(!label->testAttribute(Qt::WA_SetPalette));
    QCOMPARE(label->geometry(), QRect(10, 10, 60, 20));
    // The new colour is on the screen.
    label->setColour(QColor(0, 0, 255));
    const QImage image = label->grab().toImage();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += QColor(image.pixel(x, y)) == QColor(0, 0, 255);
    QVERIFY(blue > 5);
}

void TestWordLabel::accessibleAsALabelNamedByItsWord()
{
    QWidget window;
    WordLabel *label = new WordLabel(7, &window);
    label->setText(QStringLiteral("Eiffel"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::StaticText); // "label" to the desktop's tools
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Eiffel"));
    label->setText(QStringLiteral("tower"));
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("tower"));
    QCOMPARE(label->property("index"), QVariant(7));
    QCOMPARE(label->property("text"), QVariant(QStringLiteral("tower")));
    QCOMPARE(label->objectName(), QStringLiteral("text"));
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
}

void TestWordLabel::clicks_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("clicks");
    QTest::newRow("a click") << "click" << 1;
    QTest::newRow("a double click counts once") << "double" << 1;
    QTest::newRow("released outside") << "outside" << 0;
    QTest::newRow("the right button") << "right" << 0;
}

void TestWordLabel::clicks()
{
    QFETCH(QString, gesture);
    QFETCH(int, clicks);
    QWidget window;
    window.resize(200, 80);
    WordLabel *label = new WordLabel(9, &window);
    label->setText(QStringLiteral("word"));
    label->setGeometry(10, 10, 60, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy spy(label, &WordLabel::clicked);
    const QPoint centre = label->geometry().center();
    if (gesture == u"click") {
        QTest::mouseClick(label, Qt::LeftButton);
    } else if (gesture == u"double") {
        // As the window system delivers it: press, release, double click, release.
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    } else if (gesture == u"outside") {
        QTest::mousePress(label, Qt::LeftButton);
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(100, 5));
    } else {
        QTest::mouseClick(label, Qt::RightButton);
    }
    QCOMPARE(spy.count(), clicks);
    for (const QList<QVariant> &arguments : spy)
        QCOMPARE(arguments.at(0).toInt(), 9);
}

QTEST_MAIN(TestWordLabel)
#include "tst_wordlabel.moc"
