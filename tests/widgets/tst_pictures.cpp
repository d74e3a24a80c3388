#include "widgets/Pictures.h"

#include <QBitmap>
#include <QtTest>

#include <functional>
#include <vector>

using namespace urok;

namespace {

enum class Px { Clear, Black, White, Grey, Other };

Px classify(QRgb p)
{
    if (qAlpha(p) == 0)
        return Px::Clear;
    if (qAlpha(p) != 255)
        return Px::Other;
    switch (p & 0xFFFFFF) {
    case 0x000000:
        return Px::Black;
    case 0xFFFFFF:
        return Px::White;
    case 0xC0C0C0:
        return Px::Grey;
    default:
        return Px::Other;
    }
}

Px at(const QImage &image, int x, int y)
{
    return classify(image.pixel(x, y));
}

// First and last column of a row whose pixels satisfy pred, and how many do;
// first = -1 when none.
struct Span
{
    int first = -1;
    int last = -1;
    int count = 0;
    bool contiguous() const { return count == 0 || last - first + 1 == count; }
    int width() const { return count == 0 ? 0 : last - first + 1; }
};

Span rowSpan(const QImage &image, int y, const std::function<bool(Px)> &pred)
{
    Span s;
    for (int x = 0; x < image.width(); ++x) {
        if (!pred(at(image, x, y)))
            continue;
        if (s.first < 0)
            s.first = x;
        s.last = x;
        ++s.count;
    }
    return s;
}

bool opaque(Px p)
{
    return p != Px::Clear;
}

bool black(Px p)
{
    return p == Px::Black;
}

} // namespace

class tst_Pictures final : public QObject
{
    Q_OBJECT

private slots:
    void sizesAndColours_data();
    void sizesAndColours();
    void cursorIsTheHandWithHotSpotAtTip();
    void handIsOneOutlinedShapePointingUpLeft();
    void downIsRhombusWithArrowhead();
    void upIsExactMirrorOfDown();
};

void tst_Pictures::sizesAndColours_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QList<int>>("allowed");

    const QList<int> hand { int(Px::Clear), int(Px::Black), int(Px::White) };
    const QList<int> arrow { int(Px::Clear), int(Px::Black), int(Px::Grey) };
    QTest::newRow("hand") << pointingHandImage() << hand;
    QTest::newRow("cursor pixmap") << pointingHandCursor().pixmap().toImage() << hand;
    QTest::newRow("down") << scrollDownImage() << arrow;
    QTest::newRow("up") << scrollUpImage() << arrow;
}

void tst_Pictures::sizesAndColours()
{
    QFETCH(QImage, image);
    QFETCH(QList<int>, allowed);

    QCOMPARE(image.size(), QSize(32, 32));
    QList<int> seen;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int p = int(at(image, x, y));
            if (!allowed.contains(p))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(image.pixel(x, y), 8, 16)));
            if (!seen.contains(p))
                seen << p;
        }
    }
    // Every allowed colour is used, transparency included.
    QCOMPARE(seen.size(), allowed.size());
}

void tst_Pictures::cursorIsTheHandWithHotSpotAtTip()
{
    const QCursor cursor = pointingHandCursor();
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), QPoint(0, 0));
    // Platforms draw a cursor that carries a pixmap from that pixmap, whose
    // clear pixels stay clear; a bitmap/mask pair alone could invert.
    QVERIFY(!cursor.pixmap().isNull());
    const QImage hand = pointingHandImage();
    QCOMPARE(cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32), hand);
    QCOMPARE(at(hand, 0, 0), Px::Black);

    // The mask Qt derives for platforms without alpha cursors covers exactly the hand.
    const QImage mask = cursor.mask().toImage();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            QCOMPARE(mask.pixel(x, y) == QColor(Qt::color1).rgb(), opaque(at(hand, x, y)));
}

