/*
 * Drives the editor's dictionary and translation sections with simulated keys, clicks and pastes,
 * and compares what the table shows with the page bytes in the draft and, in some tests, with the
 * file on disk. A test first fills a temporary folder, because Harness loads the draft from it as
 * soon as it is built, and then shows the section in an active window. From there an edit travels
 * from cell to section to draft, and reaches the disk only through save(). Tests that change the
 * title or text in the draft itself must call reload() before they look at the section again.
 * Pages are mostly checked by decoding them with the page readers, so writing and reading are
 * tested as a pair.
 */
#include "console/NewLesson.h"
#include "editor/EditorPages.h"
#include "editor/LessonDraft.h"
#include "editor/ui/DictionarySection.h"
#include "editor/ui/TranslationSection.h"
#include "io/TextCodec.h"
#include "pages/ui/PageView.h"

#include "support/SampleLesson.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(QList<urok::DictionaryRow>)

namespace {

// Stands in for the desktop's handler of file: URLs.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Stays empty unless a file: URL is opened while this object is the registered handler, so an
    // empty list proves that no outside program was asked for.
    QList<QUrl> opened;
public slots:
    // setUrlHandler() finds this slot by the string "open", so a rename or another signature would
    // still compile and only fail at run time.
    void open(const QUrl &url) { opened.append(url); }
};

