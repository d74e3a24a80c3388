// The windows on spoilt lesson files: they show what could be read, lay it
// out, paint and re-flow without crashing or hanging; the password dialogs
// stand any number of wrong entries; and a run leaves every lesson file as
// it was.

#include "robustness/BadFiles.h"

#include "exercises/ui/frm2.h"
#include "exercises/ui/frm3.h"
#include "exercises/ui/frmNastroy.h"
#include "pages/ui/PageView.h"
#include "pages/ui/frmGOODtrans.h"
#include "pages/ui/frmSLOVAR.h"
#include "pages/ui/frmTAB.h"
#include "shell/Application.h"
#include "shell/frmTranslate.h"
#include "teacher/TeacherPasswords.h"
#include "teacher/ui/frmPASS4.h"
#include "teacher/ui/frmPass.h"
#include "widgets/Twips.h"
#include "widgets/WordLabel.h"
#include "widgets/WrapButton.h"

#include "support/Modal.h"
#include "support/ScriptedRandom.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace urok;
using namespace Qt::StringLiterals;
using robustness::BadLesson;
using robustness::Damage;

namespace {

// Closes each visible top-level window except keep; without an argument nothing is spared.
void closeOtherWindows(const QWidget *keep = nullptr)
{
    // The list is a snapshot taken before the first close. Windows set to be deleted on closing go
    // through deleteLater, so the pointers in it remain valid until the flush after the loop.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != keep && top->isVisible())
            top->close();
    }
    // Carries out the pending deletions at once. Without it closed windows would live on until
    // control came back to the event loop, and later searches through the top-level widgets would
    // meet them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Paints the whole window as the screen would.
bool paints(QWidget *window)
{
    // grab() runs the painting code of the window and its children into a pixmap, so text that
    // cannot be painted fails here and not at some later repaint.
    return !window->grab().isNull();
}

// Finds the first visible window of the given type, or null. Hidden ones are passed over, because
// a closed window can exist for a while before it is deleted.
template <typename Window> Window *openWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(top); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// A snapshot of the folder for comparing before and after. The paths are relative and the map is
// sorted, so the key lists of two snapshots can be compared directly.
QMap<QString, QByteArray> filesOf(const QString &dir)
{
    QMap<QString, QByteArray> files;
    // Hidden and system files are included, so that a temporary file left behind by a save would
    // be noticed.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The subscript creates the entry before the read, so a file that cannot be read is still
        // listed by name.
        readWholeFile(path, files[QDir(dir).relativeFilePath(path)]);
    }
    return files;
}

} // namespace

class TestBadWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void mainWindowOnSpoiltText_data();
    void mainWindowOnSpoiltText();
    void unusableTextEndsTheRun_data();
    void unusableTextEndsTheRun();
    void cardWindowsOnSpoiltLists_data();
    void cardWindowsOnSpoiltLists();
    void pageWindowsOnSpoiltPages_data();
    void pageWindowsOnSpoiltPages();
    void manyWrongPasswords_data();
    void manyWrongPasswords();
    void runLeavesTheLessonAsItWas_data();
    void runLeavesTheLessonAsItWas();
};

void TestBadWindows::initTestCase()
{
    installTranslations();
}

// Qt Test calls this after every row, also after one that failed or was skipped, so windows left
// open do not reach the next row.
void TestBadWindows::cleanup()
{
    closeOtherWindows();
}

void TestBadWindows::mainWindowOnSpoiltText_data()
{
    QTest::addColumn<Damage>("damage");
    // The texts that are read: the window shows what was read of them.
    for (const robustness::SpoiltText &text : robustness::spoiltTexts) {
        if (!text.refusal)
            QTest::newRow(text.name) << text.damage;
    }
}

