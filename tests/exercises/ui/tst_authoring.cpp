/*
 * Drives frmNastroy, a window whose five buttons save the marked words as the key file flag1.dll
 * to flag5.dll, through its look, its saves and its failures. The saving tests mark labels in a
 * SharedState, open the window on a temporary folder and click a button, then read back the file,
 * the message shown and the state. A save closes the window, but a posted event deletes it, so
 * flushDeletes must run before a test asks whether it is gone. The notice of a good save stays
 * open after that, and cleanup closes it.
 */
#include "exercises/GrammarHunt.h"
#include "exercises/ui/frmNastroy.h"
#include "io/TextCodec.h"
#include "shell/OpenOnce.h"
#include "state/SharedState.h"
#include "widgets/Twips.h"

#include "support/EnforcedPermissions.h"
#include "support/FileLimits.h"
#include "support/Files.h"
#include "support/Modal.h"
#include "support/SpecialFiles.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QDirIterator>
#include <QFileInfo>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {
// Lines of a file that ends every line with CR LF; fails on anything else.
QList<QByteArray> crlfLines(const QByteArray &bytes)
{
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty piece. That last piece proves that the
    // file ended with a line feed; if it holds anything, the last line was cut off and the result
    // is empty.
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || !lines.takeLast().isEmpty())
        return {};
    for (QByteArray &line : lines) {
        // One line with a bare LF empties the whole result, so the caller's check of the line
        // count fails.
        if (!line.endsWith('\r'))
            return {};
        line.chop(1);
    }
    return lines;
}

// A test function runs outside the event loop, so deletions that were put off stay queued. The
// null receiver delivers them for all objects at once.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The notices that a key was saved, open now.
QList<QMessageBox *> savedNotices()
{
    QList<QMessageBox *> notices;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(top);
        // The name tells the notice from the warning box of a failed save, and the visibility
        // check leaves out a notice already closed but not yet deleted.
        if (box && box->objectName() == u"keySavedNotice" && box->isVisible())
            notices << box;
    }
    return notices;
}

// Every entry under `dir` as it stands, links not followed: its name, what
// it is, where a link points and the bytes of a regular file.
QStringList folderState(const QString &dir)
{
    QStringList entries;
    // Without QDir::System the listing would leave out FIFOs, device nodes and links that lead
    // nowhere, which are the very things the traps put there.
    QDirIterator it(
        dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString entry = QDir(dir).relativeFilePath(info.filePath());
        // Must come before the other checks, since isDir and isFile follow a link and would
        // describe its target. Special files are noted by kind and not opened, because reading a
        // FIFO could wait forever.
        if (info.isSymbolicLink())
            entry += u" -> "_s + info.symLinkTarget();
        else if (info.isDir())
            entry += u"/"_s;
        else if (info.isFile())
            entry += u" "_s + QString::fromLatin1(readFile(info.filePath()).toHex());
        else
            entry += u" (special)"_s;
        entries << entry;
    }
    // The iterator promises no order, and two snapshots are compared entry by entry.
    entries.sort();
    return entries;
}

// What stands in the way of saving a key.
enum class SaveTrap {
#ifdef Q_OS_UNIX
    FileSizeLimit, // no file may grow past a few bytes
    FullDisk, // the lesson on a full tmpfs (root only)
    LinkOutside, // the key a link to a file outside the lesson
    DanglingLinkOutside, // the key a link to a missing file outside
    LinkToFifo, // the key a link to a FIFO outside
    LinkToDevice, // the key a link to a device node outside (root only)
    Fifo, // the key a FIFO
#else
    Locked, // the key held open by another program that shares nothing
    ReadOnly, // the key with the read-only attribute
#endif
    Folder, // a folder in the key's place
};
} // namespace

// Stands outside the unnamed namespace because the macro specializes a Qt template and has to be
// used at global scope.
Q_DECLARE_METATYPE(SaveTrap)

