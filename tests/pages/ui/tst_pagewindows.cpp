/*
 * Drives three lesson windows through their widgets and checks layout, page loading, link
 * handling, hostile or oversized content and what a screen reader gets. Most tests build a window
 * on a lesson folder, act on its buttons or its PageView, then compare the text, current page or
 * picture resources with expectations, often taken from a table of rows. Tests that only look use
 * the fixture folder itself; those that change files work in a temporary folder that vanishes with
 * the test. Where windows are closed, the deferred deletion has to be flushed before the next
 * check, or the old window would still count. Rows that depend on the operating system are chosen
 * at compile time.
 */
#include "pages/ui/PageView.h"
#include "pages/ui/frmGOODtrans.h"
#include "pages/ui/frmSLOVAR.h"
#include "pages/ui/frmTAB.h"
#include "shell/OpenOnce.h"
#include "widgets/Twips.h"

#include "support/LessonFixture.h"
#include "support/PictureFiles.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QDirIterator>
#include <QFontDatabase>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#else
#include "support/SpecialFiles.h"
#endif

using namespace urok;
using namespace Qt::StringLiterals;

namespace {

// UROK_FIXTURES has to expand to a string literal, since it is joined to the path at compile time.
// Tests share this folder, so one that writes or removes files must go through copyLesson first.
const QString FixtureLesson = QStringLiteral(UROK_FIXTURES "/pages/lesson");

// Stands in for the desktop's handlers of a URL scheme.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // URLs in the order they arrived. Nothing clears the list, so later checks in a test count
    // everything since the recorder was made.
    QList<QUrl> opened;
public slots:
    // Has to remain a slot taking one QUrl: QDesktopServices finds it by the name "open" at run
    // time, so a rename would still compile but record nothing.
    void open(const QUrl &url) { opened.append(url); }
};

// A copy of the fixture lesson that a test may change.
bool copyLesson(const QString &to)
{
    // Lists files alone, at every depth; folders come into being only as parents of a copied file,
    // so an empty folder is not reproduced.
    QDirIterator it(FixtureLesson, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString target = to + u'/' + QDir(FixtureLesson).relativeFilePath(from);
        // mkpath succeeds when the folder already exists, so it can run for each file. QFile::copy
        // refuses to overwrite, so the target must not hold these files yet. The first failure
        // stops the copy and leaves what was already copied.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(from, target))
            return false;
    }
    return true;
}

// Gives the table-driven tests one way to build any of the three windows from a row's name. The
// caller owns the result, and the window is not shown yet.
std::unique_ptr<QWidget> makeWindow(const QString &name, const QString &dir)
{
    if (name == u"frmSLOVAR")
        return std::make_unique<frmSLOVAR>(dir);
    if (name == u"frmGOODtrans")
        return std::make_unique<frmGOODtrans>(dir);
    // Every name not matched above ends here, so a new kind of window needs a branch of its own
    // before this line.
    return std::make_unique<frmTAB>(dir);
}

// Names of the named controls in keyboard focus order, from the first.
QStringList focusOrder(QWidget *window, const QStringList &names)
{
    QStringList order;
    // The focus chain is a ring that also runs through unnamed helper widgets. The walk starts at
    // the window and ends on coming back to it; the guard stops it after 1000 steps should the
    // ring not lead back.
    QWidget *w = window;
    for (int guard = 0; guard < 1000; ++guard) {
        w = w->nextInFocusChain();
        if (w == window)
            break;
        // Controls reached by click alone are left out, as are widgets the caller did not name,
        // such as a view's inner parts. A label without tab focus therefore drops out even when
        // its name is in the list.
        if ((w->focusPolicy() & Qt::TabFocus) && names.contains(w->objectName()))
            order.append(w->objectName());
    }
    return order;
}

int topLevelCount(const QString &name)
{
    // Hidden windows count too, so a window that was closed but not yet deleted still shows up
    // here.
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += w->objectName() == name ? 1 : 0;
    return n;
}

void waitForDeletion()
{
    // deleteLater only posts an event, and a test function does not return to the event loop by
    // itself. Asking for DeferredDelete by type carries out the pending deletions now, for all
    // objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString shownText(const PageView *view)
{
    // Plain text swaps special characters one for one, so an index found in this string can also
    // serve as a position in the document.
    return view->toPlainText();
}

} // namespace

// Qt Test runs each private slot as a test and feeds it from the slot of the same name ending in
// _data, once per row. A slot declared here without "private slots" above it would not run.
class PageWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void design_data();
    void design();
    void dictionaryCentred();
    void buttonsShowTheirPages_data();
    void buttonsShowTheirPages();
    void sameButtonShowsThePageAgain();
    void openOnceNeitherDuplicatesNorReloads_data();
    void openOnceNeitherDuplicatesNorReloads();
    void tablesReopenOnTheInfinitive();
    void wordPageRendersAsWritten();
    void imagesOnlyFromLocalFiles();
    void linksFollowThePolicy();
    void missingPageShowsItsNote();
    void pagesBeyondTheLayoutsBoundsOpen_data();
    void pagesBeyondTheLayoutsBoundsOpen();
    void onePictureUnderManyNamesIsDecodedOnce();
    void picturesAreJudgedBeforeDecoding_data();
    void picturesAreJudgedBeforeDecoding();
    void screenReaderReadsThePage_data();
    void screenReaderReadsThePage();
};