// A file that can't be opened gives the same empty array as an empty file. Comparing the result
// with non-empty bytes therefore also catches a missing file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate keeps the tail of a longer old file from surviving, and a short write counts as
// failure. The file closes on return, so a draft can be loaded from the folder right afterwards.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A section in a window of its own, shown and active, as the editor's
// window would hold it.
template <typename Section> struct Harness
{
    // The draft is read from `dir` here, before the window exists. Files written to the folder
    // after this point are not what the section opened with.
    explicit Harness(const QString &dir)
        : draft(LessonDraft::load(dir))
    {
        // The window is the section's parent and deletes it, so the raw pointer in `section` needs
        // no delete of its own.
        section = new Section(&draft, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(section);
        window.resize(1000, 700);
        window.show();
        window.activateWindow();
        // Keys go to the active window only.
        active = QTest::qWaitForWindowActive(&window);
        // Connected last, so `edits` counts only signals sent after the section is built and
        // shown. A test that expects 0 or 1 relies on this starting point.
        QObject::connect(section, &EditorSection::edited, &window, [this] { ++edits; });
    }

    // Gives null when no child of that type has the name. dictionaryRowsMoveAndGo() uses that to
    // tell a button's name from a key.
    template <typename T> T *find(const QString &name) const { return section->template findChild<T *>(name); }
    QTableWidget *table(const QString &name) const { return find<QTableWidget>(name); }
    bool showsForeignPage() const
    {
        // The null name matches a stack of any name, so this takes the stacked widget that
        // findChild() meets first in the section. A second stack placed inside the section could
        // change the answer.
        return find<QStackedWidget>(QString())->currentWidget()->objectName() == u"foreignPage";
    }

    // Must stay declared before `window`. Members are destroyed in reverse order, so the window
    // and the section inside it go first, while the draft the section points to still exists.
    LessonDraft draft;
    QWidget window;
    Section *section = nullptr;
    int edits = 0;
    // False if the window did not become active in time. Tests check it before anything else,
    // because the cell helpers find the open cell editor through the application's focus widget.
    bool active = false;
};

// Types `text` key by key; a key press carries its character, Cyrillic or
// a transcription sign too.
void typeText(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two QChars and must go out in one key event,
        // or the widget would receive two broken halves. For such a pair at index 3 the length is
        // 2, `i` moves to 4 here and the loop carries on at 5. A high surrogate at the very end
        // goes out alone.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

// Types into a cell as a teacher does: F2, everything selected, the text,
// Enter.
void typeIntoCell(QTableWidget *table, int row, int column, const QString &text)
{
    table->setFocus();
    table->setCurrentCell(row, column);
    QTest::keyClick(table, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    // A failed check returns from this helper only, not from the test that called it. The failure
    // is still recorded, but the caller goes on with the cell unchanged.
    QVERIFY(editor && editor->parentWidget() == table->viewport());
    // Selecting everything makes the typed text replace what the cell held instead of joining it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view takes the cell's text in a queued call.
    QCoreApplication::processEvents();
}

// Pastes into a cell, which is how a character no key gives gets there.
void pasteIntoCell(QTableWidget *table, int row, int column, const QString &text)
{
    table->setFocus();
    table->setCurrentCell(row, column);
    QTest::keyClick(table, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor->parentWidget() == table->viewport());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // Goes through the application's clipboard, so whatever it held before is replaced.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Reads the table as the user sees it, in the column order English, Russian, third field. All
// three cells of a row must hold an item, because the pointers from item() are used unchecked.
QList<DictionaryRow> shownRows(const QTableWidget *table)
{
    QList<DictionaryRow> rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows.append({ table->item(row, 0)->text(), table->item(row, 1)->text(), table->item(row, 2)->text() });
    return rows;
}

// Keeps just the English words, which is enough to show the order of rows. Whether the other cells
// moved along has to be checked on whole rows.
QStringList words(const QList<DictionaryRow> &rows)
{
    QStringList out;
    for (const DictionaryRow &row : rows)
        out << row.english;
    return out;
}

// The English words differ, so any change of order shows. The empty third field of the second row
// makes the tests cover a blank cell between filled ones.
const QList<DictionaryRow> ThreeRows { { u"arch"_s, u"арка"_s, u"сущ."_s }, { u"prove"_s, u"доказывать"_s, QString() },
    { u"drill"_s, u"сверлить"_s, u"гл."_s } };

} // namespace

class tst_PageSections : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void foreignDictionaryChoices_data();
    void foreignDictionaryChoices();
    void dictionaryEditsReadBack();
    void dictionaryRowsMoveAndGo_data();
    void dictionaryRowsMoveAndGo();
    void dictionaryRefusesControlCharacterAtItsCell();
    void dictionaryHeadingFollowsTitle();
    void unfilledPagesOpenAsEmptyTables();

    void translationEditsReadBack();
    void translationFollowsParagraphs_data();
    void translationFollowsParagraphs();
    void foreignTranslationReplaced();

private:
    // Replaced in init(), which Qt Test runs before each test and each data row. Replacing it
    // deletes the previous folder, so no test sees files left by another.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_PageSections::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_PageSections::foreignDictionaryChoices_data()
{
    // The values are object names, which the test passes to find() to get the button to click.
    QTest::addColumn<QString>("button");
    QTest::newRow("replace") << u"replaceWithTable"_s;
    QTest::newRow("keep") << u"keepAsIs"_s;
    QTest::newRow("open") << u"openInWordProcessor"_s;
}

void tst_PageSections::foreignDictionaryChoices()
{
    QFETCH(QString, button);
    QVERIFY(copySampleLesson(m_dir->path()));
    const QString path = m_dir->filePath(u"slovar1.htm"_s);
    const QByteArray original = fileBytes(path);
    const DictionaryReading sample = readDictionaryPage(original);
    // Guards the premise: if the sample's dictionary ever read as the editor's own page, there
    // would be no choice to offer and the test would check nothing.
    QCOMPARE(sample.origin, PageOrigin::Foreign);

    UrlRecorder recorder;
    // Set before the section exists, so any file: URL it opens lands in the recorder and does not
    // start a program on the machine running the tests.
    QDesktopServices::setUrlHandler(u"file"_s, &recorder, "open");
    Harness<DictionarySection> h(m_dir->path());
    QVERIFY(h.active);
    // Shown as the page window shows it, never as a table straight away.
    QVERIFY(h.showsForeignPage());
    auto *view = h.find<PageView>(u"WebBrowser1"_s);
    QVERIFY(view);
    // Compared as files rather than strings, so two spellings of one path still match.
    QCOMPARE(QFileInfo(view->currentPage()), QFileInfo(path));
    QVERIFY(view->toPlainText().contains(u"monument"_s));

    QTest::mouseClick(h.find<QPushButton>(button), Qt::LeftButton);
    // Unset before the checks below, since a failing check returns from the test at once and
    // `recorder` is a local object.
    QDesktopServices::unsetUrlHandler(u"file"_s);

    if (button == u"replaceWithTable") {
        QVERIFY(!h.showsForeignPage());
        QCOMPARE(shownRows(h.table(u"dictionaryTable"_s)), sample.page.rows);
        const DictionaryReading now = readDictionaryPage(h.draft.page(DraftPage::Dictionary));
        QCOMPARE(now.origin, PageOrigin::Editor);
        // Replacing keeps the rows the reader could find in the foreign page, but the title comes
        // from the draft, as the next check shows. The whole replacement counts as one edit.
        QCOMPARE(now.page.rows, sample.page.rows);
        QCOMPARE(now.page.title, h.draft.title());
        QCOMPARE(h.edits, 1);
        QVERIFY(h.draft.changedFiles().contains(u"slovar1.htm"_s));
        QVERIFY(recorder.opened.isEmpty());
        return;
    }
    // Nothing is written, now or when the lesson is saved.
    QVERIFY(h.showsForeignPage());
    QCOMPARE(h.edits, 0);
    QCOMPARE(h.draft.page(DraftPage::Dictionary), original);
    QVERIFY(!h.draft.changedFiles().contains(u"slovar1.htm"_s));
    // Saving is part of the check: a page left as it is must keep its exact bytes on disk even
    // after a successful save.
    QVERIFY(h.draft.save().ok());
    QCOMPARE(fileBytes(path), original);
    QCOMPARE(
        recorder.opened, button == u"openInWordProcessor" ? QList<QUrl> { QUrl::fromLocalFile(path) } : QList<QUrl>());
    QVERIFY(!h.find<QLabel>(u"foreignNote"_s)->text().isEmpty());
}

void tst_PageSections::dictionaryEditsReadBack()
{
    // With slovar1.htm named here, the section opens on an empty table instead of the foreign page
    // that the plain sample gives.
    QVERIFY(copySampleLesson(m_dir->path(), { u"slovar1.htm"_s }));
    Harness<DictionarySection> h(m_dir->path());
    QVERIFY(h.active);
    QTableWidget *table = h.table(u"dictionaryTable"_s);
    QVERIFY(!h.showsForeignPage());
    QCOMPARE(table->rowCount(), 0);

    // A row by the button, a second by the key, filled cell by cell.
    QTest::mouseClick(h.find<QPushButton>(u"addRow"_s), Qt::LeftButton);
    typeIntoCell(table, 0, 0, u"rivet"_s);
    typeIntoCell(table, 0, 1, u"заклёпка"_s);
    // Insert is pressed with row 0 current; the new row becomes row 1 and the current one, so
    // typing can go on there.
    QTest::keyClick(table, Qt::Key_Insert);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->currentRow(), 1);
    typeIntoCell(table, 1, 0, u"Champ de Mars"_s);
    typeIntoCell(table, 1, 1, u"Марсово поле"_s);
    // Phonetic signs, a combining tilde, angle brackets and an ampersand have to survive being
    // written as HTML and read back, with none of them taken for markup.
    typeIntoCell(table, 1, 2, u"[ˌʃɒ̃ də ˈmɑːs] <имя собств.> & всё"_s);

    const QList<DictionaryRow> expected { { u"rivet"_s, u"заклёпка"_s, QString() },
        { u"Champ de Mars"_s, u"Марсово поле"_s, u"[ˌʃɒ̃ də ˈmɑːs] <имя собств.> & всё"_s } };
    const QByteArray bytes = h.draft.page(DraftPage::Dictionary);
    const DictionaryReading reading = readDictionaryPage(bytes);
    QCOMPARE(reading.origin, PageOrigin::Editor);
    QCOMPARE(reading.page.rows, expected);
    // Stricter than comparing rows: the section must store exactly the bytes that
    // dictionaryPageBytes() makes from the same title and rows.
    QCOMPARE(bytes, dictionaryPageBytes({ h.draft.title(), expected }).bytes);
    QVERIFY(h.edits > 0);

    const DraftSaveResult saved = h.draft.save();
    QVERIFY2(saved.ok(), qPrintable(saved.reason));
    // Read from the disk, not from the draft, so this covers the save itself.
    QCOMPARE(readDictionaryPage(fileBytes(m_dir->filePath(u"slovar1.htm"_s))).page.rows, expected);
}

void tst_PageSections::dictionaryRowsMoveAndGo_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("action"); // a button's name, or a key
    QTest::addColumn<QStringList>("expected");
    const QString arch = u"arch"_s, prove = u"prove"_s, drill = u"drill"_s;
    // Row 1 is "prove"; moved up, it changes places with "arch" and gives prove, arch, drill. The
    // order expected by the other moves follows in the same way from the starting order arch,
    // prove, drill.
    QTest::newRow("up by button") << 1 << u"moveRowUp"_s << QStringList { prove, arch, drill };
    QTest::newRow("down by button") << 0 << u"moveRowDown"_s << QStringList { prove, arch, drill };
    QTest::newRow("up by Alt+Up") << 2 << u"Alt+Up"_s << QStringList { arch, drill, prove };
    QTest::newRow("down by Alt+Down") << 1 << u"Alt+Down"_s << QStringList { arch, drill, prove };
    // At either end a move must do nothing: no wrap to the other end and no lost row.
    QTest::newRow("first row up stays") << 0 << u"Alt+Up"_s << QStringList { arch, prove, drill };
    QTest::newRow("last row down stays") << 2 << u"Alt+Down"_s << QStringList { arch, prove, drill };
    QTest::newRow("remove by button") << 1 << u"removeRow"_s << QStringList { arch, drill };
    // "Ctrl+Del" is how QKeySequence spells Ctrl+Delete in text; the string is parsed as a key
    // sequence later.
    QTest::newRow("remove by Ctrl+Delete") << 2 << u"Ctrl+Del"_s << QStringList { arch, prove };
}

void tst_PageSections::dictionaryRowsMoveAndGo()
{
    QFETCH(int, row);
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    QVERIFY(copySampleLesson(m_dir->path(), { u"slovar1.htm"_s }));
    // Written before the Harness is built, since its constructor loads the draft from the folder.
    QVERIFY(writeBytes(
        m_dir->filePath(u"slovar1.htm"_s), dictionaryPageBytes({ u"The Iron Lady of Paris"_s, ThreeRows }).bytes));
    Harness<DictionarySection> h(m_dir->path());
    QVERIFY(h.active);
    QTableWidget *table = h.table(u"dictionaryTable"_s);
    QCOMPARE(shownRows(table), ThreeRows);

    table->setFocus();
    // The row actions work on the current row, so it is set before the click or the key.
    table->setCurrentCell(row, 1);
    // For an action such as "Alt+Up" no button has that name, the pointer is null and the text is
    // used as a key sequence instead.
    if (auto *button = h.find<QPushButton>(action)) {
        // A disabled button ignores a click, and the order check would then fail without showing
        // why.
        if (!button->isEnabled())
            QFAIL("the button is disabled");
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        const QKeySequence keys(action);
        QTest::keySequence(table, keys);
    }

    QCOMPARE(words(shownRows(table)), expected);
    // Each row moves whole, and the draft holds the table.
    const DictionaryReading reading = readDictionaryPage(h.draft.page(DraftPage::Dictionary));
    QCOMPARE(reading.page.rows, shownRows(table));
    // The order check saw English words only. Finding each row among the originals proves that its
    // translation and third field moved with it.
    for (const DictionaryRow &moved : reading.page.rows)
        QVERIFY(ThreeRows.contains(moved));
}

void tst_PageSections::dictionaryRefusesControlCharacterAtItsCell()
{
    QVERIFY(copySampleLesson(m_dir->path(), { u"slovar1.htm"_s }));
    QVERIFY(writeBytes(
        m_dir->filePath(u"slovar1.htm"_s), dictionaryPageBytes({ u"The Iron Lady of Paris"_s, ThreeRows }).bytes));
    Harness<DictionarySection> h(m_dir->path());
    QVERIFY(h.active);
    QTableWidget *table = h.table(u"dictionaryTable"_s);
    QLabel *problems = h.find<QLabel>(u"dictionaryProblems"_s);
    const QByteArray before = h.draft.page(DraftPage::Dictionary);

    // The escape takes exactly four hex digits, so the Cyrillic letter after it stays a letter of
    // its own.
    pasteIntoCell(table, 1, 1, u"доказ\u0007ывать"_s);
    QCOMPARE(table->item(1, 1)->text(), u"доказ\u0007ывать"_s);
    QCOMPARE(h.section->refusals().size(), 1);
    const PageRefusal refusal = h.section->refusals().constFirst();
    // The refusal counts from 1, the table from 0: table row 1 is reported as row 2. The position
    // counts from 1 as well, with five letters before the control character, which makes it 6.
    QCOMPARE(refusal.row, 2);
    QCOMPARE(refusal.field, PageField::Russian);
    QCOMPARE(refusal.position, 6);
    // Marked at its cell, said under the table, and not written.
    QVERIFY(table->item(1, 1)->data(Qt::BackgroundRole).isValid());
    // Only the refused cell is marked; its neighbour in the same row stays plain.
    QVERIFY(!table->item(1, 0)->data(Qt::BackgroundRole).isValid());
    QCOMPARE(table->item(1, 1)->toolTip(), refusal.reason);
    QVERIFY(refusal.reason.contains(u"U+0007"_s));
    QVERIFY(problems->isVisible());
    QVERIFY(problems->text().contains(refusal.reason));
    // While a cell is refused the draft keeps its earlier page, so table and draft differ on
    // purpose until the cell is corrected.
    QCOMPARE(h.draft.page(DraftPage::Dictionary), before);

    // A reload keeps what was typed, refused cell and all.
    h.section->reload();
    QCOMPARE(table->item(1, 1)->text(), u"доказ\u0007ывать"_s);

    // Correcting the cell clears the refusal, the label and the mark together, and the row reaches
    // the draft again.
    typeIntoCell(table, 1, 1, u"доказывать (что-либо)"_s);
    QVERIFY(h.section->refusals().isEmpty());
    QVERIFY(!problems->isVisible());
    QVERIFY(!table->item(1, 1)->data(Qt::BackgroundRole).isValid());
    QCOMPARE(
        readDictionaryPage(h.draft.page(DraftPage::Dictionary)).page.rows.at(1).russian, u"доказывать (что-либо)"_s);
}

void tst_PageSections::dictionaryHeadingFollowsTitle()
{
    QVERIFY(copySampleLesson(m_dir->path(), { u"slovar1.htm"_s }));
    QVERIFY(writeBytes(
        m_dir->filePath(u"slovar1.htm"_s), dictionaryPageBytes({ u"The Iron Lady of Paris"_s, ThreeRows }).bytes));
    Harness<DictionarySection> h(m_dir->path());
    QVERIFY(h.active);
    // The page already carries the lesson's title, so this reload has nothing to update and must
    // not count as an edit or mark the file as changed.
    h.section->reload();
    QCOMPARE(h.edits, 0);
    QVERIFY(!h.draft.changedFiles().contains(u"slovar1.htm"_s));

    h.draft.setTitle(u"The Eiffel Tower"_s);
    h.section->reload();
    // One reload after a new title rewrites the page once, with the new heading and the same rows.
    QCOMPARE(h.edits, 1);
    const DictionaryReading reading = readDictionaryPage(h.draft.page(DraftPage::Dictionary));
    QCOMPARE(reading.page.title, u"The Eiffel Tower"_s);
    QCOMPARE(reading.page.rows, ThreeRows);
}

void tst_PageSections::unfilledPagesOpenAsEmptyTables()
{
    // The first line becomes the title and blank lines part the paragraphs, so this text gives one
    // title row and two paragraph rows, the 3 expected below.
    const NewLessonPlan plan
        = planNewLesson("A New Lesson\r\n\r\nOne paragraph here.\r\n\r\nAnd a second one.\r\n", {});
    QVERIFY2(plan.ok(), qPrintable(plan.refusal));
    for (const NewLessonFile &file : plan.files)
        QVERIFY(writeBytes(m_dir->filePath(file.name), file.bytes));
    // Unfilled is an origin apart from Foreign and Editor: such a page opens as a table at once,
    // with no question about replacing it.
    QCOMPARE(readDictionaryPage(fileBytes(m_dir->filePath(u"slovar1.htm"_s))).origin, PageOrigin::Unfilled);

    Harness<DictionarySection> dictionary(m_dir->path());
    QVERIFY(dictionary.active);
    QVERIFY(!dictionary.showsForeignPage());
    QCOMPARE(dictionary.table(u"dictionaryTable"_s)->rowCount(), 0);

    // Has a draft of its own, loaded from the same folder, so the two sections don't share any
    // edits.
    Harness<TranslationSection> translation(m_dir->path());
    QVERIFY(translation.active);
    QVERIFY(!translation.showsForeignPage());
    QTableWidget *table = translation.table(u"translationTable"_s);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(1, 0)->text(), u"One paragraph here."_s);
    QCOMPARE(table->item(2, 1)->text(), QString());
    // Two paragraphs without a translation yet are not a mismatch worth a warning.
    QVERIFY(!translation.find<QLabel>(u"translationCounts"_s)->isVisible());

    // Opening writes nothing.
    QVERIFY(dictionary.draft.changedFiles().isEmpty());
    QVERIFY(translation.draft.changedFiles().isEmpty());
}