class TestAuthoring : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void design();
    void savesPressedCategory_data();
    void savesPressedCategory();
    void savedKeyIsEvaluatedAsAllCorrect();
    void savedKeyIsNoticed();
    void closingByFrameSavesNothing();
    void writeFailureIsReportedAndKeepsOldFile();
    void saveFailureChangesNothing_data();
    void saveFailureChangesNothing();
};

// QTest calls this after every test function and every data row, also after a failed one.
void TestAuthoring::cleanup()
{
    // A save leaves its notice open; the next test starts without one.
    for (QMessageBox *notice : savedNotices())
        notice->close();
    flushDeletes();
}

void TestAuthoring::design()
{
    auto state = std::make_unique<SharedState>();
    QTemporaryDir dir;
    frmNastroy picker(*state, dir.path());
    picker.show();
    // The checks start once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&picker));

    QCOMPARE(picker.objectName(), u"frmNastroy"_s);
    QCOMPARE(picker.windowTitle(), u"Форма1"_s);
    // Sizes are in twips, a twentieth of a point, and go through the conversion helpers, so no
    // pixel count is fixed here.
    QCOMPARE(picker.size(), twipsSize(7320, 1335));
    QCOMPARE(picker.windowType(), Qt::Window);
    QVERIFY(!(picker.windowFlags() & Qt::WindowStaysOnTopHint));
    // Differing limits mean that the user can resize the window, unlike one whose size is fixed.
    QVERIFY(picker.minimumSize() != picker.maximumSize());
    QVERIFY(!picker.isModal() && !picker.parent());

    auto *label = picker.findChild<QLabel *>(u"Метка1"_s);
    QVERIFY(label);
    QCOMPARE(label->text(), u"что было выделено синим цветом?"_s);
    QCOMPARE(label->geometry(), twipsRect(840, 240, 5295, 375));
    // This is the family asked for, not the one drawn with, so the check holds on a machine that
    // lacks the font.
    QCOMPARE(label->font().families().value(0), u"MS Sans Serif"_s);
    QCOMPARE(label->font().pointSizeF(), 13.5);
    QVERIFY(label->font().bold());

    struct Expected
    {
        const char16_t *name;
        const char16_t *caption;
        QRect rect;
    };
    const Expected buttons[] = {
        { u"Комманда1", u"инфинитив", twipsRect(120, 840, 1335, 375) },
        { u"Комманда2", u"герундий", twipsRect(1560, 840, 1335, 375) },
        { u"Комманда3", u"причастие", twipsRect(3000, 840, 1215, 375) },
        { u"Комманда4", u"действю. залог", twipsRect(4320, 840, 1455, 375) },
        { u"Комманда5", u"страдат. залог", twipsRect(5880, 840, 1335, 375) },
    };
    for (const Expected &e : buttons) {
        auto *button = picker.findChild<QPushButton *>(QString::fromUtf16(e.name));
        QVERIFY2(button, qPrintable(QString::fromUtf16(e.name)));
        QCOMPARE(button->text(), QString::fromUtf16(e.caption));
        QCOMPARE(button->geometry(), e.rect);
        // Unlike the label, the buttons keep the application's default font for their class.
        QCOMPARE(button->font(), QApplication::font(button));
    }
}