void PageWindowsTest::design_data()
{
    // The column names and types must match the QFETCH lines in design(), which look them up by
    // name at run time.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("client");
    // Named controls: name, text, left, top, width, height (twips).
    QTest::addColumn<QVariantList>("controls");
    // Names in tab order; the first is also the control expected to hold the focus once the window
    // is active.
    QTest::addColumn<QStringList>("focus");

    // Packs one control as a flat list that design() reads by position: 0 is the name, 1 the text,
    // 2 to 5 the rectangle. A changed order here has to be changed there too.
    auto c = [](const char *name, const QString &text, int l, int t, int w, int h) {
        return QVariant(QVariantList { QString::fromUtf8(name), text, l, t, w, h });
    };

    // The button comes first in the focus order although it lies below the view, so it is the
    // button that has the focus when the window opens.
    QTest::newRow("frmSLOVAR") << u"frmSLOVAR"_s << u"Словарь"_s << twipsSize(8340, 4110)
                               << QVariantList { c("WebBrowser1", {}, 10, 10, 8295, 3495),
                                      c("Комманда1", u"Закрыть словарь"_s, 2123, 3600, 4095, 495) }
                               << QStringList { u"Комманда1"_s, u"WebBrowser1"_s };
    QTest::newRow("frmGOODtrans")
        << u"frmGOODtrans"_s << u"Верный перевод текста"_s << twipsSize(8925, 4005)
        << QVariantList { c("Метка1", u"Вот так выглядит верный перевод текста. Сравните его со своим переводом."_s,
                              240, 0, 8415, 615),
               c("WebBrowser1", {}, 15, 720, 8895, 2775), c("Комманда1", u"Закрыть перевод"_s, 2160, 3499, 4575, 495) }
        << QStringList { u"WebBrowser1"_s, u"Комманда1"_s };
    // Controls are listed by their place on screen, the focus by tab order, and the two differ:
    // btn5 starts at 3960, left of btn4 at 5520, yet Tab reaches btn4 first. The label starts at
    // 5280, below the client height of 5055, so it lies outside the window.
    QTest::newRow("frmTAB")
        << u"frmTAB"_s << u"Форма1"_s << twipsSize(8805, 5055)
        << QVariantList { c("WebBrowser1", {}, 10, 10, 8775, 4455), c("btn1", u"Infinitive"_s, 120, 4560, 1215, 495),
               c("btn2", u"Gerund"_s, 1440, 4560, 1095, 495), c("btn3", u"Participle"_s, 2640, 4560, 1215, 495),
               c("btn5", u"Active Voice"_s, 3960, 4560, 1455, 495),
               c("btn4", u"Passive Voice"_s, 5520, 4560, 1695, 495), c("Комманда1", u"Выход"_s, 7440, 4560, 1215, 495),
               c("Метка1", u"Выбери чего это мы выбираем то ????"_s, 0, 5280, 9015, 255) }
        << QStringList { u"WebBrowser1"_s, u"btn1"_s, u"btn2"_s, u"btn3"_s, u"btn4"_s, u"btn5"_s, u"Комманда1"_s };
}

void PageWindowsTest::design()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QSize, client);
    QFETCH(QVariantList, controls);
    QFETCH(QStringList, focus);

    // The window stays hidden until show() further down, so the geometry, flags and focus order
    // are checked as the constructor left them.
    const auto window = makeWindow(name, FixtureLesson);
    QCOMPARE(window->objectName(), name);
    QCOMPARE(window->windowTitle(), caption);
    // Equal minimum and maximum sizes are what make the window impossible to resize.
    QCOMPARE(window->minimumSize(), client);
    QCOMPARE(window->maximumSize(), client);

    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->windowType(), Qt::Window); // not a tool window: it has a taskbar entry
    QVERIFY(!window->parentWidget());

    QStringList names;
    // Starts at -1 so that a first button at x = 0 would still pass the "right of the previous
    // one" check.
    int previousRight = -1;
    for (const QVariant &entry : controls) {
        const QVariantList control = entry.toList();
        const QString controlName = control.at(0).toString();
        names.append(controlName);
        auto *widget = window->findChild<QWidget *>(controlName);
        QVERIFY2(widget, qPrintable(controlName));
        // Compared to the exact pixel through the same twips helper the row would be converted
        // with, so a control that is off by one pixel fails.
        QCOMPARE(widget->geometry(),
            twipsRect(control.at(2).toInt(), control.at(3).toInt(), control.at(4).toInt(), control.at(5).toInt()));
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            QCOMPARE(button->text(), control.at(1).toString());
            // The button row is listed left to right.
            if (name == u"frmTAB" && button->y() == twipsToPx(4560)) {
                // Rejects overlap as well as wrong order. In twips, btn1 ends at 120 + 1215 = 1335
                // and btn2 starts at 1440, so the pair passes.
                QVERIFY(button->x() > previousRight);
                previousRight = button->geometry().right();
            }
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            QCOMPARE(label->text(), control.at(1).toString());
        } else {
            // A listed control that is neither a button nor a label has to be the page view; its
            // text in the row is empty and is not compared.
            QVERIFY(qobject_cast<PageView *>(widget));
        }
    }
    // Null for the other two windows. The label named Метка1 in frmGOODtrans is meant to be seen,
    // so the checks on hidden must not reach it.
    auto *hidden = name == u"frmTAB" ? window->findChild<QLabel *>(u"Метка1"_s) : nullptr;
    if (hidden)
        QVERIFY(!window->rect().intersects(hidden->geometry()));

    QCOMPARE(focusOrder(window.get(), names), focus);
    auto *view = window->findChild<PageView *>(u"WebBrowser1"_s);
    // Read before show(), because showing can lay the page out again and so cover up a first
    // layout made at the wrong width.
    const qreal widthBeforeShowing = view->document()->textWidth();
    window->show();
    // Initial focus is settled as the window is shown and activated, so the focus check has to
    // wait for it.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(window->focusWidget()->objectName(), focus.first());
    // Never seen, and never read out by a screen reader either.
    if (hidden)
        QVERIFY(QAccessible::queryAccessibleInterface(hidden)->state().invisible);

    // The page was laid out for the view's real width before it was shown,
    // and wraps within it.
    QCOMPARE(view->document()->textWidth(), qreal(view->viewport()->width()));
    QCOMPARE(widthBeforeShowing, qreal(view->viewport()->width()));
    // A maximum of 0 means there is nothing to scroll to sideways.
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
}