void TestBadWindows::mainWindowOnSpoiltText()
{
    QFETCH(Damage, damage);
    const BadLesson lesson(u"tt.dll"_s, damage);
    QVERIFY(lesson.isValid());
    // The state and context are declared before the window that is built on them. Locals are
    // destroyed in reverse order, so the window goes first.
    auto state = std::make_unique<SharedState>();
    SystemRandomSource random;
    AppContext context(*state, random);
    context.lessonDir = lesson.path();
    frmTranslate window(context);
    window.resize(800, 600);
    const FileResult loaded = window.Form_Load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.reason));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const int wordCount = state->WordCount;
    // There is one label more than there are words, since label 0 is not a word, and at least two
    // labels even for an empty text: 300 words give 301 labels, none gives 2.
    QCOMPARE(int(window.text.size()), qMax(2, wordCount + 1));
    // Labels count from 1 and Words from 0, so label i shows Words[i - 1]. The comparison begins
    // at label 2.
    for (int i = 2; i <= wordCount; ++i) {
        const QString &word = state->Words[size_t(i - 1)];
        // A word that is just "#" is shown as an empty label.
        QCOMPARE(window.text[size_t(i)]->text(), word == u"#" ? QString() : word);
    }
    QVERIFY(paints(&window));

    // Re-flow at other sizes, then scroll both ways: what shows stays in the band.
    for (const QSize size : { QSize(1200, 800), QSize(400, 300), QSize(640, 480) }) {
        // Three sizes, larger and smaller than the first, so the labels have to be laid out in
        // both directions.
        window.resize(size);
        // Lets the resize take effect before the positions are read.
        QCoreApplication::processEvents();
        // The band for visible labels runs from 800 down to 1700 above the bottom. With an outer
        // height of 9000, a label's top must lie between 800 and 7300.
        const float bottom = window.outerHeight() - 1700;
        for (int i = 0; i <= wordCount; ++i) {
            const WordLabelModel::Label &label = window.labelModel().at(i);
            // The widget and the model have to agree on what is visible; a label scrolled out of
            // the band must be hidden, not just moved.
            QCOMPARE(window.text[size_t(i)]->isVisible(), label.visible);
            if (label.visible)
                QVERIFY(label.top >= 800 && label.top <= bottom);
        }
        QVERIFY(paints(&window));
    }
    // The number of presses does not depend on the length of the text, so on a short one they may
    // go past the end. What is checked afterwards is that the window still paints.
    for (int press = 0; press < 3; ++press)
        QTest::mouseClick(window.btnDown, Qt::LeftButton);
    for (int press = 0; press < 3; ++press)
        QTest::mouseClick(window.btnUP, Qt::LeftButton);
    QVERIFY(paints(&window));

    // The other windows open over it as usual.
    QTest::mouseClick(window.btnSlovar, Qt::LeftButton);
    QTest::mouseClick(window.btnVOPenglish, Qt::LeftButton);
    QTest::mouseClick(window.btnTAB, Qt::LeftButton);
    QVERIFY(window.dictionaryWindow() && window.task2Window() && window.tablesWindow());
    // The main window is spared, as the function still owns it and destroys it on return.
    closeOtherWindows(&window);
}

void TestBadWindows::unusableTextEndsTheRun_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("reason");
    for (const robustness::SpoiltText &text : robustness::spoiltTexts) {
        if (text.refusal)
            QTest::newRow(text.name) << text.damage << QString::fromUtf8(text.refusal);
    }
}

void TestBadWindows::unusableTextEndsTheRun()
{
    QFETCH(Damage, damage);
    QFETCH(QString, reason);
    const BadLesson lesson(u"tt.dll"_s, damage);
    QVERIFY(lesson.isValid());
    SKIP_UNLESS_UNREADABLE(lesson, damage);

    CommandLine options;
    options.lessonDir = lesson.path();
    QString boxText;
    // The handler has to be set before the run starts: runLesson shows a modal box and does not
    // return until it is closed, which the handler does after keeping its text.
    whenModal([&](QMessageBox *box) {
        boxText = box->text();
        box->accept();
    });
    QString errorText;
    QTextStream errors(&errorText);
    // An unusable lesson text ends the run with status 1.
    QCOMPARE(runLesson(options, errors), 1);
    // The box must give both the reason and the path of the file; in the error stream the reason
    // is enough.
    QVERIFY2(
        boxText.contains(reason) && boxText.contains(QDir::toNativeSeparators(lesson.filePath())), qPrintable(boxText));
    QVERIFY2(errorText.contains(reason), qPrintable(errorText));
}

void TestBadWindows::cardWindowsOnSpoiltLists_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Damage>("damage");
    for (const QString &file : { u"vop.dll"_s, u"predloj.dll"_s }) {
        for (const Damage damage : robustness::allDamages)
            QTest::addRow("%s, %s", qPrintable(file), robustness::damageName(damage)) << file << damage;
    }
}