void TestAuthoring::savesPressedCategory_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("category");
    // The name on the first line of the file. It comes from the state and not from the button
    // pressed, so the rows after the first pair a button with another category's name or with
    // none.
    QTest::addColumn<QString>("drawnName");
    QTest::addColumn<int>("wordCount");

    QTest::newRow("герундий, drawn gerund") << u"Комманда2"_s << 2 << huntCategoryName(2) << 12;
    QTest::newRow("страдат. залог, drawn infinitive") << u"Комманда5"_s << 5 << huntCategoryName(1) << 3;
    QTest::newRow("инфинитив before the hunt started") << u"Комманда1"_s << 1 << QString() << 7;
    // Without words the file still has two lines: the name and label 0.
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
    // Marks every third label from 0 on. For 12 words these are 0, 3, 6, 9 and 12, so both the
    // first and the last line of the key are marked.
    for (int k = 0; k <= wordCount + 1; k += 3)
        state->Marked[size_t(k)] = true;

    OpenOnce<frmNastroy> picker([&] { return new frmNastroy(*state, dir.path()); });
    frmNastroy *window = picker.open();
    // A second open() while the window is up must return the same window, not build another.
    QCOMPARE(picker.open(), window);
    QTest::mouseClick(window->findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(window->SaveCategory, QString::number(category));
    flushDeletes();
    // The click alone closed the window; nothing else in the test does so.
    QVERIFY(!picker.isOpen());

    const QString path = QDir(dir.path()).filePath(u"flag%1.dll"_s.arg(category));
    const QList<QByteArray> lines = crlfLines(readFile(path));
    // One line for the name and one for each label from 0 to wordCount: 14 lines for 12 words, 2
    // for none.
    QCOMPARE(lines.size(), wordCount + 2);
    QCOMPARE(lines.front(), encodeCp1251(drawnName));
    for (int k = 0; k <= wordCount; ++k)
        QCOMPARE(lines[k + 1], state->Marked[size_t(k)] ? QByteArray("1") : QByteArray("0"));
    // The lesson must not be left with a second key or a stray working file beside the one saved.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestAuthoring::savedKeyIsEvaluatedAsAllCorrect()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto state = std::make_unique<SharedState>();
    state->WordCount = 9;
    // The save has to clear these two. If they stayed, the evaluation would count words in the key
    // that are not marked.
    state->AnswerKey[2] = state->AnswerKey[5] = u"1"_s; // from an earlier read
    for (int k : { 0, 3, 4, 8 })
        state->Marked[size_t(k)] = true;

    // Nothing owns this window, so it is set to delete itself when the save closes it, and
    // flushDeletes then frees it.
    auto *picker = new frmNastroy(*state, dir.path());
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->show();
    QTest::mouseClick(picker->findChild<QPushButton *>(u"Комманда2"_s), Qt::LeftButton);
    flushDeletes();

    state->Task4Granted = true;
    const std::optional<HuntEvaluation> evaluation = evaluateGrammarHunt(*state);
    QVERIFY(evaluation);
    // Marks 3, 4 and 8 count, label 0 does not. No file is read in between: the save itself has
    // put the marks into AnswerKey, so the same marks come out as all correct.
    QCOMPARE(int(state->CorrectCount), 3);
    // Exactly three colours, so the cleared labels 2 and 5 get none.
    QCOMPARE(evaluation->colours.size(), size_t(3));
    for (const LabelColour &c : evaluation->colours)
        QCOMPARE(c.colour, HuntColours::Correct);
}

void TestAuthoring::savedKeyIsNoticed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto state = std::make_unique<SharedState>();
    state->WordCount = 9;
    state->AnswerKey[7] = u"1"_s; // from an earlier read, and unmarked now
    // Label 0 is saved with the key but shows no word.
    for (int k : { 0, 2, 5, 9 })
        state->Marked[size_t(k)] = true;
    OpenOnce<frmNastroy> picker([&] { return new frmNastroy(*state, dir.path()); });

    // Opens the window and presses the button in one go; the save closes it again, which makes
    // room for the next open() below.
    QTest::mouseClick(picker.open()->findChild<QPushButton *>(u"Комманда4"_s), Qt::LeftButton);
    flushDeletes();
    QVERIFY(!picker.isOpen());
    QList<QMessageBox *> notices = savedNotices();
    QCOMPARE(notices.size(), 1);
    QMessageBox *notice = notices.front();
    const QString path = QDir::toNativeSeparators(QDir(dir.path()).filePath(u"flag4.dll"_s));
    // Four labels are marked, but the count is 3 because label 0 is left out. The path is shown
    // with the platform's own separators.
    QCOMPARE(notice->text(), u"Файл ответов записан:\n%1\n\nОтмечено слов: 3."_s.arg(path));
    QCOMPARE(notice->windowTitle(), u"Файл ответов записан"_s);
    QCOMPARE(notice->icon(), QMessageBox::Information);
    // It waits for nothing: the author goes on to the next category.
    QCOMPARE(notice->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());

    // The next save tells its own file in the notice already open.
    state->Marked[5] = false;
    QTest::mouseClick(picker.open()->findChild<QPushButton *>(u"Комманда1"_s), Qt::LeftButton);
    flushDeletes();
    notices = savedNotices();
    QCOMPARE(notices.size(), 1);
    // The same box with new text: a box for each save would pile up on the author's screen.
    QCOMPARE(notices.front(), notice);
    QVERIFY(notice->text().contains(QDir::toNativeSeparators(QDir(dir.path()).filePath(u"flag1.dll"_s))));
    QVERIFY(notice->text().endsWith(u"Отмечено слов: 2."_s));

    notice->button(QMessageBox::Ok)->click();
    flushDeletes();
    QVERIFY(savedNotices().isEmpty());
}

