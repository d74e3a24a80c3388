#include "widgets/AboveAll.h"

#include <QDialog>
#include <QLabel>
#include <QWindow>
#include <QtTest>

using namespace urok;

class TestAboveAll : public QObject
{
    Q_OBJECT

private slots:
    void leavesTheParentsChildrenWithoutWindowsOfTheirOwn();
};

void TestAboveAll::leavesTheParentsChildrenWithoutWindowsOfTheirOwn()
{
    // A dialog made answerable over a window full of words: the dialog gets
    // its platform window, transient for no other, while the words stay
    // painted by their window. A word with a window of its own would have to
    // paint itself, which a word painted by its window never does.
    QWidget main;
    main.resize(300, 200);
    QList<QLabel *> words;
    for (int i = 0; i < 3; ++i)
        words.append(new QLabel(QStringLiteral("word"), &main));
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QDialog dialog(&main);
    makeAnswerable(&dialog);
    QVERIFY(dialog.windowHandle());
    QCOMPARE(dialog.windowHandle()->transientParent(), nullptr);
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    auto *later = new QLabel(QStringLiteral("later"), &main);
    later->show();
    words.append(later);
    for (QLabel *word : words) {
        QVERIFY(!word->testAttribute(Qt::WA_NativeWindow));
        QVERIFY(!word->internalWinId());
    }
}

QTEST_MAIN(TestAboveAll)
#include "tst_aboveall.moc"