void tst_Pictures::handIsOneOutlinedShapePointingUpLeft()
{
    const QImage hand = pointingHandImage();
    auto inside = [](int x, int y) { return x >= 0 && y >= 0 && x < 32 && y < 32; };

    // White never touches the transparent ground: the outline is closed.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (at(hand, x, y) != Px::White)
                continue;
            const QPoint around[] = { { x - 1, y }, { x + 1, y }, { x, y - 1 }, { x, y + 1 } };
            for (const QPoint &n : around)
                QVERIFY2(inside(n.x(), n.y()) && opaque(at(hand, n.x(), n.y())),
                    qPrintable(QStringLiteral("white (%1, %2) is open").arg(x).arg(y)));
        }
    }

    // Every opaque pixel belongs to the one shape that holds the tip.
    std::vector<bool> reached(32 * 32, false);
    std::vector<QPoint> todo { { 0, 0 } };
    reached[0] = true;
    int reachedCount = 0;
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        ++reachedCount;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = p.x() + dx, y = p.y() + dy;
                if (inside(x, y) && !reached[y * 32 + x] && opaque(at(hand, x, y))) {
                    reached[y * 32 + x] = true;
                    todo.push_back({ x, y });
                }
            }
        }
    }
    int opaqueCount = 0;
    for (int y = 0; y < 32; ++y)
        opaqueCount += rowSpan(hand, y, opaque).count;
    QCOMPARE(reachedCount, opaqueCount);

    // The finger runs down the diagonal from the tip, white inside, with clear
    // ground on both sides of it, so the tip is a finger and not a corner block.
    for (int k = 1; k <= 10; ++k)
        QCOMPARE(at(hand, k, k), Px::White);
    QCOMPARE(at(hand, 8, 0), Px::Clear);
    QCOMPARE(at(hand, 0, 8), Px::Clear);
}

void tst_Pictures::downIsRhombusWithArrowhead()
{
    const QImage down = scrollDownImage();

    // Rhombus: rows 1..29, one centred run per row, growing to 31 at row 14
    // and shrinking after it.
    for (int y : { 0, 30, 31 })
        QCOMPARE(rowSpan(down, y, opaque).count, 0);
    int previous = 0;
    for (int y = 1; y <= 29; ++y) {
        const Span s = rowSpan(down, y, opaque);
        QVERIFY2(s.count > 0 && s.contiguous(), qPrintable(QString::number(y)));
        QCOMPARE(s.first + s.last, 30);
        if (y <= 14)
            QVERIFY(s.width() > previous);
        else
            QVERIFY(s.width() < previous);
        previous = s.width();
    }
    QCOMPARE(rowSpan(down, 14, opaque).width(), 31);

    // Arrowhead: all black across row 14, narrowing row by row to one pixel
    // at row 21, nothing black below.
    QCOMPARE(rowSpan(down, 14, black).count, 31);
    previous = 32;
    for (int y = 14; y <= 21; ++y) {
        const Span s = rowSpan(down, y, black);
        QVERIFY(s.contiguous());
        QCOMPARE(s.first + s.last, 30);
        QVERIFY(s.count < previous);
        previous = s.count;
    }
    QCOMPARE(previous, 1);
    for (int y = 22; y < 32; ++y)
        QCOMPARE(rowSpan(down, y, black).count, 0);

    // Checkerboard band of 13 on the two rows right above the arrowhead,
    // nothing black higher up.
    for (int y = 0; y < 12; ++y)
        QCOMPARE(rowSpan(down, y, black).count, 0);
    const Span upper = rowSpan(down, 12, black);
    const Span lower = rowSpan(down, 13, black);
    const int first = qMin(upper.first, lower.first);
    const int last = qMax(upper.last, lower.last);
    QCOMPARE(last - first + 1, 13);
    for (int x = first; x <= last; ++x) {
        for (int y : { 12, 13 }) {
            QVERIFY(opaque(at(down, x, y)));
            QVERIFY(black(at(down, x, y)) != black(at(down, x, 25 - y)));
            if (x < last)
                QVERIFY(black(at(down, x, y)) != black(at(down, x + 1, y)));
        }
    }
}

void tst_Pictures::upIsExactMirrorOfDown()
{
    const QImage down = scrollDownImage();
    const QImage up = scrollUpImage();
    QCOMPARE(up.size(), down.size());
    QVERIFY(up != down);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            QCOMPARE(up.pixel(x, y), down.pixel(x, 31 - y));
}

QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"