// This compares the labels with the lists in the state, that is, the window with what was read.
// Whether the right items were read from a spoilt file is checked by cardLists in
// tst_badinput.cpp.
void TestBadWindows::cardWindowsOnSpoiltLists()
{
    QFETCH(QString, file);
    QFETCH(Damage, damage);
    const BadLesson lesson(file, damage);
    QVERIFY(lesson.isValid());
    SKIP_UNLESS_UNREADABLE(lesson, damage);

    // Items 1 and 2 are drawn: the 1 MB line, where there is one, is item 1.
    auto state = std::make_unique<SharedState>();
    ScriptedRandom random({ 0.0, 0.1 });
    const bool questions = file == u"vop.dll";
    // Held by the common base, so the rest of the test is the same for both windows.
    std::unique_ptr<frmCard> card;
    if (questions)
        card = std::make_unique<frm2>(*state, lesson.path(), random);
    else
        card = std::make_unique<frm3>(*state, lesson.path(), random);
    card->show();
    QVERIFY(QTest::qWaitForWindowExposed(card.get()));
    const CardItems &items = questions ? state->Questions : state->Sentences;
    const QString first = questions ? u"vop1"_s : u"pred1"_s;
    const QString second = questions ? u"vop2"_s : u"pred2"_s;
    // The number is put before the item even where the list could not be read: the items are then
    // empty and the label is just "1) ".
    QCOMPARE(card->findChild<QLabel *>(first)->text(), u"1) "_s + items[0]);
    QCOMPARE(card->findChild<QLabel *>(second)->text(), u"2) "_s + items[1]);
    QVERIFY(paints(card.get()));
}

void TestBadWindows::pageWindowsOnSpoiltPages_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("phrase"); // a line of the page's own text
    QTest::addColumn<Damage>("damage");
    // One page for each kind of window. The phrase must survive any damage that leaves the page
    // readable.
    const struct
    {
        const char *window;
        const char *file;
        const char *phrase;
    } pages[] = {
        { "frmSLOVAR", "slovar1.htm", "Новые слова текста" },
        { "frmGOODtrans", "translate.htm", "Железная леди Парижа" },
        { "frmTAB", "infinitive.htm", "Инфинитив (The Infinitive)" },
    };
    for (const auto &page : pages) {
        for (const Damage damage : robustness::allDamages) {
            QTest::addRow("%s, %s", page.file, robustness::damageName(damage))
                << QString::fromUtf8(page.window) << QString::fromUtf8(page.file) << QString::fromUtf8(page.phrase)
                << damage;
        }
    }
}

void TestBadWindows::pageWindowsOnSpoiltPages()
{
    QFETCH(QString, window);
    QFETCH(QString, file);
    QFETCH(QString, phrase);
    QFETCH(Damage, damage);
    const BadLesson lesson(file, damage);
    QVERIFY(lesson.isValid());
    SKIP_UNLESS_UNREADABLE(lesson, damage);

    std::unique_ptr<QWidget> page;
    if (window == u"frmSLOVAR")
        page = std::make_unique<frmSLOVAR>(lesson.path());
    else if (window == u"frmGOODtrans")
        page = std::make_unique<frmGOODtrans>(lesson.path());
    else
        page = std::make_unique<frmTAB>(lesson.path());
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    auto *view = page->findChild<PageView *>();
    QVERIFY(view);
    const QString shown = view->toPlainText();
    // The damages fall into three groups: the page does not open and the view says so in its
    // place; it is empty and so is the view; or it opens and the phrase must be found.
    switch (damage) {
    // For these three the file name and the statement that it does not open are enough. The cases
    // below also require the reason.
    case Damage::Missing:
    case Damage::Unreadable:
    case Damage::Folder:
        QVERIFY2(shown.contains(u"«%1» не открывается"_s.arg(file)), qPrintable(shown));
        break;
#ifdef Q_OS_UNIX
    case Damage::Fifo:
    case Damage::DeviceLink:
        QVERIFY2(shown.contains(u"«%1» не открывается: не обычный файл"_s.arg(file)), qPrintable(shown));
        break;
#endif
    case Damage::Huge:
        QVERIFY2(shown.contains(u"«%1» не открывается: файл больше 16 МБ"_s.arg(file)), qPrintable(shown));
        break;
    case Damage::Empty:
        QVERIFY2(shown.trimmed().isEmpty(), qPrintable(shown.left(200)));
        break;
    // Covers the damages that change the content but leave a readable page, such as other line
    // ends or surplus text.
    default:
        QVERIFY2(shown.contains(phrase), qPrintable(shown.left(200)));
    }
    // A word longer than the line runs past it, into the horizontal bar's reach.
    // The view lays out what lies below the first screen in steps after the
    // showing, so on a longer page the word at its end is reached a little later.
    if (damage == Damage::MegabyteLine)
        QTRY_VERIFY(view->horizontalScrollBar()->maximum() > view->width());
    QVERIFY(paints(page.get()));
    // Painted once at the top and once at the very end, since the damage may lie below the first
    // screen.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QVERIFY(paints(page.get()));
}