void PageWindowsTest::dictionaryCentred()
{
    frmSLOVAR window(FixtureLesson);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Measured against the available area, which leaves out taskbars, not against the whole
    // screen.
    const QPoint offset = window.geometry().center() - screen.center();
    // Halving odd sizes may move a centre by a pixel, so the two distances may add up to 2: an
    // offset of 1,1 passes, while 2,1 gives 3 and fails.
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(u"%1,%2"_s.arg(offset.x()).arg(offset.y())));
}

void PageWindowsTest::buttonsShowTheirPages_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text"); // Cyrillic, so each page's charset is put to the test

    QTest::newRow("Gerund, UTF-8") << u"btn2"_s << u"gerund.htm"_s << u"Герундий — неличная форма глагола."_s;
    QTest::newRow("Participle, KOI8-R") << u"btn3"_s << u"participle.htm"_s << u"Причастие - неличная форма глагола."_s;
    QTest::newRow("Passive Voice, cp866") << u"btn4"_s << u"passive voice.htm"_s << u"Страдательный залог."_s;
    QTest::newRow("Active Voice") << u"btn5"_s << u"active voice.htm"_s << u"Действительный залог."_s;
    QTest::newRow("Infinitive, no charset")
        << u"btn1"_s << u"infinitive.htm"_s << u"Инфинитив — неопределённая форма глагола."_s;
}

void PageWindowsTest::buttonsShowTheirPages()
{
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QString, text);

    frmTAB window(FixtureLesson);
    // btn1's page is the one the window opens on, so its text is there before the click. For the
    // others this check proves that the text came from the click.
    if (button != u"btn1")
        QVERIFY(!shownText(window.WebBrowser1).contains(text));
    // The event goes straight to the button, so the window need not be visible.
    QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(window.WebBrowser1->currentPage(), QDir(FixtureLesson).filePath(file));
    QVERIFY2(shownText(window.WebBrowser1).contains(text), qPrintable(shownText(window.WebBrowser1)));
}

void PageWindowsTest::sameButtonShowsThePageAgain()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copyLesson(dir.path()));
    frmTAB window(dir.path());
    // The first click loads the old text; the file then changes under the open window, so the
    // second click passes only if the page is read from disk again.
    QTest::mouseClick(window.btn2, Qt::LeftButton);
    writeFile(dir.filePath(u"gerund.htm"_s), "<p>Gerund, second edition</p>");
    QTest::mouseClick(window.btn2, Qt::LeftButton);
    QCOMPARE(shownText(window.WebBrowser1), u"Gerund, second edition"_s);
}

void PageWindowsTest::openOnceNeitherDuplicatesNorReloads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("frmSLOVAR") << u"frmSLOVAR"_s << u"slovar1.htm"_s;
    QTest::newRow("frmGOODtrans") << u"frmGOODtrans"_s << u"translate.htm"_s;
    QTest::newRow("frmTAB") << u"frmTAB"_s << u"infinitive.htm"_s;
}

void PageWindowsTest::openOnceNeitherDuplicatesNorReloads()
{
    QFETCH(QString, name);
    QFETCH(QString, file);

    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copyLesson(dir.path()));
    // release() hands the window over, as the opener expects a plain pointer. The lambda holds
    // name and dir by reference, so both are declared before the opener and outlive it.
    OpenOnce<QWidget> opener([&] { return makeWindow(name, dir.path()).release(); });

    // A QPointer turns null when the window is deleted, which is how the check after the close
    // button can tell without touching freed memory.
    QPointer<QWidget> first = opener.open();
    auto *view = first->findChild<PageView *>(u"WebBrowser1"_s);
    const QString before = shownText(view);
    QVERIFY(!before.isEmpty());

    // With the file changed, a reload on the second open() would show in the text, and a second
    // window would show in the pointer and the count.
    writeFile(dir.filePath(file), "<p>changed on disk</p>");
    QCOMPARE(opener.open(), first.data());
    QCOMPARE(topLevelCount(name), 1);
    QCOMPARE(shownText(view), before);

    // Its close button closes and discards it; the next opening loads afresh.
    QTest::mouseClick(first->findChild<QPushButton *>(u"Комманда1"_s), Qt::LeftButton);
    // Without this the window would still exist, and both the null check and the count after
    // reopening would fail.
    waitForDeletion();
    QVERIFY(first.isNull());
    QWidget *second = opener.open();
    QCOMPARE(shownText(second->findChild<PageView *>(u"WebBrowser1"_s)), u"changed on disk"_s);
    QCOMPARE(topLevelCount(name), 1);
    second->close();
    waitForDeletion();
    QVERIFY(!opener.isOpen());
}

