/*
 * Drives the small window with five category buttons in which an author saves the marked words as
 * an answer key. A click writes the marks from SharedState to the "flagN.dll" of that button,
 * updates the key held in the state and closes the window. The tests click the real buttons and
 * then compare the file, the state and the window. The closed window is deleted by a posted event,
 * so they call flushDeletes() before asking whether it is gone, and don't use its pointer
 * afterwards.
 */
#include "exercises/GrammarHunt.h"
#include "exercises/ui/frmNastroy.h"
#include "io/TextCodec.h"
#include "shell/OpenOnce.h"
#include "state/SharedState.h"
#include "state/Twips.h"

#include "EnforcedPermissions.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {
// A file that cannot be opened gives the same empty result as an empty file, and the comparisons
// that follow then fail.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines of a file that ends every line with CR LF; fails on anything else.
QList<QByteArray> crlfLines(const QByteArray &bytes)
{
    // Splitting at LF leaves an empty last piece when the text ends with LF: "a\r\nb\r\n" gives
    // "a\r", "b\r" and "". That piece is taken off, and each of the others must still end with its
    // CR.
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || !lines.takeLast().isEmpty())
        return {};
    for (QByteArray &line : lines) {
        if (!line.endsWith('\r'))
            return {};
        line.chop(1);
    }
    return lines;
}

// Deleting on close is only posted as an event. Sending those events here destroys the window now,
// without waiting for an event loop to do it.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestAuthoring : public QObject
{
    Q_OBJECT

private slots:
    void design();
    void savesPressedCategory_data();
    void savesPressedCategory();
    void savedKeyIsEvaluatedAsAllCorrect();
    void closingByFrameSavesNothing();
    void writeFailureIsReportedAndKeepsOldFile();
};

void TestAuthoring::design()
{
    auto state = std::make_unique<SharedState>();
    QTemporaryDir dir;
    frmNastroy picker(*state, dir.path());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));

    QCOMPARE(picker.objectName(), u"frmNastroy"_s);
    QCOMPARE(picker.windowTitle(), u"Форма1"_s);
    QCOMPARE(picker.size(), twipsSize(7320, 1335));
    QCOMPARE(picker.windowType(), Qt::Window);
    QVERIFY(!(picker.windowFlags() & Qt::WindowStaysOnTopHint));
    // Different minimum and maximum sizes mean that the window can be resized.
    QVERIFY(picker.minimumSize() != picker.maximumSize());
    QVERIFY(!picker.isModal() && !picker.parent());

    auto *label = picker.findChild<QLabel *>(u"Метка1"_s);
    QVERIFY(label);
    QCOMPARE(label->text(), u"что было выделено синим цветом?"_s);
    QCOMPARE(label->geometry(), twipsRect(840, 240, 5295, 375));
    QCOMPARE(label->font().families().value(0), u"MS Sans Serif"_s);
    QCOMPARE(label->font().pointSizeF(), 13.5);
    QVERIFY(label->font().bold());

    struct Expected
    {
        const char16_t *name;
        const char16_t *caption;
        QRect rect;
    };
    // Button N belongs to category N; the rows of savesPressedCategory rely on the same order.
    // Positions are given in twips and converted by the same helper as for the label.
    const Expected buttons[] = {
        { u"Комманда1", u"инфинитив", twipsRect(120, 840, 1335, 375) },
        { u"Комманда2", u"герундий", twipsRect(1560, 840, 1335, 375) },
        { u"Комманда3", u"причастие", twipsRect(3000, 840, 1215, 375) },
        { u"Комманда4", u"действю. залог", twipsRect(4320, 840, 1455, 375) },
        { u"Комманда5", u"страдат. залог", twipsRect(5880, 840, 1335, 375) },
    };
    for (const Expected &e : buttons) {
        // The search goes by object name, so renaming a button breaks this test and the clicks in
        // the others.
        auto *button = picker.findChild<QPushButton *>(QString::fromUtf16(e.name));
        QVERIFY2(button, qPrintable(QString::fromUtf16(e.name)));
        QCOMPARE(button->text(), QString::fromUtf16(e.caption));
        QCOMPARE(button->geometry(), e.rect);
        // Unlike the label, the buttons have no font of their own and must show the application's
        // font for buttons.
        QCOMPARE(button->font(), QApplication::font(button));
    }
}

// The button decides the file number and the drawn name decides the header. Most rows let the two
// differ, so a mix-up of them would be noticed.
void TestAuthoring::savesPressedCategory_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("drawnName");
    QTest::addColumn<int>("wordCount");

    QTest::newRow("герундий, drawn gerund") << u"Комманда2"_s << 2 << huntCategoryName(2) << 12;
    QTest::newRow("страдат. залог, drawn infinitive") << u"Комманда5"_s << 5 << huntCategoryName(1) << 3;
    QTest::newRow("инфинитив before the hunt started") << u"Комманда1"_s << 1 << QString() << 7;
    QTest::newRow("причастие, no words") << u"Комманда3"_s << 3 << huntCategoryName(4) << 0;
    QTest::newRow("действю. залог, a thousand words") << u"Комманда4"_s << 4 << huntCategoryName(5) << 1000;
}