void TestBadWindows::manyWrongPasswords_data()
{
    QTest::addColumn<bool>("task4");
    QTest::newRow("frmPass") << false;
    QTest::newRow("frmPASS4") << true;
}

void TestBadWindows::manyWrongPasswords()
{
    QFETCH(bool, task4);
    const QString password = task4 ? u"otvet"_s : u"perevod"_s;
    const QString hash = hashPassword(password);
    QVERIFY(!hash.isEmpty());
    // Near misses that must be refused: nothing at all, a part, a doubling, a space inside,
    // invisible characters, and overlong text. Spaces around the password are accepted at the end
    // of this test, but a leading tab is not. RefusalText is among them because it stands in the
    // box after a refusal, and pressing the button again would enter it.
    QStringList wrong = { QString(), u"   "_s, password.toUpper() + u"x"_s, password.left(4), password + password,
        u"\t"_s + password, password.left(2) + u' ' + password.mid(2), PasswordDialog::RefusalText, password + QChar(0),
        QChar(0) + password, password + QChar(0x200B),
        // Cyrillic look-alikes of its Latin letters
        QString(password).replace(u'e', QChar(0x0435)).replace(u'o', QChar(0x043E)), QString(1000, u'a'),
        QString(32767, u'z'), u"😀"_s.repeated(100) };
    // Other letter cases are refused, and so is the password that belongs to the other dialog.
    if (task4)
        wrong << u"OTVET"_s << u"Otvet"_s << u"perevod"_s;
    else
        wrong << u"Perevod"_s << u"PEREVOd"_s << u"otvet"_s;
    // The size is read before the new entry is added. There are 18 entries at this point, so
    // "wrong18" to "wrong39" bring the list to 40.
    while (wrong.size() < 40)
        wrong << u"wrong%1"_s.arg(wrong.size());

    auto state = std::make_unique<SharedState>();
    // frmPASS4 is given just the state and the callback, so its hash has to be in the state before
    // the dialog is made; frmPass receives its hash as an argument.
    state->Task4Password = hash;
    bool finished = false;
    std::unique_ptr<PasswordDialog> dialog;
    if (task4)
        dialog = std::make_unique<frmPASS4>(*state, [&finished] { finished = true; });
    else
        dialog = std::make_unique<frmPass>(*state, hash);
    dialog->show();
    auto *box = dialog->findChild<QLineEdit *>(u"txt1"_s);
    auto *ok = dialog->findChild<QPushButton *>(u"Комманда1"_s);
    QVERIFY(box && ok);
    // click() runs the handler before it returns, so the result of each entry can be checked right
    // away. After a refusal the dialog stays open, the box holds RefusalText and none of the flags
    // has changed.
    for (const QString &entry : wrong) {
        box->setText(entry);
        ok->click();
        QVERIFY2(dialog->isVisible(), qPrintable(entry.left(40)));
        QCOMPARE(box->text(), PasswordDialog::RefusalText);
        QVERIFY(!state->TranslationUnlocked && !state->Task4Granted && !state->MarkingLocked && !finished);
    }
    // However many tries went before, the right password still opens.
    box->setText(u" "_s + password + u" "_s);
    ok->click();
    QVERIFY(!dialog->isVisible());
    // Each dialog unlocks its own part: frmPASS4 grants task 4 and frmPass the translation.
    QCOMPARE(task4 ? state->Task4Granted : state->TranslationUnlocked, true);
}