void PageWindowsTest::tablesReopenOnTheInfinitive()
{
    // FixtureLesson has namespace scope, so the lambda needs no capture.
    OpenOnce<frmTAB> opener([] { return new frmTAB(FixtureLesson); });
    frmTAB *window = opener.open();
    const QString infinitive = QDir(FixtureLesson).filePath(u"infinitive.htm"_s);
    QCOMPARE(window->WebBrowser1->currentPage(), infinitive);
    // Moves away from the opening page, so that what follows can tell "left as it was" from
    // "started again".
    QTest::mouseClick(window->btn4, Qt::LeftButton);

    // Brought forward while open: the page stays as it is.
    QCOMPARE(opener.open(), window);
    QCOMPARE(window->WebBrowser1->currentPage(), QDir(FixtureLesson).filePath(u"passive voice.htm"_s));

    window->close(); // the close box
    waitForDeletion();
    // The earlier pointer dangles once the deletion has run, so it is replaced here before any
    // further use.
    window = opener.open();
    QCOMPARE(window->WebBrowser1->currentPage(), infinitive);
    QVERIFY(shownText(window->WebBrowser1).contains(u"Инфинитив"_s));
    window->close();
    waitForDeletion();
}

void PageWindowsTest::wordPageRendersAsWritten()
{
    frmSLOVAR window(FixtureLesson);
    const PageView *view = window.WebBrowser1;

    // No charset declared: Windows-1251.
    QVERIFY2(shownText(view).contains(u"locomotive — паровоз"_s), qPrintable(shownText(view)));

    // The style sheet inside <!-- --> applies: colour and font of p.MsoNormal.
    const QTextBlock block = view->document()->findBlock(shownText(view).indexOf(u"паровоз"_s));
    QVERIFY(block.isValid());
    // The first fragment of the paragraph carries the format at its start, after the style sheet
    // has been applied.
    const QTextCharFormat format = block.begin().fragment().charFormat();
    QCOMPARE(format.foreground().color(), QColor(0xC0, 0, 0));
    // value(0) gives an empty string on an empty list, so a missing font family fails the
    // comparison rather than reading past the end.
    QCOMPARE(format.fontFamilies().toStringList().value(0), u"Times New Roman"_s);

    // Which the page's font falls to where Windows' own fonts are missing.
    if (!QFontDatabase::families().contains(u"Liberation Serif"_s))
        QSKIP("Liberation Serif is not installed");
    // With the real font present no substitution takes place, so there would be nothing to
    // observe. Both skips come after the checks that hold on every machine.
    if (QFontDatabase::families().contains(u"Times New Roman"_s))
        QSKIP("Times New Roman itself is installed");
    // The format names the font asked for; QFontInfo reports the one the system actually chose.
    QCOMPARE(QFontInfo(format.font()).family(), u"Liberation Serif"_s);
}

void PageWindowsTest::imagesOnlyFromLocalFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copyLesson(dir.path()));
    frmSLOVAR window(dir.path());
    QTextDocument *document = window.WebBrowser1->document();

    // Relative to the page.
    const QVariant picture = document->resource(QTextDocument::ImageResource, QUrl(u"slovar1_files/image001.png"_s));
    // The document may hold the picture decoded or as raw file bytes, and either will do; only the
    // size, 4 x 3, matters here.
    const QSize size = picture.userType() == QMetaType::QPixmap ? qvariant_cast<QPixmap>(picture).size()
                                                                : QImage::fromData(picture.toByteArray()).size();
    QCOMPARE(size, QSize(4, 3));

    // A web address or a network share yields an empty picture (no resource
    // at all would have the layout load the name itself): nothing is fetched.
    for (const QString &url :
        { u"http://127.0.0.1:9/x.png"_s, u"https://example.com/x.png"_s, u"file://server/share/x.png"_s }) {
        const QImage shown
            = qvariant_cast<QPixmap>(document->resource(QTextDocument::ImageResource, QUrl(url))).toImage();
        // The size is tested first, so the pixel is read only from an image that has one. Alpha 0
        // means the placeholder cannot be seen on the page.
        QVERIFY2(shown.size() == QSize(1, 1) && qAlpha(shown.pixel(0, 0)) == 0, qPrintable(url));
    }
}

