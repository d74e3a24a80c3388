#include "widgets/Fonts.h"
#include "widgets/WordLabel.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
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

// A window that paints its word labels itself, as the main window does, and
// keeps what it was asked to paint.
struct Sheet : QWidget
{
    std::vector<WordLabel *> labels;
    WordLabel::Widths widths = WordLabel::Widths::Any;
    // Stripes drawn beneath the words, handed to the labels' pass to paint
    // again where they ask.
    bool stripes = false;
    bool beneath = false;
    QRegion painted;
    void paintEvent(QPaintEvent *event) override
    {
        painted += event->region();
        QPainter painter(this);
        if (stripes)
            paintStripes(painter, rect());
        WordLabel::Beneath under;
        if (beneath) {
            under = [this](QPainter &over, const QRegion &area) {
                for (const QRect &rect : area) {
                    over.fillRect(rect, palette().brush(backgroundRole()));
                    paintStripes(over, rect);
                }
            };
        }
        WordLabel::paintLabels(painter, labels, event->rect(), widths, under);
    }
    // Every third row of pixels, in colours that change along it.
    static void paintStripes(QPainter &painter, const QRect &area)
    {
        for (int y = area.top() + (3 - area.top() % 3) % 3; y <= area.bottom(); y += 3) {
            for (int x = area.left(); x <= area.right(); ++x)
                painter.fillRect(x, y, 1, 1, QColor::fromHsv(x * 7 % 360, 200, 230));
        }
    }
};

// Counts the paint events a widget receives.
struct PaintCount : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Three labels with every kind of look, on `sheet`, painted by it or not.
// A title alone on its line, then a line of words a gap apart. With `cut`,
// "foundations" is narrower than its word, whose ink it must then clip; even
// as wide as its word, its last letter's ink reaches past its advance, as the
// "f" of "of" does.
void addLabels(Sheet &sheet, bool byParent, int cut = 0)
{
    const struct
    {
        const char *word;
        QColor colour;
        WordLabel::Line line;
        bool frame;
        bool cut;
    } looks[] = {
        { "Title", QColor(), WordLabel::Line::None, false, false },
        { "bridge", QColor(), WordLabel::Line::None, false, false },
        { "workers", QColor(0, 0, 255), WordLabel::Line::Under, false, false },
        { "of", QColor(), WordLabel::Line::None, false, false },
        { "foundations", QColor(), WordLabel::Line::None, false, true },
        { "quickly,", QColor(255, 0, 0), WordLabel::Line::DottedUnder, true, false },
    };
    int x = 4;
    int y = 8;
    for (const auto &look : looks) {
        auto *label = new WordLabel(int(sheet.labels.size()), &sheet);
        label->setPaintedByParent(byParent);
        label->setFont(mainTextFont());
        label->setText(QString::fromUtf8(look.word));
        if (look.colour.isValid())
            label->setColour(look.colour);
        label->setLine(look.line);
        label->setFocusFrame(look.frame);
        const int width = label->fontMetrics().horizontalAdvance(label->text()) - (look.cut ? cut : 0);
        label->setGeometry(x, y, width, 20);
        x += width + 6;
        if (sheet.labels.empty()) {
            x = 4;
            y += 28;
        }
        sheet.labels.push_back(label);
    }
    sheet.resize(x + 4, y + 28);
}

} // namespace

class TestWordLabel : public QObject
{
    Q_OBJECT

private slots:
    void drawsAsAPlainTextLabel_data();
    void drawsAsAPlainTextLabel();
    void colourRepaintsWithoutRelayout();
    void accessibleAsALabelNamedByItsWord();
    void noInterfaceForShowingOrHiding_data();
    void noInterfaceForShowingOrHiding();
    void clicks_data();
    void clicks();
    void paintedByItsParentLooksTheSame_data();
    void paintedByItsParentLooksTheSame();
    void paintedByItsParentRepaintsWhereItChanges_data();
    void paintedByItsParentRepaintsWhereItChanges();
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

// Qt numbers the accessibility interfaces it keeps one after another, so
// the number a new interface gets tells how many were made before it.
QAccessible::Id nextInterfaceId()
{
    QWidget probe;
    return QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&probe));
}

void TestWordLabel::noInterfaceForShowingOrHiding_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("shown with its window") << "window";
    QTest::newRow("shown after its window") << "after";
    QTest::newRow("hidden") << "hide";
    QTest::newRow("hidden with its window") << "close";
    QTest::newRow("minimised and restored") << "minimise";
}