void TestBadWindows::runLeavesTheLessonAsItWas_data()
{
    QTest::addColumn<bool>("writable");
    QTest::newRow("read-only lesson folder") << false;
    QTest::newRow("writable lesson folder") << true;
}

void TestBadWindows::runLeavesTheLessonAsItWas()
{
    // Every window opened, words marked and all five keys saved: in a
    // read-only folder every save fails and is reported; in a writable one
    // only the key files change, each to a whole file.
    QFETCH(bool, writable);
    // Made without a file or a damage, so the lesson is whole.
    const BadLesson lesson;
    QVERIFY(lesson.isValid());
    const QMap<QString, QByteArray> before = filesOf(lesson.path());
    // The execute permission is what lets the owner enter the folder; it is kept in the read-only
    // row too, or the lesson could not be read at all.
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    std::unique_ptr<EnforcedPermissions> enforced;
    if (!writable) {
        QVERIFY(QFile::setPermissions(lesson.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        enforced = std::make_unique<EnforcedPermissions>();
        // If a file can be created in spite of the permissions, the saves would succeed and the
        // row would prove nothing. The folder is made writable again before the row is skipped.
        if (EnforcedPermissions::canCreateIn(lesson.path())) {
            enforced.reset();
            QFile::setPermissions(lesson.path(), open);
            QSKIP("this machine lets the test write into a read-only folder");
        }
    }

    // Counted outside the block below, which destroys the main window before the folder is looked
    // at again.
    int failures = 0;
    {
        auto state = std::make_unique<SharedState>();
        SystemRandomSource random;
        AppContext context(*state, random);
        context.lessonDir = lesson.path();
        context.authorMode = true;
        context.passwords = PasswordSettings::forLesson(lesson.path(), lesson.path() + u"/none.ini"_s);
        frmTranslate window(context);
        QVERIFY(window.Form_Load().ok());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (WrapButton *button :
            { window.btnSlovar, window.btnVOPenglish, window.btnTRANSengl, window.btnTAB, window.btn4 })
            QTest::mouseClick(button, Qt::LeftButton);
        // Labels 2 to 11, ten words, so the keys are saved with marks set.
        for (int i = 2; i < 12; ++i)
            QTest::mouseClick(window.text[size_t(i)], Qt::LeftButton);
        for (int category = 1; category <= 5; ++category) {
            QTest::mouseClick(window.Комманда1, Qt::LeftButton);
            auto *picker = openWindow<frmNastroy>();
            QVERIFY(picker);
            // Set before the click, because a message box holds up the click until it is closed.
            // One box for each failed save makes the count.
            whenModal([&failures](QMessageBox *box) {
                ++failures;
                box->accept();
            });
            QTest::mouseClick(picker->findChild<QPushButton *>(u"Комманда%1"_s.arg(category)), Qt::LeftButton);
            // The picker deletes itself on closing; the flush completes that, so the next line can
            // show it has gone and the next round finds a new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!openWindow<frmNastroy>());
        }
        closeOtherWindows(&window);
    }
    // The folder is made accessible again before it is read and before the lesson is cleared away.
    enforced.reset();
    QFile::setPermissions(lesson.path(), open);

    const QMap<QString, QByteArray> after = filesOf(lesson.path());
    QCOMPARE(after.keys(), before.keys()); // nothing left behind, nothing gone
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const bool key = it.key().startsWith(u"flag");
        // In the read-only row every file must be byte for byte as before. In the writable one
        // this holds for all but the flag files.
        if (!writable || !key) {
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        } else {
            // Header, then one entry per label 0 to the word count.
            QCOMPARE(after.value(it.key()).count("\r\n"), qsizetype(before.value(u"tt.dll"_s).count("\r\n") + 2));
        }
    }
    // Five categories, so five reported failures where nothing can be saved, and none where
    // everything can.
    QCOMPARE(failures, writable ? 0 : 5);
}

// Widgets need a QApplication, which this macro creates, unlike the guiless one used for the
// readers.
QTEST_MAIN(TestBadWindows)
#include "tst_badwindows.moc"