void PageWindowsTest::linksFollowThePolicy()
{
    UrlRecorder recorder;
    for (const char *scheme : { "http", "https", "file", "mailto", "javascript" })
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    // The handlers belong to the whole process and point at a local object. The guard is declared
    // after the recorder, so it runs before the recorder is destroyed, also when a failed check
    // returns early.
    auto cleanup = qScopeGuard([] {
        for (const char *scheme : { "http", "https", "file", "mailto", "javascript" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    });

    frmSLOVAR window(FixtureLesson);
    PageView *view = window.WebBrowser1;
    const QString dictionary = QDir(FixtureLesson).filePath(u"slovar1.htm"_s);

    // Not followed, and nothing handed to the desktop.
    for (const QString &href : { u"../../cards/vop.dll"_s, u"file:///bin/sh"_s, u"mailto:teacher@example.com"_s,
             u"javascript:alert(1)"_s, u"slovar1_files/image001.png"_s, u"#top"_s }) {
        // Emitting the signal stands in for a click on the link, without having to find its place
        // in the layout.
        emit view->anchorClicked(QUrl(href));
        QCOMPARE(view->currentPage(), dictionary);
        QVERIFY(shownText(view).contains(u"паровоз"_s));
    }
    // Checked once after the loop, as the list keeps everything: a single hand-over by any of the
    // links would leave it non-empty.
    QVERIFY(recorder.opened.isEmpty());

    // A web address goes to the desktop's browser; the page stays.
    emit view->anchorClicked(QUrl(u"http://example.com/"_s));
    // Comparing the whole list checks the number of openings along with the address.
    QCOMPARE(recorder.opened, QList<QUrl> { QUrl(u"http://example.com/"_s) });
    QCOMPARE(view->currentPage(), dictionary);

    // Another page of the lesson opens in the same view.
    emit view->anchorClicked(QUrl(u"gerund.htm"_s));
    QCOMPARE(view->currentPage(), QDir(FixtureLesson).filePath(u"gerund.htm"_s));
    QVERIFY(shownText(view).contains(u"Герундий"_s));
    // Still 1, so the link to the lesson's own page was not passed to the desktop as well.
    QCOMPARE(recorder.opened.size(), 1);
}

void PageWindowsTest::missingPageShowsItsNote()
{
    // An empty folder makes every page missing, the one the window opens with included.
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    OpenOnce<frmSLOVAR> opener([&] { return new frmSLOVAR(empty.path()); });
    QPointer<frmSLOVAR> window = opener.open();
    QVERIFY(window->isVisible());
    const QString note = shownText(window->WebBrowser1);
    QVERIFY2(note.contains(u"slovar1.htm"_s), qPrintable(note));
    // The note has to fit on one line, without a paragraph break.
    QVERIFY(!note.contains(u'\n'));
    QVERIFY(!note.contains(empty.path())); // short: the name, not the whole path
    window->close();
    waitForDeletion();

    // A table page missing beside others: the window stays and names that page.
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copyLesson(dir.path()));
    QVERIFY(QFile::remove(dir.filePath(u"passive voice.htm"_s)));
    frmTAB tables(dir.path());
    QTest::mouseClick(tables.btn4, Qt::LeftButton);
    QVERIFY(shownText(tables.WebBrowser1).contains(u"passive voice.htm"_s));
    // A click on a page that exists, right after the failed one, shows that the missing page did
    // not leave the view stuck on its note.
    QTest::mouseClick(tables.btn5, Qt::LeftButton);
    QVERIFY(shownText(tables.WebBrowser1).contains(u"Действительный залог."_s));
}

void PageWindowsTest::pagesBeyondTheLayoutsBoundsOpen_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("body"); // "DIR" stands for the lesson's folder in both
    // Text that has to be found in the view. It stands after or inside the difficult part, or is
    // the note itself where the page is expected to be cut.
    QTest::addColumn<QString>("phrase");

    // Tables, rows and cells are closed in full, so the depth comes from the markup as written and
    // not from the parser's repairs.
    QTest::newRow("5000 nested tables") << QString()
                                        << u"<table><tr><td>"_s.repeated(5000) + u"глубоко"_s
            + u"</td></tr></table>"_s.repeated(5000)
                                        << u"глубоко"_s;
    // Beyond MaxElementDepth the parser is not asked to nest: minutes each before.
    QTest::newRow("100000 nested <b>") << QString()
                                       << u"<b>"_s.repeated(100000) + u"глубоко"_s + u"</b>"_s.repeated(100000)
                                       << u"глубоко"_s;
    QTest::newRow("100000 nested <div>") << QString()
                                         << u"<div>"_s.repeated(100000) + u"глубоко"_s + u"</div>"_s.repeated(100000)
                                         << u"глубоко"_s;
    QTest::newRow("30000 nested blockquotes")
        << QString() << u"<blockquote>"_s.repeated(30000) + u"глубоко"_s + u"</blockquote>"_s.repeated(30000)
        << u"глубоко"_s;
    // Each "</br>" takes the parser back into the cell of the table just
    // closed: 5000 tables nested, as many as overflowed the stack.
    QTest::newRow("5000 tables taken back in by </br>")
        << QString() << u"<table><tr><td><br></td></tr></table></br>"_s.repeated(5000) + u"глубоко"_s << u"глубоко"_s;
    QTest::newRow("cellpadding=40000000")
        << QString() << u"<table cellpadding=40000000><tr><td>поля</td></tr></table>"_s << u"поля"_s;
    QTest::newRow("padding of 4e7 px in a style sheet")
        << QString() << u"<style>td { padding: 4e7px }</style><table><tr><td>поля</td></tr></table>"_s << u"поля"_s;
    // Pages the layout never finished, or took minutes for: the rest is
    // cut, where a note says so.
    const QString cut = u"Дальше страница не показана"_s;
    // These rows look for the note, not for page text: 2200 x 4000 px is 8,800,000 px of height
    // from line-height alone.
    QTest::newRow("2200 paragraphs of line-height 4000px")
        << QString() << u"<p style=\"line-height: 4000px\">x</p>\n"_s.repeated(2200) << cut;
    QTest::newRow("2300 paragraphs with margins of 4000px from a style sheet")
        << u"<style>p { margin-bottom: 4000px }</style>"_s << u"<p>x</p>\n"_s.repeated(2300) << cut;
    QTest::newRow("629000 line breaks") << QString() << u"x<br>"_s.repeated(629000) << cut;
    // "<p>x</p>" is 8 characters, so this makes 2,560,000 / 8 = 320,000 paragraphs.
    QTest::newRow("2.5 MB of paragraphs") << QString() << u"<p>x</p>"_s.repeated(2500 * 1024 / 8) << cut;
    // 20000 rows of 10 cells. The rows and the table itself are left open, so the parser also has
    // to close them.
    QTest::newRow("200000 table cells") << QString()
                                        << u"<table>"_s
            + (u"<tr>"_s + u"<td>x</td>"_s.repeated(10) + u"</tr>"_s).repeated(20000)
                                        << cut;
    QTest::newRow("300000 elements in a paragraph") << QString() << u"<b>x</b>"_s.repeated(300000) << cut;
    // Within bounds once its size is clamped.
    QTest::newRow("2200 paragraphs of text 4000px high")
        << QString() << u"<p style=\"font-size: 4000px\">x</p>\n"_s.repeated(2200) + u"<p>конец</p>"_s << u"конец"_s;
#ifdef Q_OS_UNIX
    // Neither a FIFO nor a device is ever opened for reading, by the view
    // or by the text layout behind it.
    QTest::newRow("FIFO as a picture") << QString() << u"<img src=fifo.png>рисунок"_s << u"рисунок"_s;
    QTest::newRow("FIFO as a picture, by its full path")
        << QString() << u"<img src=\"DIR/fifo.png\">рисунок"_s << u"рисунок"_s;
    QTest::newRow("FIFO as a background")
        << QString() << u"<table background=fifo.png><tr><td>фон</td></tr></table>"_s << u"фон"_s;
    // The device is reached in two ways: through a link with a picture's name in the lesson
    // folder, and by its own absolute path.
    QTest::newRow("device as a picture") << QString() << u"<img src=zero.png><img src=\"/dev/zero\">рисунок"_s
                                         << u"рисунок"_s;
    QTest::newRow("FIFO as a style sheet")
        << u"<link rel=stylesheet type=\"text/css\" href=fifo.css>"_s << u"<p>стиль</p>"_s << u"стиль"_s;
    QTest::newRow("FIFO as a style sheet, by its full path")
        << u"<link rel=stylesheet type=\"text/css\" href=\"DIR/fifo.css\">"_s << u"<p>стиль</p>"_s << u"стиль"_s;
#else
    // Neither a file another program holds nor a device's name (CON would
    // wait for the keyboard) is ever opened as a picture or a style sheet.
    QTest::newRow("locked file as a picture") << QString() << u"<img src=locked.png>рисунок"_s << u"рисунок"_s;
    QTest::newRow("locked file as a picture, by its full path")
        << QString() << u"<img src=\"DIR/locked.png\">рисунок"_s << u"рисунок"_s;
    QTest::newRow("locked file as a background")
        << QString() << u"<table background=locked.png><tr><td>фон</td></tr></table>"_s << u"фон"_s;
    QTest::newRow("device names as pictures")
        << QString() << u"<img src=con.png><img src=NUL><img src=\"DIR/com1.png\">рисунок"_s << u"рисунок"_s;
    QTest::newRow("locked file as a style sheet")
        << u"<link rel=stylesheet type=\"text/css\" href=locked.css>"_s << u"<p>стиль</p>"_s << u"стиль"_s;
    QTest::newRow("device name as a style sheet")
        << u"<link rel=stylesheet type=\"text/css\" href=con.css>"_s << u"<p>стиль</p>"_s << u"стиль"_s;
#endif
    QTest::newRow("header claiming 100000 x 100000") << QString() << u"<img src=huge.png>рисунок"_s << u"рисунок"_s;
}