void TestAuthoring::closingByFrameSavesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto state = std::make_unique<SharedState>();
    state->WordCount = 2;
    state->Marked[1] = true;
    OpenOnce<frmNastroy> picker([&] { return new frmNastroy(*state, dir.path()); });
    // close() takes the same way through the window as its close box, and returns false if the
    // window refuses.
    QVERIFY(picker.open()->close());
    flushDeletes();
    QVERIFY(!picker.isOpen());
    QVERIFY(QDir(dir.path()).isEmpty());
    // Label 1 is marked, so an entry here would mean that closing had taken over the marks without
    // a file.
    QVERIFY(state->AnswerKey[1].isEmpty());
}

void TestAuthoring::writeFailureIsReportedAndKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir(dir.path()).filePath(u"flag2.dll"_s);
    // A key with an empty name line and the labels 0 and 1, of which 1 is marked. AnswerKey below
    // agrees with it.
    const QByteArray old("\r\n0\r\n1\r\n");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    auto state = std::make_unique<SharedState>();
    state->WordCount = 4;
    state->Marked[3] = true;
    state->AnswerKey[1] = u"1"_s;

    // Filled in while the box is open, as it can't be asked afterwards. NoIcon stays if no box
    // comes up, and the check for Warning then fails.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    OpenOnce<frmNastroy> picker([&] { return new frmNastroy(*state, dir.path()); });
    frmNastroy *window = picker.open();
    {
#ifdef Q_OS_WIN
        // A read-only folder takes new files on Windows; a read-only key
        // is not replaced.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
#else
        EnforcedPermissions enforced;
        // Takes away the right to make files in the folder, while the old key itself stays
        // writable. A save that wrote straight over the old key would still succeed here, so the
        // failure expected below needs one that makes a new file first.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (EnforcedPermissions::canCreateIn(dir.path())) {
            // The right must be given back before the skip, or the temporary folder could not be
            // emptied.
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this machine lets the test write into a read-only folder");
        }
#endif
        // Set up before the click, because the click does not return while the modal box is open.
        // The timer fires in the box's own event loop, reads the box and closes it.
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
#ifdef Q_OS_WIN
    const QByteArray after = readFile(path);
    // Windows does not delete a read-only file, so the temporary folder could not be removed
    // without this.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(after, old);
#else
    // Comes before the checks, since a failed one leaves the function at once and the folder would
    // stay locked.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
    flushDeletes();

    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
    QVERIFY(savedNotices().isEmpty());
    // "Причина: ." at the end would mean that the reason was empty.
    QVERIFY2(text.contains(u"Причина: "_s) && !text.endsWith(u"Причина: ."_s), qPrintable(text));
    // The window closes after a failed save as well.
    QVERIFY(!picker.isOpen());
    QCOMPARE(readFile(path), old);
    QCOMPARE(state->AnswerKey[1], u"1"_s);
    // Label 3 is marked but must not be in the key, because the file was not written. The mark
    // itself stays, so the author can save again.
    QVERIFY(state->AnswerKey[3].isEmpty());
    QVERIFY(state->Marked[3]);
}