void TestAuthoring::savesPressedCategory()
{
    QFETCH(QString, button);
    QFETCH(int, category);
    QFETCH(QString, drawnName);
    QFETCH(int, wordCount);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto state = std::make_unique<SharedState>();
    state->WordCount = qint16(wordCount);
    state->HuntCategoryName = drawnName;
    // Marks every third label. With 7 words these are labels 0, 3 and 6, so the lines after the
    // header read 1, 0, 0, 1, 0, 0, 1, 0.
    for (int k = 0; k <= wordCount + 1; k += 3)
        state->Marked[size_t(k)] = true;

    OpenOnce<frmNastroy> picker([&] { return new frmNastroy(*state, dir.path()); });
    frmNastroy *window = picker.open();
    // Opening again while the window exists must return the same window and not a second one.
    QCOMPARE(picker.open(), window);
    QTest::mouseClick(window->findChild<QPushButton *>(button), Qt::LeftButton);
    // The click has closed the window, but its deletion is still waiting, so the pointer may be
    // read until flushDeletes() runs.
    QCOMPARE(window->SaveCategory, QString::number(category));
    flushDeletes();
    QVERIFY(!picker.isOpen());

    const QString path = QDir(dir.path()).filePath(u"flag%1.dll"_s.arg(category));
    const QList<QByteArray> lines = crlfLines(fileBytes(path));
    // One header line and the labels 0 to wordCount, both ends included, make wordCount + 2 lines.
    QCOMPARE(lines.size(), wordCount + 2);
    QCOMPARE(lines.front(), encodeCp1251(drawnName));
    for (int k = 0; k <= wordCount; ++k)
        QCOMPARE(lines[k + 1], state->Marked[size_t(k)] ? QByteArray("1") : QByteArray("0"));
    // No temporary or second category file may be left beside the saved one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestAuthoring::savedKeyIsEvaluatedAsAllCorrect()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto state = std::make_unique<SharedState>();
    state->WordCount = 9;
    // Labels 2 and 5 are not marked below, so the save has to replace these old values with "0".
    // Otherwise the evaluation would compare the marks with an outdated key.
    state->AnswerKey[2] = state->AnswerKey[5] = u"1"_s; // from an earlier read
    for (int k : { 0, 3, 4, 8 })
        state->Marked[size_t(k)] = true;

    auto *picker = new frmNastroy(*state, dir.path());
    // Without OpenOnce the test has to ask for deletion itself, or the window would stay allocated
    // after closing.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->show();
    QTest::mouseClick(picker->findChild<QPushButton *>(u"Комманда2"_s), Qt::LeftButton);
    flushDeletes();

    state->Task4Granted = true;
    const std::optional<HuntEvaluation> evaluation = evaluateGrammarHunt(*state);
    QVERIFY(evaluation);
    // Four labels are marked, label 0 among them, but the expected count is 3, which is the number
    // of marks on labels 3, 4 and 8.
    QCOMPARE(int(state->CorrectCount), 3);
    QCOMPARE(evaluation->colours.size(), size_t(3));
    for (const LabelColour &c : evaluation->colours)
        QCOMPARE(c.colour, HuntColours::Correct);
}

void TestAuthoring::closingByFrameSavesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto state = std::make_unique<SharedState>();
    state->WordCount = 2;
    state->Marked[1] = true;
    OpenOnce<frmNastroy> picker([&] { return new frmNastroy(*state, dir.path()); });
    // Closes the window without pressing a button, as its frame would. Neither a file nor a key
    // entry may result, although label 1 is marked.
    QVERIFY(picker.open()->close());
    flushDeletes();
    QVERIFY(!picker.isOpen());
    QVERIFY(QDir(dir.path()).isEmpty());
    QVERIFY(state->AnswerKey[1].isEmpty());
}

void TestAuthoring::writeFailureIsReportedAndKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir(dir.path()).filePath(u"flag2.dll"_s);
    const QByteArray old("\r\n0\r\n1\r\n");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    auto state = std::make_unique<SharedState>();
    state->WordCount = 4;
    state->Marked[3] = true;
    // Chosen so that a key update would show: label 1 is not marked, so a save would turn this
    // into "0", and label 3 would become "1".
    state->AnswerKey[1] = u"1"_s;

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    OpenOnce<frmNastroy> picker([&] { return new frmNastroy(*state, dir.path()); });
    frmNastroy *window = picker.open();
    {
        EnforcedPermissions enforced;
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (EnforcedPermissions::canCreateIn(dir.path())) {
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this machine lets the test write into a read-only folder");
        }
        // The message box runs its own event loop, so the click below does not return until the
        // box is closed. The timer is therefore set up first; it fires inside that loop, copies
        // what the box shows and presses Ok.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            icon = box->icon();
            text = box->text();
            QVERIFY(window->isVisible()); // the picker closes only after the message
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(window->findChild<QPushButton *>(u"Комманда2"_s), Qt::LeftButton);
    }
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    flushDeletes();

    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY2(text.contains(path), qPrintable(text));
    // The second condition rejects a message whose reason was left blank, which would end in
    // "Причина: .".
    QVERIFY2(text.contains(u"Причина: "_s) && !text.endsWith(u"Причина: ."_s), qPrintable(text));
    // The window closes after a failed save too, so the author has to open it again for another
    // try.
    QVERIFY(!picker.isOpen());
    QCOMPARE(fileBytes(path), old);
    // The key in memory must keep matching the old file, and the marks must survive so that they
    // can be saved later.
    QCOMPARE(state->AnswerKey[1], u"1"_s);
    QVERIFY(state->AnswerKey[3].isEmpty());
    QVERIFY(state->Marked[3]);
}

// Real windows are shown and clicked, so a full QApplication is needed here.
QTEST_MAIN(TestAuthoring)
#include "tst_authoring.moc"