void PageWindowsTest::pagesBeyondTheLayoutsBoundsOpen()
{
    QFETCH(QString, head);
    QFETCH(QString, body);
    QFETCH(QString, phrase);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
#ifdef Q_OS_UNIX
    // mkfifo takes a path in the file system's own bytes, which encodeName supplies.
    const QByteArray fifo = QFile::encodeName(dir.filePath(u"fifo.png"_s));
    const QByteArray fifoCss = QFile::encodeName(dir.filePath(u"fifo.css"_s));
    // Opening a FIFO for reading blocks until someone writes to it, and nobody does here, so a
    // view that opened it would hang the test.
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    QCOMPARE(mkfifo(fifoCss.constData(), 0600), 0);
    // Reading /dev/zero has no end, so a loader that reads to the end of the file would not
    // return.
    QVERIFY(QFile::link(u"/dev/zero"_s, dir.filePath(u"zero.png"_s)));
    // Names that must come back as the empty picture. They are asked for in every row, also where
    // the page does not mention them.
    const char *const unshown[] = { "fifo.png", "zero.png", "huge.png" };
#else
    // Held in named variables so that both last until the test returns, beyond the final resource
    // checks.
    const FileLock lockedPng(dir.filePath(u"locked.png"_s));
    const FileLock lockedCss(dir.filePath(u"locked.css"_s));
    QVERIFY(lockedPng.isValid() && lockedCss.isValid());
    const char *const unshown[] = { "locked.png", "con.png", "NUL", "huge.png" };
#endif
    // The length is given because the literal contains zero bytes, at which a plain string
    // constructor would stop. The file ends after its header and has no pixel data.
    writeFile(dir.filePath(u"huge.png"_s),
        QByteArray(
            "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x06\x00\x00\x00\xa8\x52\x0b\xc8",
            33));
    QString html = u"<html><head>"_s + head + u"</head><body>"_s + body + u"</body></html>"_s;
    // Replaced after assembly, so it works in head and body alike. It would also hit any other
    // capital "DIR", so rows must not use those letters for something else.
    html.replace(u"DIR"_s, dir.path());
    // Written as Windows-1251 because the page declares no charset and is read that way; in
    // another encoding the Cyrillic phrases would not match.
    writeFile(dir.filePath(u"slovar1.htm"_s), encodeCp1251(html));

    frmSLOVAR window(dir.path());
    window.show();
    // Waits until the window is really on screen, so the page goes through layout and painting and
    // not just parsing.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PageView *view = window.WebBrowser1;
    // The text can run to megabytes, so a failure prints only its first 200 characters.
    QVERIFY2(shownText(view).contains(phrase), qPrintable(shownText(view).left(200)));
    QVERIFY(!window.grab().isNull());
    // Layout may be done piece by piece from the top. Jumping to the end and painting again forces
    // the tail of the page through it as well.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QVERIFY(!window.grab().isNull());
    // What was not shown is an empty picture, not a picture of the file.
    for (const char *name : unshown) {
        const QVariant shown
            = view->document()->resource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(name)));
        QCOMPARE(qvariant_cast<QPixmap>(shown).size(), QSize(1, 1));
    }
}