void TestAuthoring::saveFailureChangesNothing_data()
{
    QTest::addColumn<SaveTrap>("trap");
    QTest::addColumn<QString>("reason"); // what the box gives as the reason
#ifdef Q_OS_UNIX
    QTest::newRow("file size limit") << SaveTrap::FileSizeLimit << u"ошибка записи"_s;
    QTest::newRow("full disk") << SaveTrap::FullDisk << u"ошибка записи"_s;
    // The four link rows share one reason: the link itself is refused, whatever it leads to.
    QTest::newRow("link to a file outside") << SaveTrap::LinkOutside << u"это ссылка, а не обычный файл"_s;
    QTest::newRow("dangling link") << SaveTrap::DanglingLinkOutside << u"это ссылка, а не обычный файл"_s;
    QTest::newRow("link to a FIFO") << SaveTrap::LinkToFifo << u"это ссылка, а не обычный файл"_s;
    QTest::newRow("link to a device") << SaveTrap::LinkToDevice << u"это ссылка, а не обычный файл"_s;
    QTest::newRow("a FIFO") << SaveTrap::Fifo << u"не обычный файл"_s;
#else
    // The system's own words follow in brackets.
    QTest::newRow("held open by another program") << SaveTrap::Locked << u"файл не сохраняется ("_s;
    QTest::newRow("read-only") << SaveTrap::ReadOnly << u"файл не создаётся ("_s;
#endif
    // The one trap that exists on every platform.
    QTest::newRow("a folder") << SaveTrap::Folder << u"это папка, а не файл"_s;
}