void tst_PageSections::translationEditsReadBack()
{
    QVERIFY(copySampleLesson(m_dir->path()));
    const TranslationReading sample = readTranslationPage(fileBytes(m_dir->filePath(u"translate.htm"_s)));
    QCOMPARE(sample.origin, PageOrigin::Editor);
    Harness<TranslationSection> h(m_dir->path());
    QVERIFY(h.active);
    QTableWidget *table = h.table(u"translationTable"_s);
    // Row 0 holds the title and row n the paragraph with index n - 1, so five paragraphs need six
    // rows and row 2 shows paragraph 1.
    QCOMPARE(table->rowCount(), 1 + 5);
    QCOMPARE(table->item(0, 0)->text(), u"The Iron Lady of Paris"_s);
    QCOMPARE(table->item(2, 0)->text(), h.draft.text().split(u"\n\n"_s).at(1));
    QCOMPARE(table->item(2, 1)->text(), sample.page.paragraphs.at(1));
    // The English is the text's, not for typing.
    QVERIFY(!(table->item(2, 0)->flags() & Qt::ItemIsEditable));

    typeIntoCell(table, 2, 1, u"Башню построили за два года — 18 038 деталей & 2,5 млн заклёпок."_s);
    typeIntoCell(table, 0, 1, u"Железная леди"_s);

    const TranslationReading reading = readTranslationPage(h.draft.page(DraftPage::Translation));
    QCOMPARE(reading.origin, PageOrigin::Editor);
    QCOMPARE(reading.page.title, u"Железная леди"_s);
    QStringList expected = sample.page.paragraphs;
    expected[1] = u"Башню построили за два года — 18 038 деталей & 2,5 млн заклёпок."_s;
    QCOMPARE(reading.page.paragraphs, expected);
    // An exact list, so it also proves that editing translations leaves the lesson's other files
    // unchanged.
    QCOMPARE(h.draft.changedFiles(), QStringList { u"translate.htm"_s });
}