void PageWindowsTest::onePictureUnderManyNamesIsDecodedOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copyLesson(dir.path()));
    QString html = u"<html><body>"_s;
    // The query makes each name a different resource to the document, while the file behind it
    // stays the same.
    for (int n = 1; n <= 60; ++n)
        html += u"<img src=\"slovar1_files/image001.png?%1\">"_s.arg(n);
    // One more spelling of the same file, through ".." and a fragment, so that equal paths have to
    // be recognised too and not only equal text before the "?".
    html += u"<img src=\"slovar1_files/../slovar1_files/image001.png#x\"></body></html>"_s;
    writeFile(dir.filePath(u"slovar1.htm"_s), html.toLatin1());

    frmSLOVAR window(dir.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTextDocument *document = window.WebBrowser1->document();
    // Copies of one pixmap share a cache key, while a pixmap decoded separately gets its own. The
    // number of different keys is thus the number of decodings behind the names.
    QSet<qint64> pictures;
    for (int n = 1; n <= 60; ++n) {
        const QVariant shown
            = document->resource(QTextDocument::ImageResource, QUrl(u"slovar1_files/image001.png?%1"_s.arg(n)));
        // Checked before the cast, which would quietly give a null pixmap for another type.
        QCOMPARE(shown.userType(), QMetaType::QPixmap);
        QCOMPARE(qvariant_cast<QPixmap>(shown).size(), QSize(4, 3));
        pictures.insert(qvariant_cast<QPixmap>(shown).cacheKey());
    }
    // One decoded picture behind every name.
    QCOMPARE(pictures.size(), 1);
}

void PageWindowsTest::picturesAreJudgedBeforeDecoding_data()
{
    QTest::addColumn<QString>("name");
    // Format name as QImageReader lists it, used to find out whether this Qt can show the picture
    // at all.
    QTest::addColumn<QByteArray>("reader");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown"); // 1 x 1 for nothing, as where this Qt has no such reader
    // Counted apart from what is shown. The two-entry icon shows 16 x 16 but counts 300 x 260 =
    // 78,000; the cut-short one shows nothing but counts 5600 x 5600 = 31,360,000. Pictures turned
    // away beforehand count 0.
    QTest::addColumn<qint64>("pixels"); // what the page's budget has admitted

    const QSize nothing(1, 1);
    QTest::newRow("icon saying 1x1 of a PNG of 600x600")
        << u"a.ico"_s << "ico"_ba << iconOf({ { 1, 1, encoded(filled({ 600, 600 }), "png") } }) << nothing << qint64(0);
    // The picture measures only 64 x 48, so its size gives no reason to refuse it; the cost lies
    // in the number of scans.
    QTest::newRow("JPEG of 30000 scans") << u"a.jpg"_s << "jpeg"_ba << progressiveJpegOfScans({ 64, 48 }, 30000)
                                         << nothing << qint64(0);
    // Qt reads an XBM, but it is not judged: not decoded.
    QTest::newRow("XBM named .png")
        << u"a.png"_s << "xbm"_ba
        << "#define a_width 8\n#define a_height 2\nstatic char a_bits[] = { 0x00, 0x00 };\n"_ba << nothing << qint64(0);
    // The bytes choose the reader, whatever the name says.
    QTest::newRow("GIF named .jpg") << u"a.jpg"_s << "gif"_ba << gifOf({ 7, 5 }, 0, 0, { 7, 5 }) << QSize(7, 5)
                                    << qint64(35);
    // An icon counts at its largest entry, though only its first is shown.
    QTest::newRow("icon of a bitmap and a PNG of 300x260")
        << u"a.ico"_s << "ico"_ba
        << iconOf({ { 16, 16, iconBitmap(16, 16) }, { 0, 0, encoded(filled({ 300, 260 }), "png") } }) << QSize(16, 16)
        << qint64(300 * 260);
    // Counted before it is decoded, at the size its PNG gives, not its directory.
    QTest::newRow("icon of a PNG of 5600x5600, cut short")
        << u"a.ico"_s << "ico"_ba << iconOf({ { 0, 0, pngHeader(5600, 5600) } }) << nothing << qint64(5600 * 5600);
}