void TestAuthoring::saveFailureChangesNothing()
{
    // Whatever stops the save, the teacher is told which file and why, the
    // old key stays whole and nothing in or out of the lesson changes.
    QFETCH(SaveTrap, trap);
    QFETCH(QString, reason);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Not const, because the full-disk case moves the lesson to a small disk of its own.
    QString lessonDir = QDir(root.path()).filePath(u"lesson"_s);
#ifdef Q_OS_UNIX
    // Declared ahead of the state and the window, so it outlives both.
    std::unique_ptr<SmallDisk> disk;
    if (trap == SaveTrap::FullDisk) {
        disk = std::make_unique<SmallDisk>();
        if (!disk->isMounted())
            QSKIP("needs root and a tmpfs mount");
        lessonDir = disk->path();
    } else {
        QVERIFY(QDir(root.path()).mkdir(u"lesson"_s));
    }
#else
    QVERIFY(QDir(root.path()).mkdir(u"lesson"_s));
#endif
    // Stands beside the lesson folder, not in it, so a save that went through a link would show up
    // here.
    const QString outside = QDir(root.path()).filePath(u"outside"_s);
    QVERIFY(QDir().mkpath(outside));
    const QString key = QDir(lessonDir).filePath(u"flag3.dll"_s);
    const QString elsewhere = QDir(outside).filePath(u"flag3.dll"_s);
    const QByteArray old("old\r\n0\r\n1\r\n");
    // Kept for the whole test, since what makeSpecialFile sets up has to last through the save.
    std::unique_ptr<SpecialFileHold> feeder;
    switch (trap) {
#ifdef Q_OS_UNIX
    case SaveTrap::FileSizeLimit:
    case SaveTrap::FullDisk:
        QVERIFY(writeBytes(key, old));
        break;
    case SaveTrap::LinkOutside:
        // The old key lies outside and the lesson holds just a link to it. Neither the file nor
        // the link may be replaced.
        QVERIFY(writeBytes(elsewhere, old) && QFile::link(elsewhere, key));
        break;
    case SaveTrap::DanglingLinkOutside:
        // The target does not exist, so a save that followed the link would create it and change
        // the outside folder.
        QVERIFY(QFile::link(elsewhere, key));
        break;
    case SaveTrap::LinkToFifo:
        QVERIFY(makeSpecialFile(elsewhere, SpecialFile::Fifo, feeder) && QFile::link(elsewhere, key));
        break;
    case SaveTrap::LinkToDevice:
        // A node of its own, like /dev/null: a wrong save replaces it, not the system's.
        if (geteuid() != 0)
            QSKIP("making a device node needs root");
        QVERIFY(::mknod(QFile::encodeName(elsewhere).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
        QVERIFY(QFile::link(elsewhere, key));
        break;
    case SaveTrap::Fifo:
        QVERIFY(makeSpecialFile(key, SpecialFile::Fifo, feeder));
        break;
#else
    case SaveTrap::Locked:
        QVERIFY(makeSpecialFile(key, SpecialFile::Locked, feeder));
        break;
    case SaveTrap::ReadOnly:
        QVERIFY(writeBytes(key, old) && QFile::setPermissions(key, QFileDevice::ReadOwner));
        break;
#endif
    case SaveTrap::Folder:
        QVERIFY(QDir().mkdir(key));
        break;
    }
#ifdef Q_OS_UNIX
    // Filled only now, as the old key written above needs its room on the disk first.
    if (trap == SaveTrap::FullDisk)
        disk->fill();
#endif
    // Taken once the trap is complete, so both lists hold the trap itself and differ later only by
    // what the save did.
    const QStringList lessonBefore = folderState(lessonDir);
    const QStringList outsideBefore = folderState(outside);

    auto state = std::make_unique<SharedState>();
    state->WordCount = 300; // a key of some kilobytes: past the limit and the free space
    for (int k = 1; k <= state->WordCount; k += 2)
        state->Marked[size_t(k)] = true;
    // Label 1 is marked, so a save that copied the marks before writing the file would turn this
    // into "1".
    state->AnswerKey[1] = u"0"_s;

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    OpenOnce<frmNastroy> picker([&] { return new frmNastroy(*state, lessonDir); });
    frmNastroy *window = picker.open();
    // Has to be in place before the click, which does not return until the box is closed.
    whenModal([&](QMessageBox *box) {
        icon = box->icon();
        text = box->text();
        box->accept();
    });
    {
#ifdef Q_OS_UNIX
        // Held just around the click, so the limit does not touch the files the test itself
        // handles before and after.
        std::unique_ptr<FileSizeLimit> limit;
        if (trap == SaveTrap::FileSizeLimit) {
            // The 301 label lines alone take 903 bytes at three bytes each, far more than these
            // 64.
            limit = std::make_unique<FileSizeLimit>(64);
            QVERIFY(limit->ok());
        }
#endif
        QTest::mouseClick(window->findChild<QPushButton *>(u"Комманда3"_s), Qt::LeftButton);
    }
    flushDeletes();

    QCOMPARE(icon, QMessageBox::Warning);
    // The reason is matched from its start, right after "Причина: ", so the wrong reason fails the
    // row even if the file is named.
    QVERIFY2(text.contains(QDir::toNativeSeparators(key)) && text.contains(u"Причина: "_s + reason), qPrintable(text));
    QVERIFY(savedNotices().isEmpty());
    QStringList expected = lessonBefore;
#ifdef Q_OS_UNIX
    if (disk) {
        // The filler is the test's own. It is taken off the disk and out of the expected list
        // alike, which leaves the lesson's own files to compare.
        QVERIFY(QFile::remove(QDir(lessonDir).filePath(u"filler"_s)));
        expected.removeIf([](const QString &entry) { return entry.startsWith(u"filler "); });
    }
#endif
    QCOMPARE(folderState(lessonDir), expected);
#ifdef Q_OS_WIN
    // What the lock kept from view is whole too.
    feeder.reset();
    if (trap == SaveTrap::Locked)
        QCOMPARE(readFile(key), QByteArray("abc\r\n"));
    QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    QCOMPARE(folderState(outside), outsideBefore);
    QCOMPARE(state->AnswerKey[1], u"0"_s); // the marks reach the key only with the file
}

// Widgets need a full QApplication, so the guiless main would not do.
QTEST_MAIN(TestAuthoring)
#include "tst_authoring.moc"
