/*
 * Checks the two card windows frm2 and frm3, which show two numbered items drawn from a lesson
 * file. makeCard returns either one as the common base frmCard, so a `task3` column lets one test
 * body serve both. ScriptedRandom supplies fixed draws, which makes the expected items known
 * beforehand. What was drawn is kept in SharedState and not in the window, so a new window on the
 * same state must show the same items, while a fresh state draws again.
 */
#include "exercises/ui/frm2.h"
#include "exercises/ui/frm3.h"
#include "io/TextCodec.h"
#include "shell/OpenOnce.h"
#include "widgets/Twips.h"

#include "support/LessonFixture.h"
#include "support/ScriptedRandom.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace urok;
using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString &name)
{
    // UROK_FIXTURES is a string literal set by the build, joined to the folder name at compile
    // time.
    return QStringLiteral(UROK_FIXTURES "/cards/") + name;
}

// Makes frm2 or frm3 on the given state, directory and random source.
std::unique_ptr<frmCard> makeCard(bool task3, SharedState &state, const QString &dir, RandomSource &random)
{
    // The caller owns the window and must keep state and random alive for as long as it uses it.
    if (task3)
        return std::make_unique<frm3>(state, dir, random);
    return std::make_unique<frm2>(state, dir, random);
}

// A closed window is deleted by a posted event. Until that is delivered, a QPointer to it is not
// null.
void waitForDeletion()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class CardWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void design_data();
    void design();
    void sameItemsAfterCloseAndReopen_data();
    void sameItemsAfterCloseAndReopen();
    void emptyAndTabbedItems();
    void missingFileWarnsOnceAndShowsBarePrefixes();
};

void CardWindowsTest::design_data()
{
    QTest::addColumn<bool>("task3");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("item1");
    QTest::addColumn<QString>("item2");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<int>("item1Height");
    QTest::addColumn<int>("exitLeft");
    QTest::addColumn<int>("note6Top");

    // The numbers are twips. In both rows note6Top lies below clientHeight, 2780 against 2775 and
    // 2900 against 2790, which puts the note outside the window.
    QTest::newRow("frm2") << false << u"frm2"_s << u"Задание №2"_s << u"vop1"_s << u"vop2"_s
                          << u"Ответьте по английски  на вопросы :"_s << 2775 << 735 << 2760 << 2780;
    QTest::newRow("frm3") << true << u"frm3"_s << u"Задание №3"_s << u"pred1"_s << u"pred2"_s
                          << u"Переведите предложения на английский язык :"_s << 2790 << 855 << 2753 << 2900;
}

void CardWindowsTest::design()
{
    QFETCH(bool, task3);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, item1);
    QFETCH(QString, item2);
    QFETCH(QString, heading);
    QFETCH(int, clientHeight);
    QFETCH(int, item1Height);
    QFETCH(int, exitLeft);
    QFETCH(int, note6Top);

    SharedState state;
    ScriptedRandom random({ 0.0, 0.5 });
    const auto window = makeCard(task3, state, QStringLiteral(UROK_FIXTURES "/cards"), random);

    QCOMPARE(window->objectName(), name);
    QCOMPARE(window->windowTitle(), caption);
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::Tool)); // shown in the taskbar
    // Equal lower and upper limits fix the size.
    QCOMPARE(window->minimumSize(), twipsSize(8040, clientHeight));
    QCOMPARE(window->maximumSize(), twipsSize(8040, clientHeight));

    QCOMPARE(window->Метка1->text(), heading);
    QCOMPARE(window->Метка1->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    QCOMPARE(window->Метка1->geometry(), twipsRect(120, 0, 7815, 375));

    // Found by object name, because the pointer is to the base class and the two windows name
    // their items differently.
    auto *label1 = window->findChild<QLabel *>(item1);
    auto *label2 = window->findChild<QLabel *>(item2);
    QVERIFY(label1 && label2);
    QCOMPARE(label1->geometry(), twipsRect(120, 480, 7815, item1Height));
    QCOMPARE(label2->geometry(), twipsRect(120, 1320, 7815, 855));
    QVERIFY(label1->wordWrap() && label2->wordWrap());
    // Plain text, so that characters such as "<" in a lesson file are shown and not taken for
    // markup.
    QCOMPARE(label1->textFormat(), Qt::PlainText);
    // r = 0 draws item 1; r = 0.5 draws item 6 (out of 10) or item 8 (out of 15).
    const QStringList &fixtureItems = task3
        ? QStringList { u"Поезд пришёл вовремя."_s, u"Мне нравится путешествовать."_s }
        : QStringList { u"What is the title of the text?"_s, u"How long did the journey take?"_s };
    QCOMPARE(label1->text(), u"1) "_s + fixtureItems.at(0));
    QCOMPARE(label2->text(), u"2) "_s + fixtureItems.at(1));

    QCOMPARE(window->Комманда1->text(), u"Выход"_s);
    QCOMPARE(window->Комманда1->geometry(), twipsRect(exitLeft, 2280, 2535, 495));

    QCOMPARE(window->Метка6->text(), u"Нажмите \"выход\" когда закончите выполнять задание"_s);
    QCOMPARE(window->Метка6->y(), twipsToPx(note6Top));
    // The note exists as a label but lies wholly outside the client area.
    QVERIFY(!window->rect().intersects(window->Метка6->geometry()));
    // Never seen, and never read out by a screen reader either.
    window->show();
    // A window not yet shown reports its labels as invisible too. The state is therefore read
    // after showing, and the item label serves as the counter-check.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(QAccessible::queryAccessibleInterface(window->Метка6)->state().invisible);
    QVERIFY(!QAccessible::queryAccessibleInterface(label1)->state().invisible);
}