// Qt tells accessibility of every widget it shows or hides and makes the
// widget's interface to do so, whether or not a tool listens. While none
// does, a word gets its interface only when asked, and then as it would.
void TestWordLabel::noInterfaceForShowingOrHiding()
{
    QFETCH(QString, gesture);
    if (QAccessible::isActive())
        QSKIP("a tool listens, so every word shown gets its interface at once");
    QWidget window;
    window.resize(300, 100);
    QVERIFY(QAccessible::queryAccessibleInterface(&window)); // the window's own is made beforehand
    std::vector<WordLabel *> labels;
    for (int i = 0; i < 3; ++i) {
        labels.push_back(new WordLabel(i, &window));
        labels.back()->setText(QStringLiteral("word%1").arg(i));
        labels.back()->setGeometry(10 + 60 * i, 10, 50, 20);
        labels.back()->setPaintedByParent(i == 2);
    }
    const QAccessible::Id before = nextInterfaceId();
    if (gesture == QLatin1String("after")) {
        for (WordLabel *label : labels)
            label->hide();
        window.show();
        for (WordLabel *label : labels)
            label->show();
    } else {
        window.show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (gesture == QLatin1String("hide")) {
        for (WordLabel *label : labels)
            label->hide();
    } else if (gesture == QLatin1String("close")) {
        window.hide();
    } else if (gesture == QLatin1String("minimise")) {
        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());
        window.showNormal();
        QTRY_VERIFY(!window.isMinimized());
    }
    QCoreApplication::processEvents();
    QCOMPARE(nextInterfaceId() - before - 1, 0u);
    for (WordLabel *label : labels) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::StaticText);
        QCOMPARE(accessible->text(QAccessible::Name), label->text());
        QCOMPARE(QAccessible::queryAccessibleInterface(label), accessible); // kept
        QCOMPARE(accessible->state().invisible, !label->isVisible());
    }
    QCOMPARE(nextInterfaceId() - before - 1, 3u + 1u);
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
    // The window of the collection hears each click, as the signal tells it.
    struct Collection final : QWidget, WordClicks
    {
        QList<int> heard;
        void wordClicked(int index) override { heard << index; }
    } window;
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
    QCOMPARE(window.heard, QList<int>(clicks, 9));
}

void TestWordLabel::paintedByItsParentLooksTheSame_data()
{
    QTest::addColumn<WordLabel::Widths>("widths");
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("beneath"); // the line's band as its clip, the gaps painted again
    QTest::newRow("as wide as their words, one clip a line") << WordLabel::Widths::OfCaptions << 0 << false;
    QTest::newRow("as wide as their words, the gaps painted again from beneath")
        << WordLabel::Widths::OfCaptions << 0 << true;
    QTest::newRow("any width") << WordLabel::Widths::Any << 0 << false;
    QTest::newRow("one narrower than its word by more than the gap") << WordLabel::Widths::Any << 9 << false;
}

void TestWordLabel::paintedByItsParentLooksTheSame()
{
    // Each word clipped to its rectangle, as a label painting itself is,
    // over what its window drew beneath it.
    QFETCH(WordLabel::Widths, widths);
    QFETCH(int, cut);
    QFETCH(bool, beneath);
    Sheet byParent;
    byParent.widths = widths;
    byParent.stripes = true;
    byParent.beneath = beneath;
    addLabels(byParent, true, cut);
    Sheet byThemselves;
    byThemselves.stripes = true;
    addLabels(byThemselves, false, cut);
    QVERIFY(byParent.labels.front()->isPaintedByParent());
    QVERIFY(!byThemselves.labels.front()->isPaintedByParent());
    QCOMPARE(byParent.grab().toImage(), byThemselves.grab().toImage());
    // A label alone, as tools grab it, still paints itself.
    QCOMPARE(byParent.labels.back()->grab().toImage(), byThemselves.labels.back()->grab().toImage());
}

void TestWordLabel::paintedByItsParentRepaintsWhereItChanges_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change : { "colour", "text", "line", "focus frame", "font", "moved", "shown" })
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestWordLabel::paintedByItsParentRepaintsWhereItChanges()
{
    // The label takes no paint event of its own, so whatever changes its look
    // or its place must have the parent paint that place again.
    QFETCH(QString, change);
    Sheet sheet;
    addLabels(sheet, true);
    sheet.resize(sheet.width() + 80, sheet.height() + 24);
    WordLabel *label = sheet.labels[1];
    PaintCount own;
    label->installEventFilter(&own);
    if (change == u"shown")
        label->hide();
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QTRY_VERIFY(!sheet.painted.isEmpty());
    QCoreApplication::processEvents();
    sheet.painted = QRegion();

    QRect expected = label->geometry();
    if (change == u"colour") {
        label->setColour(QColor(0, 128, 0));
    } else if (change == u"text") {
        label->setText(QStringLiteral("built"));
    } else if (change == u"line") {
        label->setLine(WordLabel::Line::Through);
    } else if (change == u"focus frame") {
        label->setFocusFrame(true);
    } else if (change == u"font") {
        QFont bigger = label->font();
        bigger.setPointSizeF(bigger.pointSizeF() + 2);
        label->setFont(bigger);
    } else if (change == u"moved") {
        label->setGeometry(label->geometry().translated(40, 20));
        expected = label->geometry();
    } else {
        label->show();
    }
    QTRY_VERIFY2(sheet.painted.contains(expected), qPrintable(change));
    QCOMPARE(own.paints, 0);
}

QTEST_MAIN(TestWordLabel)
#include "tst_wordlabel.moc"
