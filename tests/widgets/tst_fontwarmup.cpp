/*
 * Takes FontWarmUp objects through different orders of waiting and destruction, one per data row,
 * then checks that fonts can still be listed and measured. The row's string picks the branch.
 */
#include "widgets/FontWarmUp.h"
#include "widgets/Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QtTest>

#include <memory>

using namespace urok;

class TestFontWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void everyWayOfEndingIsSafe_data();
    void everyWayOfEndingIsSafe();
};

void TestFontWarmUp::everyWayOfEndingIsSafe_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("destroyed unwaited") << "destroyed";
    QTest::newRow("waited, then destroyed") << "waited";
    QTest::newRow("waited twice") << "twice";
    QTest::newRow("two at once") << "two";
    QTest::newRow("waited with none alive") << "none";
}

void TestFontWarmUp::everyWayOfEndingIsSafe()
{
    // However a start goes on (a failed lesson ends the run before any
    // wait), the thread is joined once, and fonts work afterwards.
    QFETCH(QString, ending);
    {
        auto warmUp = std::make_unique<FontWarmUp>();
        std::unique_ptr<FontWarmUp> second;
        // "destroyed" matches no branch, so there the object simply goes at the end of the block.
        if (ending == u"waited") {
            FontWarmUp::waitForCurrent();
        } else if (ending == u"twice") {
            FontWarmUp::waitForCurrent();
            FontWarmUp::waitForCurrent();
        } else if (ending == u"two") {
            second = std::make_unique<FontWarmUp>();
            FontWarmUp::waitForCurrent();
            // The older object goes first while the second still lives; left to the block's end,
            // the second, declared later, would go first.
            warmUp.reset();
        } else if (ending == u"none") {
            warmUp.reset();
            FontWarmUp::waitForCurrent();
        }
    }
    // By now every object is gone, so each row also ends with a wait that has none alive.
    FontWarmUp::waitForCurrent();
    QVERIFY(!QFontDatabase::families().isEmpty());
    QVERIFY(QFontMetrics(mainTextFont()).horizontalAdvance(QStringLiteral("bridge")) > 0);
}

QTEST_MAIN(TestFontWarmUp)
#include "tst_fontwarmup.moc"