void PageWindowsTest::picturesAreJudgedBeforeDecoding()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, reader);
    QFETCH(QSize, shown);
    QFETCH(qint64, pixels);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(name), bytes);
    writeFile(dir.filePath(u"slovar1.htm"_s),
        "<html><body><p>picture <img src=\"" + name.toLatin1() + "\"></p></body></html>");
    // Image readers can be plugins, so one may be absent. Only the expected size is lowered then;
    // the expected pixel count stays, as admission does not hang on the reader.
    if (shown != QSize(1, 1) && !QImageReader::supportedImageFormats().contains(reader))
        shown = QSize(1, 1);

    frmSLOVAR window(dir.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PageView *view = window.WebBrowser1;
    // Text beside the picture has to appear whatever becomes of the picture.
    QVERIFY(shownText(view).contains(u"picture"_s));
    const QVariant picture = view->document()->resource(QTextDocument::ImageResource, QUrl(name));
    QCOMPARE(picture.userType(), QMetaType::QPixmap);
    QCOMPARE(qvariant_cast<QPixmap>(picture).size(), shown);
    // Each page holds a single picture, so the view's total is that picture's share.
    QCOMPARE(view->picturePixels(), pixels);
}

void PageWindowsTest::screenReaderReadsThePage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("html");
    // Expected reading: cells are parted by tabs and rows by line breaks.
    QTest::addColumn<QString>("read");

    QTest::newRow("dictionary: a table between paragraphs")
        << u"frmSLOVAR"_s << u"slovar1.htm"_s << u"Словарь"_s
        << QByteArray("<p>words</p><table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table><p>end</p>")
        << u"words\na\tb\nc\td\n\nend"_s;
    QTest::newRow("translation: paragraphs and a line break")
        << u"frmGOODtrans"_s << u"translate.htm"_s << u"Верный перевод текста"_s
        << QByteArray("<p>one<br>two</p><p>three&nbsp;four</p>") << u"one\ntwo\nthree four"_s;
    // The cell spanning two columns gives one tab, not two, so its row reads "both", a tab and an
    // empty cell. The leading line break comes from the table standing first on the page. The
    // whole reading is 41 characters long.
    QTest::newRow("tables: a heading row, a span, empty and nested cells")
        << u"frmTAB"_s << u"infinitive.htm"_s << u"Форма1"_s
        << QByteArray("<table><tr><th>Form</th><th>Active</th><th>Passive</th></tr>"
                      "<tr><td colspan=2>both</td><td></td></tr>"
                      "<tr><td>x</td><td><table><tr><td>in1</td><td>in2</td></tr></table></td><td>z</td></tr></table>")
        // A table within a cell starts a line of its own.
        << u"\nForm\tActive\tPassive\nboth\t\nx\t\nin1\tin2\n\tz\n"_s;
}

void PageWindowsTest::screenReaderReadsThePage()
{
    QFETCH(QString, name);
    QFETCH(QString, page);
    QFETCH(QString, caption);
    QFETCH(QByteArray, html);
    QFETCH(QString, read);
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copyLesson(dir.path()));
    QFile file(dir.filePath(page));
    // Truncate drops the fixture's text, so only the row's markup is left. The file is closed
    // before the window is built, since buffered data might otherwise not be on disk when the page
    // is read.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write("<html><body>" + html + "</body></html>") > 0);
    file.close();
    const auto window = makeWindow(name, dir.path());
    auto *view = window->findChild<PageView *>(u"WebBrowser1"_s);
    QVERIFY(view);

    // The interface belongs to Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(view);
    QVERIFY(reader && reader->textInterface());
    // The view takes the window's caption as its name, so a reader announces which page has the
    // focus.
    QCOMPARE(reader->text(QAccessible::Name), caption);
    QVERIFY(reader->state().readOnly);
    QAccessibleTextInterface *text = reader->textInterface();
    // The end offset is exclusive, so 0 to characterCount() covers the whole page.
    const QString all = text->text(0, text->characterCount());
    QCOMPARE(all, read);
    // One character for each of the document's, so offsets are its positions.
    QCOMPARE(text->characterCount(), int(view->document()->toRawText().size()));
}

// Supplies main() with an application object. The moc include after it is needed because both
// Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(PageWindowsTest)
#include "tst_pagewindows.moc"