void tst_PageSections::translationFollowsParagraphs_data()
{
    QTest::addColumn<QString>("edit"); // on the draft's text, by paragraph
    // The number of English paragraphs after the edit. The sample has five translations, so any
    // other number must bring the warning.
    QTest::addColumn<int>("englishCount");
    QTest::addColumn<bool>("warned");
    QTest::newRow("word changed") << u"change"_s << 5 << false;
    QTest::newRow("paragraph added") << u"add"_s << 6 << true;
    QTest::newRow("paragraphs joined") << u"join"_s << 4 << true;
}

void tst_PageSections::translationFollowsParagraphs()
{
    QFETCH(QString, edit);
    QFETCH(int, englishCount);
    QFETCH(bool, warned);
    QVERIFY(copySampleLesson(m_dir->path()));
    Harness<TranslationSection> h(m_dir->path());
    QVERIFY(h.active);
    QTableWidget *table = h.table(u"translationTable"_s);
    QLabel *counts = h.find<QLabel>(u"translationCounts"_s);
    QVERIFY(!counts->isVisible());
    // A translation typed, not yet saved, goes along as well.
    typeIntoCell(table, 5, 1, u"Последний абзац."_s);
    QStringList russian;
    for (int row = 1; row <= 5; ++row)
        russian << table->item(row, 1)->text();
    // Taken after the cell was typed, so the later comparison covers the unsaved translation as
    // well.
    const QByteArray page = h.draft.page(DraftPage::Translation);

    QStringList paragraphs = h.draft.text().split(u"\n\n"_s);
    QCOMPARE(paragraphs.size(), 5);
    // "change" keeps five paragraphs, "add" puts a sixth in second place, and "join" appends the
    // third to the second, which leaves four.
    if (edit == u"change")
        paragraphs[0].replace(u"1886"_s, u"1884"_s);
    else if (edit == u"add")
        paragraphs.insert(1, u"A new paragraph."_s);
    else
        paragraphs[1] = paragraphs[1] + u' ' + paragraphs.takeAt(2);
    h.draft.setText(paragraphs.join(u"\n\n"_s));
    h.section->reload();

    // The translations stay in their order and are not rewritten.
    QCOMPARE(h.draft.page(DraftPage::Translation), page);
    // The longer side sets the number of rows, plus one for the title: 7 after "add", 6 after
    // "join" or "change". No translation loses its row when the English gets shorter.
    QCOMPARE(table->rowCount(), 1 + qMax(englishCount, 5));
    for (int row = 1; row <= 5; ++row)
        QCOMPARE(table->item(row, 1)->text(), russian.at(row - 1));
    for (int row = 1; row <= englishCount; ++row)
        QCOMPARE(table->item(row, 0)->text(), paragraphs.at(row - 1));
    QCOMPARE(counts->isVisible(), warned);
    if (warned) {
        QVERIFY(counts->text().contains(QString::number(englishCount)));
        QVERIFY(counts->text().contains(u"5"_s));
    }
    // After "join" the fifth translation has no paragraph beside it. Its row stays and the English
    // cell says that the text has no such paragraph.
    if (englishCount < 5)
        QCOMPARE(table->item(5, 0)->text(), u"(в тексте нет этого абзаца)"_s);
}