void CardWindowsTest::sameItemsAfterCloseAndReopen_data()
{
    QTest::addColumn<bool>("task3");
    QTest::newRow("frm2") << false;
    QTest::newRow("frm3") << true;
}

void CardWindowsTest::sameItemsAfterCloseAndReopen()
{
    QFETCH(bool, task3);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = task3 ? u"predloj.dll"_s : u"vop.dll"_s;
    // A copy, as the test overwrites the file further down.
    QVERIFY(QFile::copy(fixture(file), dir.filePath(file)));

    SharedState state;
    ScriptedRandom random({ 0.33, 0.77 });
    // release() gives up the ownership, since a window opened this way is deleted after it closes.
    OpenOnce<frmCard> cards([&] { return makeCard(task3, state, dir.path(), random).release(); });

    // A QPointer turns null when the window is deleted, which a plain pointer could not show.
    QPointer<frmCard> first = cards.open();
    const QString name1 = task3 ? u"pred1"_s : u"vop1"_s;
    const QString name2 = task3 ? u"pred2"_s : u"vop2"_s;
    const QString text1 = first->findChild<QLabel *>(name1)->text();
    const QString text2 = first->findChild<QLabel *>(name2)->text();
    QVERIFY(text1 != text2);
    // The prefix "1) " is three characters long, so more than three means that an item was really
    // read.
    QVERIFY(text1.size() > 3 && text2.size() > 3);

    // A second opening while open brings the same window forward.
    QCOMPARE(cards.open(), first.data());

    // "Выход" closes and discards it.
    QTest::mouseClick(first->Комманда1, Qt::LeftButton);
    waitForDeletion();
    QVERIFY(first.isNull());
    QVERIFY(!cards.isOpen());

    // The file changes on disk; the reopened window is new and shows the same items.
    writeFile(dir.filePath(file),
        "header\r\nchanged 1\r\nchanged 2\r\nchanged 3\r\nchanged 4\r\nchanged 5\r\n"
        "changed 6\r\nchanged 7\r\nchanged 8\r\nchanged 9\r\nchanged 10\r\n");
    // Reading the file again would give a "changed" line or nothing, so the old texts can only
    // come from the state.
    frmCard *second = cards.open();
    QCOMPARE(second->findChild<QLabel *>(name1)->text(), text1);
    QCOMPARE(second->findChild<QLabel *>(name2)->text(), text2);
    // One seeding and two draws for both windows together: the second one neither seeds nor draws.
    QCOMPARE(random.seeds.size(), 1);
    QCOMPARE(random.draws, 2);

    // The close box discards it too.
    QPointer<frmCard> closing = second;
    second->close();
    waitForDeletion();
    QVERIFY(closing.isNull());
}

void CardWindowsTest::emptyAndTabbedItems()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Item 1 "A", item 2 empty, item 3 "B"; item 4 has a tab before its text.
    writeFile(dir.filePath(u"vop.dll"_s), "header\r\nA\r\n\r\nB\r\n  \tTabbed  ");

    SharedState state;
    // The range is ten items even though this file has four: 0.15 * 10 + 1 gives 2 and 0.35 * 10 +
    // 1 gives 4, fractions dropped.
    ScriptedRandom random({ 0.15, 0.35 }); // picks 2 and 4
    frm2 window(state, dir.path(), random);
    // The empty line keeps its number as item 2. Were it skipped, "B" would stand here and the
    // later items would move up by one.
    QCOMPARE(window.vop1->text(), u"1) "_s);
    // Spaces at both ends are cut off, but the tab stays. The last line is read although no line
    // end follows it.
    QCOMPARE(window.vop2->text(), u"2) \tTabbed"_s);

    // A new state, since the first one already holds its picks and would show the same items
    // again.
    SharedState other;
    ScriptedRandom random2({ 0.25, 0.05 }); // picks 3 and 1
    frm2 again(other, dir.path(), random2);
    QCOMPARE(again.vop1->text(), u"1) B"_s);
    QCOMPARE(again.vop2->text(), u"2) A"_s);
}

void CardWindowsTest::missingFileWarnsOnceAndShowsBarePrefixes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SharedState state;
    ScriptedRandom random({ 0.1, 0.9 });

    // The test also fails if this warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"predloj\\.dll"_s));
    {
        frm3 window(state, dir.path(), random);
        QCOMPARE(window.pred1->text(), u"1) "_s);
        QCOMPARE(window.pred2->text(), u"2) "_s);
    }
    // Drawn all the same, so a reopening reads nothing and warns no more.
    QCOMPARE(state.SentencePick1, qint16(2));
    // Sentences are drawn from 15: 0.1 * 15 + 1 gives 2 and 0.9 * 15 + 1 gives 14, fractions
    // dropped.
    QCOMPARE(state.SentencePick2, qint16(14));
    // From here on any warning fails the test, so this must come after the one that is expected.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    frm3 again(state, dir.path(), random);
    QCOMPARE(again.pred1->text(), u"1) "_s);

    // A header-only file is no fault: bare prefixes and no warning.
    writeFile(dir.filePath(u"vop.dll"_s), "Вопросы\r\n");
    // The questions have not been drawn in this state yet, so this window does read its file.
    frm2 questions(state, dir.path(), random);
    QCOMPARE(questions.vop1->text(), u"1) "_s);
    QCOMPARE(questions.vop2->text(), u"2) "_s);
}

QTEST_MAIN(CardWindowsTest)
#include "tst_cards_windows.moc"