void tst_PageSections::foreignTranslationReplaced()
{
    QVERIFY(copySampleLesson(m_dir->path(), { u"translate.htm"_s }));
    // The generator tag is what the section's reason must mention. The line break inside the
    // second paragraph has to come out as a single space, as HTML treats it.
    const QByteArray foreign
        = encodeCp1251(u"<html><head><meta name=\"generator\" content=\"LibreOffice\"></head><body>"
                       u"<p>Первый абзац.</p><p>Второй\r\n абзац.</p></body></html>"_s);
    QVERIFY(writeBytes(m_dir->filePath(u"translate.htm"_s), foreign));
    Harness<TranslationSection> h(m_dir->path());
    QVERIFY(h.active);
    QVERIFY(h.showsForeignPage());
    QVERIFY(h.find<QLabel>(u"foreignReason"_s)->text().contains(u"LibreOffice"_s));
    // Until the user chooses, the draft holds the foreign page byte for byte.
    QCOMPARE(h.draft.page(DraftPage::Translation), foreign);

    QTest::mouseClick(h.find<QPushButton>(u"replaceWithTable"_s), Qt::LeftButton);
    QVERIFY(!h.showsForeignPage());
    QTableWidget *table = h.table(u"translationTable"_s);
    QCOMPARE(table->item(1, 1)->text(), u"Первый абзац."_s);
    QCOMPARE(table->item(2, 1)->text(), u"Второй абзац."_s);
    QCOMPARE(table->item(3, 1)->text(), QString());
    // Two translations for five paragraphs: said, and written in place.
    QVERIFY(h.find<QLabel>(u"translationCounts"_s)->isVisible());
    const TranslationReading reading = readTranslationPage(h.draft.page(DraftPage::Translation));
    QCOMPARE(reading.origin, PageOrigin::Editor);
    // The list is padded with empty strings to the five paragraphs of the text, so a translation's
    // place in it always matches its paragraph.
    QCOMPARE(reading.page.paragraphs,
        (QStringList { u"Первый абзац."_s, u"Второй абзац."_s, QString(), QString(), QString() }));
}

// Q_OBJECT classes declared in a .cpp need their moc code included in that same file, after the
// classes are complete, which is why the include comes last.
QTEST_MAIN(tst_PageSections)
#include "tst_pagesections.moc"
