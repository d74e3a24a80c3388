// «Редактор урока» driven as a teacher drives it, against the files it saves.
#include "editor/EditorPages.h"
#include "editor/KeyRealign.h"
#include "editor/ui/EditorSection.h"
#include "editor/ui/KeysSection.h"
#include "editor/ui/LessonEditor.h"
#include "editor/ui/TextSection.h"
#include "io/TextCodec.h"
#include "teacher/PasswordHash.h"

#include "support/EnforcedPermissions.h"
#include "support/Files.h"
#include "support/Modal.h"
#include "support/SampleLesson.h"
#include "support/ZipBuilder.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {

// The files a saved copy must hold; the copy test compares them one by one with the originals.
const QStringList LessonFiles { u"tt.dll"_s, u"flag1.dll"_s, u"flag2.dll"_s, u"flag3.dll"_s, u"flag4.dll"_s,
    u"flag5.dll"_s, u"vop.dll"_s, u"predloj.dll"_s, u"slovar1.htm"_s, u"translate.htm"_s, u"urok.ini"_s };

// A snapshot by name and content. Comparing two of them shows changed bytes as well as files added
// or removed, so a refused save that left a stray file behind would be noticed too.
QMap<QString, QByteArray> filesOf(const QString &dir)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files))
        files.insert(name, readFile(QDir(dir).filePath(name)));
    return files;
}

// The lines of a lesson file as the program reads them (Windows-1251, CR LF).
QStringList linesOf(const QString &path)
{
    // "A\r\nB\r\n" splits into "A", "B" and an empty string; the last is dropped, leaving two
    // lines. An empty line in the middle stays, so indexes keep to the file's line numbers less
    // one.
    QStringList lines = decodeCp1251(readFile(path)).split(u"\r\n"_s);
    // A line end at the very end opens no further line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// The window on a copy of the sample, shown.
struct Editor
{
    // Declared before the window, so it is destroyed after it: the folder is still there while the
    // window closes down.
    QTemporaryDir dir;
    std::unique_ptr<LessonEditor> window;

    // Gives false instead of failing by itself, so callers wrap it in QVERIFY. Tests that need a
    // changed lesson do these steps by hand, since the files must be altered before the window is
    // made.
    bool open()
    {
        if (!dir.isValid() || !copySampleLesson(dir.path()))
            return false;
        window = std::make_unique<LessonEditor>(dir.path(), QStringLiteral(UROK_SAMPLE_LESSON));
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // Changes the section by a real click in the list, so the window's own switching is tested
    // along the way. The result is null unless exactly one entry has this name.
    QWidget *section(const QString &name) const
    {
        auto *list = window->findChild<QListWidget *>(u"sections"_s);
        const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
        if (items.size() != 1)
            return nullptr;
        // visualItemRect() is in the viewport's coordinates, so the click goes to the viewport and
        // not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
        return window->findChild<QStackedWidget *>(u"sectionStack"_s)->currentWidget();
    }

    // Finding a control also brings its section to the front, as a teacher would have to. Null
    // comes back when the section or a control of that name and type is not there.
    template <typename T> T *in(const QString &sectionName, const QString &control) const
    {
        QWidget *shown = section(sectionName);
        return shown ? shown->findChild<T *>(control) : nullptr;
    }

    // When saving brings up a message box, this returns after the box is closed, so answer() must
    // be called before it.
    void clickSave() const { QTest::mouseClick(window->findChild<QPushButton *>(u"save"_s), Qt::LeftButton); }
};

// Types `text` as a keyboard would; QTest::keyClicks knows ASCII only.
void type(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        // A character outside the basic plane takes two UTF-16 units and must arrive in one key
        // event, or the widget would get two broken halves. For U+1F600 the length is 2, and the
        // loop then steps over the second half.
        const qsizetype length = c.isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

// Replaces what a line edit holds, by the keyboard.
void retype(QLineEdit *edit, const QString &text)
{
    // Typing over the selection is what removes the old text. With an empty `text` nothing is
    // typed and the old content stays.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    type(edit, text);
}

// Answers the next message box with the button that says `text`, keeping
// what the box said.
void answer(const QString &text, QString *said = nullptr)
{
    // The lambda runs later, when the box is up, and writes through `said`; the caller's string
    // must still exist then.
    whenModal([text, said](QMessageBox *box) {
        if (said)
            *said = box->text();
        for (QAbstractButton *button : box->buttons()) {
            // The whole text has to match, with any & of a shortcut in it.
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        // With no such button the box is still closed, so the test goes on to fail at its checks
        // and does not hang in the modal loop.
        box->reject();
    });
}

} // namespace

// Each test opens its own window on its own copy of the sample, works the controls, and then reads
// the folder again to see what was really written. Controls are found by object name, so renaming
// one in the editor breaks the tests that look for it.
class TestLessonEditor : public QObject
{
    Q_OBJECT

private slots:
    void sectionsInTheirOrder();
    void editTitleAndQuestionThenSave();
    void refusedCellOfAPageStopsTheSave();
    void keysOpenWithTheLessonsTask4Password();
    void findingOpensItsSectionAndLine_data();
    void findingOpensItsSectionAndLine();
    void textLineSelectsItsWord();
    void countFollowsTheText_data();
    void countFollowsTheText();
    void badCharacterShownAndSaveRefused_data();
    void badCharacterShownAndSaveRefused();
    void manyProblemsSaidInPart();
    void textFromFile_data();
    void textFromFile();
    void failedSaveNamesTheFiles();
    void closingWithChangesAsks_data();
    void closingWithChangesAsks();
    void droppedMarksSaidBeforeSaving_data();
    void droppedMarksSaidBeforeSaving();
    void readOnlyFolderOffersACopy();
    void newLessonByTheNewLessonRules();
};

void TestLessonEditor::sectionsInTheirOrder()
{
    Editor editor;
    QVERIFY(editor.open());
    auto *list = editor.window->findChild<QListWidget *>(u"sections"_s);
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    // One section per part of the lesson, in the lesson's order.
    QCOMPARE(names,
        (QStringList { u"Текст"_s, u"Вопросы"_s, u"Предложения"_s, u"Словарь"_s, u"Перевод"_s, u"Ключи"_s, u"Пароли"_s,
            u"Проверка"_s }));
    QVERIFY(editor.window->windowTitle().contains(QDir::toNativeSeparators(editor.dir.path())));
    // Loading alone must not count as a change, or closing an untouched lesson would ask about
    // saving.
    QVERIFY(!editor.window->isWindowModified());
    QCOMPARE(editor.window->findChild<QPushButton *>(u"save"_s)->text(), u"&Сохранить"_s);
}

// A cell the page refused is not in the draft: saving then would quietly
// leave it out, so the save is refused until it is mended.
void TestLessonEditor::refusedCellOfAPageStopsTheSave()
{
    Editor editor;
    QVERIFY(editor.dir.isValid() && copySampleLesson(editor.dir.path()));
    // Gives the dictionary a single known row before the window loads it, so cell (0, 1) is surely
    // the translation of "tower".
    QVERIFY(writeBytes(QDir(editor.dir.path()).filePath(u"slovar1.htm"_s),
        dictionaryPageBytes({ u"The Iron Lady of Paris"_s, { { u"tower"_s, u"башня"_s, {} } } }).bytes));
    editor.window = std::make_unique<LessonEditor>(editor.dir.path(), QStringLiteral(UROK_SAMPLE_LESSON));
    editor.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.window.get()));
    // A good change in another section. It shows that the save is refused as a whole: vop.dll must
    // not be written either while the dictionary has a bad cell.
    retype(editor.in<QLineEdit>(u"Вопросы"_s, u"item3"_s), u"Кто построил башню?"_s);
    const QMap<QString, QByteArray> before = filesOf(editor.dir.path());

    auto *table = editor.in<QTableWidget>(u"Словарь"_s, u"dictionaryTable"_s);
    QVERIFY(table);
    table->setFocus();
    table->setCurrentCell(0, 1);
    // F2 opens the cell's own editor, a child of the viewport that takes the focus. The text has
    // to go into that widget, not into the table.
    QTest::keyClick(table, Qt::Key_F2);
    QWidget *cell = QApplication::focusWidget();
    QVERIFY(cell && cell->parentWidget() == table->viewport());
    // U+0007 is a control character, which the page refuses in a cell.
    QGuiApplication::clipboard()->setText(u"баш\u0007ня"_s);
    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
    // Saved while the cell is still being typed in: it is taken first.
    QString said;
    answer(u"OK"_s, &said);
    editor.clickSave();
    QTRY_VERIFY(!said.isEmpty());
    // The message counts rows from 1, so row 0 of the table is «строка 1».
    QVERIFY2(said.contains(u"Словарь: строка 1, столбец «Перевод»"_s), qPrintable(said));
    QCOMPARE(filesOf(editor.dir.path()), before);
    QVERIFY(editor.window->isWindowModified());
}

// The window makes its sections before it loads the lesson: «Ключи» must
// look the password up in the lesson's folder when it asks, not where the
// draft stood when the section was made.
void TestLessonEditor::keysOpenWithTheLessonsTask4Password()
{
    Editor editor;
    QVERIFY(editor.dir.isValid() && copySampleLesson(editor.dir.path(), { u"urok.ini"_s }));
    QVERIFY(writeBytes(QDir(editor.dir.path()).filePath(u"urok.ini"_s),
        "[passwords]\r\ntask4=\"" + hashPassword(u"grove"_s).toLatin1() + "\"\r\n"));
    editor.window = std::make_unique<LessonEditor>(editor.dir.path(), QStringLiteral(UROK_SAMPLE_LESSON));
    editor.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.window.get()));

    bool asked = false;
    // The password box is a plain QDialog and not a message box, hence the type given here; the
    // class name is checked through `asked`.
    whenModal<QDialog>([&asked](QDialog *dialog) {
        asked = dialog->inherits("urok::frmPASS4");
        dialog->findChild<QLineEdit *>(u"txt1"_s)->setText(u"grove"_s);
        dialog->findChild<QPushButton *>(u"Комманда1"_s)->click();
    });
    auto *keys = editor.section(u"Ключи"_s)->findChild<KeysSection *>();
    QVERIFY(keys);
    // The box may come up after the click on the section has returned, so both conditions are
    // waited for.
    QTRY_VERIFY(asked);
    QTRY_VERIFY(keys->isOpen());
}

void TestLessonEditor::findingOpensItsSectionAndLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line"); // of the file, blanked
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("control"); // that gets the focus

    // An empty question the draws may pick: an error at its line.
    QTest::newRow("a question") << u"vop.dll"_s << 5 << u"Вопросы"_s << u"item4"_s;
    QTest::newRow("a sentence") << u"predloj.dll"_s << 12 << u"Предложения"_s << u"item11"_s;
}

void TestLessonEditor::findingOpensItsSectionAndLine()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, section);
    QFETCH(QString, control);

    Editor editor;
    QVERIFY(editor.dir.isValid() && copySampleLesson(editor.dir.path()));
    const QString path = QDir(editor.dir.path()).filePath(file);
    QList<QByteArray> lines = readFile(path).split('\n');
    QVERIFY(lines.size() > line);
    // Leaves an empty line with its carriage return, so the lines after it keep their numbers.
    // This has to be on disk before the window loads the lesson.
    lines[line - 1] = "\r";
    QVERIFY(writeBytes(path, lines.join('\n')));
    editor.window = std::make_unique<LessonEditor>(editor.dir.path(), QStringLiteral(UROK_SAMPLE_LESSON));
    editor.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.window.get()));

    auto *findings = editor.in<QListWidget>(u"Проверка"_s, u"findings"_s);
    QVERIFY(findings);
    QListWidgetItem *finding = nullptr;
    QTRY_VERIFY((finding = [&]() -> QListWidgetItem * {
        for (int i = 0; i < findings->count(); ++i) {
            if (findings->item(i)->text().startsWith(u"%1:%2:"_s.arg(file).arg(line)))
                return findings->item(i);
        }
        return nullptr;
    }()));
    findings->setCurrentItem(finding);
    findings->setFocus();
    // Return on the current finding is the keyboard's way to open it. Afterwards the list of
    // sections, the page and the focus must all have moved.
    QTest::keyClick(findings, Qt::Key_Return);

    auto *list = editor.window->findChild<QListWidget *>(u"sections"_s);
    QCOMPARE(list->currentItem()->text(), section);
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), control);
}

// Line k of tt.dll is the word of label k: the text section selects it.
void TestLessonEditor::textLineSelectsItsWord()
{
    Editor editor;
    QVERIFY(editor.open());
    auto *text = editor.in<QPlainTextEdit>(u"Текст"_s, u"text"_s);
    QVERIFY(text);
    auto *section = editor.window->findChild<TextSection *>();
    const QStringList lines = editor.window->draft().lines();
    // A word of the first paragraph, one after a paragraph mark, the last.
    const int afterMark = int(lines.indexOf(u"#"_s, 2)) + 2;
    for (const int line : { 3, afterMark, int(lines.size()) }) {
        QVERIFY(lines.at(line - 1) != u"#");
        section->showLine(u"tt.dll"_s, line);
        QCOMPARE(text->textCursor().selectedText(), lines.at(line - 1));
        QCOMPARE(QApplication::focusWidget(), text);
    }
    section->showLine(u"tt.dll"_s, 1);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"title"_s);
}

void TestLessonEditor::editTitleAndQuestionThenSave()
{
    Editor editor;
    QVERIFY(editor.open());
    const QMap<QString, QByteArray> before = filesOf(editor.dir.path());

    retype(editor.in<QLineEdit>(u"Текст"_s, u"title"_s), u"The Iron Lady"_s);
    retype(editor.in<QLineEdit>(u"Вопросы"_s, u"item3"_s), u"Кто построил башню?"_s);
    QVERIFY(editor.window->isWindowModified());
    // No answer() beforehand: a good save should bring up no box.
    editor.clickSave();
    QVERIFY(!editor.window->isWindowModified());

    const QStringList text = linesOf(editor.dir.filePath(u"tt.dll"_s));
    QCOMPARE(text.first(), u"The Iron Lady"_s);
    // The lesson's own files have just been overwritten, so an untouched second copy supplies the
    // old lines.
    QTemporaryDir sample;
    QVERIFY(copySampleLesson(sample.path()));
    QCOMPARE(text.mid(1), linesOf(sample.filePath(u"tt.dll"_s)).mid(1));
    const QStringList questions = linesOf(editor.dir.filePath(u"vop.dll"_s));
    QCOMPARE(questions.at(3), u"Кто построил башню?"_s);
    const QStringList oldQuestions = linesOf(sample.filePath(u"vop.dll"_s));
    QCOMPARE(questions.size(), oldQuestions.size());
    // The neighbours of the changed question and a few lines further off: a question written one
    // line too high or too low would show here.
    for (int line : { 0, 1, 2, 4, 15 })
        QCOMPARE(questions.at(line), oldQuestions.at(line));
    // Nothing else in the folder changed.
    const QMap<QString, QByteArray> after = filesOf(editor.dir.path());
    QCOMPARE(after.keys(), before.keys());
    for (const QString &name : after.keys()) {
        if (name != u"tt.dll"_s && name != u"vop.dll"_s)
            QVERIFY2(after.value(name) == before.value(name), qPrintable(name));
    }
}

void TestLessonEditor::countFollowsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("count");
    // tt.dll: the title, then "#" and the words of each paragraph.
    QTest::newRow("one word") << u"Word"_s << u"1 слово, 3 строки из 1000"_s;
    // Seven lines are the title, a "#" with two words, and another "#" with two words: 1 + 3 + 3.
    // The empty line between the paragraphs is not counted.
    QTest::newRow("two paragraphs") << u"One two.\n\nThree four"_s << u"4 слова, 7 строк из 1000"_s;
    // A single line break does not start a paragraph, so there is one "#" here: 1 + 1 + 3 = 5
    // lines.
    QTest::newRow("lines of one paragraph") << u"One\ntwo three"_s << u"3 слова, 5 строк из 1000"_s;
}

void TestLessonEditor::countFollowsTheText()
{
    QFETCH(QString, text);
    QFETCH(QString, count);
    Editor editor;
    QVERIFY(editor.open());
    auto *edit = editor.in<QPlainTextEdit>(u"Текст"_s, u"text"_s);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QString &line : text.split(u'\n')) {
        // An empty QTextDocument already counts one character, its closing paragraph separator.
        // Return is therefore pressed before each line but the first, and the text gets no empty
        // line at its start.
        if (edit->document()->characterCount() > 1)
            QTest::keyClick(edit, Qt::Key_Return);
        type(edit, line);
    }
    QCOMPARE(edit->toPlainText(), text);
    QCOMPARE(editor.window->findChild<QLabel *>(u"count"_s)->text(), count);
}

void TestLessonEditor::badCharacterShownAndSaveRefused_data()
{
    QTest::addColumn<bool>("inTitle");
    QTest::addColumn<QString>("added"); // at the end of the title or the text
    QTest::addColumn<bool>("pasted"); // from a word processor, formatting and all
    // Counted in UTF-16 units from the start of `added`: in " café" the space is 0 and é is 4.
    QTest::addColumn<int>("at"); // in what is added
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("place");
    QTest::newRow("é typed in the text") << false << u" café"_s << false << 4 << 1 << u"знак"_s;
    QTest::newRow("é pasted in the text") << false << u" a café"_s << true << 6 << 1 << u"знак"_s;
    // The emoji is one problem but two units long, so the underline must cover units 7 and 8
    // together.
    QTest::newRow("an emoji pasted, one character of two units")
        << false << u" smile \U0001F600 now"_s << true << 7 << 2 << u"знак"_s;
    QTest::newRow("é in the title") << true << u" café"_s << false << 4 << 1 << u"заголовок, знак"_s;
}

void TestLessonEditor::badCharacterShownAndSaveRefused()
{
    QFETCH(bool, inTitle);
    QFETCH(QString, added);
    QFETCH(bool, pasted);
    QFETCH(int, at);
    QFETCH(int, length);
    QFETCH(QString, place);
    Editor editor;
    QVERIFY(editor.open());
    const QMap<QString, QByteArray> before = filesOf(editor.dir.path());
    auto *text = editor.in<QPlainTextEdit>(u"Текст"_s, u"text"_s);
    auto *title = editor.in<QLineEdit>(u"Текст"_s, u"title"_s);
    // Taken before anything is added; the expected underline is counted from here. With 100
    // characters in the text and `at` 4, it runs from 104 to 105.
    const qsizetype start = text->toPlainText().size();
    if (inTitle) {
        QTest::keyClick(title, Qt::Key_End);
        type(title, added);
    } else {
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        if (pasted) {
            // Offers HTML and plain text side by side, as a word processor does; the field should
            // take the plain one. The clipboard becomes the owner of this object, so it is not
            // deleted here.
            auto *mime = new QMimeData;
            mime->setHtml(u"<p><b>"_s + added.toHtmlEscaped() + u"</b></p>"_s);
            mime->setText(added);
            QApplication::clipboard()->setMimeData(mime);
            QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        } else {
            type(text, added);
        }
        QCOMPARE(text->toPlainText().mid(start), added); // the text kept, the formatting not
    }

    const QList<QTextEdit::ExtraSelection> marks = text->extraSelections();
    auto *problems = editor.window->findChild<QListWidget *>(u"problems"_s);
    QVERIFY(problems->isVisible());
    QCOMPARE(problems->count(), 1);
    QVERIFY2(problems->item(0)->text().contains(place), qPrintable(problems->item(0)->text()));
    if (inTitle) {
        // A bad title must not underline anything in the text; the field tells of it by its
        // tooltip.
        QVERIFY(marks.isEmpty());
        QVERIFY(title->toolTip().contains(u"заголовок"_s));
    } else {
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.first().cursor.selectionStart(), int(start + at));
        QCOMPARE(marks.first().cursor.selectionEnd(), int(start + at + length));
        QCOMPARE(marks.first().format.underlineStyle(), QTextCharFormat::WaveUnderline);
        QVERIFY(!marks.first().format.toolTip().isEmpty());
    }

    QString said;
    answer(u"OK"_s, &said);
    editor.clickSave();
    QVERIFY2(said.contains(place), qPrintable(said));
    QCOMPARE(filesOf(editor.dir.path()), before);
    // A refused save leaves the change pending, so the window must still say so.
    QVERIFY(editor.window->isWindowModified());
}

void TestLessonEditor::manyProblemsSaidInPart()
{
    Editor editor;
    QVERIFY(editor.open());
    auto *text = editor.in<QPlainTextEdit>(u"Текст"_s, u"text"_s);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    type(text, u" éééééééééééé"_s);
    // The list on the page has one entry for each bad character, with no limit at ten as in the
    // message box below.
    QCOMPARE(editor.window->findChild<QListWidget *>(u"problems"_s)->count(), 12);
    QString said;
    answer(u"OK"_s, &said);
    editor.clickSave();
    // The message names ten places and sums up the rest: 12 - 10 leaves the 2 of its last line.
    QCOMPARE(said.count(u"U+00E9"_s), 10);
    QVERIFY2(said.endsWith(u"…и ещё 2 места."_s), qPrintable(said));
}

void TestLessonEditor::textFromFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The byte order mark must not end up in the title, the empty line after the title is dropped,
    // and CR LF becomes a plain line feed. The line end at the very end stays.
    QTest::newRow("UTF-8 text") << u"t.txt"_s << "\xEF\xBB\xBFThe Title\r\n\r\nOne two.\r\n\r\nThree\r\n"_ba
                                << u"The Title"_s << u"One two.\n\nThree\n"_s;
    // No byte order mark here, and these bytes are not valid UTF-8, so the text has to be read as
    // Windows-1251.
    QTest::newRow("Windows-1251 text, a Russian title")
        << u"t.txt"_s << "\xD3\xF0\xEE\xEA 7\n\nOne two.\n"_ba << u"Урок 7"_s << u"One two.\n"_s;
    // Each paragraph of the document becomes one of the lesson, with an empty line between. The
    // empty <w:p/> after the title adds nothing.
    QTest::newRow("docx, empty paragraphs between")
        << u"t.docx"_s
        << docxArchive(docxDocument("<w:p><w:r><w:t>A Title</w:t></w:r></w:p><w:p/><w:p><w:r><w:t>One "
                                    "two.</w:t></w:r></w:p><w:p><w:r><w:t>Three.</w:t></w:r></w:p>"))
        << u"A Title"_s << u"One two.\n\nThree."_s;
    QTest::newRow("odt") << u"t.odt"_s << odtArchive(odtContent("<text:h>A Title</text:h><text:p>One two.</text:p>"))
                         << u"A Title"_s << u"One two."_s;
}

void TestLessonEditor::textFromFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Editor editor;
    QVERIFY(editor.open());
    const QString file = editor.dir.filePath(name);
    writeFile(file, bytes);
    // Called for its click alone, which brings the text section to the front; the button pressed
    // below is on it.
    editor.section(u"Текст"_s);
    auto *section = editor.window->findChild<TextSection *>();
    // Stands in for the file dialog, which a test could not operate. The path is captured by
    // value, so the function may be called at any later time.
    section->setChooseFile([file](QWidget *) { return file; });
    QTest::mouseClick(section->findChild<QPushButton *>(u"fromFile"_s), Qt::LeftButton);
    QCOMPARE(section->findChild<QLineEdit *>(u"title"_s)->text(), title);
    QCOMPARE(section->findChild<QPlainTextEdit *>(u"text"_s)->toPlainText(), text);
    // The fields showing the new text are not enough: the draft, from which the lesson is saved,
    // must have it as well.
    QCOMPARE(editor.window->draft().title(), title);
    QVERIFY(editor.window->isWindowModified());
}

void TestLessonEditor::failedSaveNamesTheFiles()
{
    Editor editor;
    QVERIFY(editor.open());
    retype(editor.in<QLineEdit>(u"Текст"_s, u"title"_s), u"New Title"_s);
    retype(editor.in<QLineEdit>(u"Вопросы"_s, u"item1"_s), u"Why?"_s);
    // vop.dll, written after tt.dll, cannot be replaced by a file.
    const QString questions = editor.dir.filePath(u"vop.dll"_s);
    // A folder in the file's place makes writing vop.dll fail on any platform, whatever the user's
    // rights. Both files have a change, so tt.dll is written before the failure.
    QVERIFY(QFile::remove(questions));
    QVERIFY(QDir().mkdir(questions));

    QString said;
    answer(u"OK"_s, &said);
    editor.clickSave();
    QVERIFY2(said.contains(u"vop.dll не записан"_s), qPrintable(said));
    QVERIFY2(said.contains(u"Уже записаны: tt.dll"_s), qPrintable(said));
    // What was written before the failure stays written; nothing is rolled back. The window
    // remains modified because the questions are still not on disk.
    QCOMPARE(linesOf(editor.dir.filePath(u"tt.dll"_s)).first(), u"New Title"_s);
    QVERIFY(QFileInfo(questions).isDir());
    QVERIFY(editor.window->isWindowModified());
}

// `closed` and `saved` differ in the second row alone: the window goes and the change goes with
// it. «Отмена» keeps the window open and writes nothing.
void TestLessonEditor::closingWithChangesAsks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Сохранить") << u"Сохранить"_s << true << true;
    QTest::newRow("Не сохранять") << u"Не сохранять"_s << true << false;
    QTest::newRow("Отмена") << u"Отмена"_s << false << false;
}

void TestLessonEditor::closingWithChangesAsks()
{
    QFETCH(QString, button);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    Editor editor;
    QVERIFY(editor.open());
    const QByteArray before = readFile(editor.dir.filePath(u"predloj.dll"_s));
    retype(editor.in<QLineEdit>(u"Предложения"_s, u"item12"_s), u"It was built in 1889."_s);

    QString said;
    // Has to come before close(), which waits inside the question until it is answered.
    answer(button, &said);
    QCOMPARE(editor.window->close(), closed);
    QCOMPARE(said, u"Сохранить изменения в уроке?"_s);
    QCOMPARE(editor.window->isVisible(), !closed);
    const QStringList sentences = linesOf(editor.dir.filePath(u"predloj.dll"_s));
    // True exactly when the new sentence is in the file, so one comparison serves the rows that
    // save and those that do not.
    QCOMPARE(sentences.at(12) == u"It was built in 1889."_s, saved);
    if (!saved)
        QCOMPARE(readFile(editor.dir.filePath(u"predloj.dll"_s)), before);
}

void TestLessonEditor::droppedMarksSaidBeforeSaving_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("saved") << u"Сохранить"_s;
    QTest::newRow("cancelled") << u"Отмена"_s;
}

void TestLessonEditor::droppedMarksSaidBeforeSaving()
{
    QFETCH(QString, button);
    Editor editor;
    QVERIFY(editor.open());
    const QMap<QString, QByteArray> before = filesOf(editor.dir.path());
    // The sample's marks, on words past the title.
    QList<int> marked;
    for (int category = 1; category <= 5; ++category) {
        const KeyMarks marks = editor.window->draft().keyMarks(category);
        // Leaves out entry 0, which is no label, and label 1, the title. The title is not touched
        // below, so marks on it would not be dropped.
        marked << int(std::count(marks.begin() + 2, marks.end(), true));
    }
    // With no marks in the sample the loop over the notices would check nothing and the test would
    // pass empty.
    QVERIFY(std::accumulate(marked.begin(), marked.end(), 0) > 0);

    auto *text = editor.in<QPlainTextEdit>(u"Текст"_s, u"text"_s);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    // Typed over the selected text, so all the words of the text go and with them every mark
    // counted above.
    type(text, u"Gone"_s);
    QString said;
    answer(button, &said);
    editor.clickSave();
    const char16_t *const names[] = { u"инфинитив", u"герундий", u"причастие", u"действю. залог", u"страдат. залог" };
    for (int category = 1; category <= 5; ++category) {
        const QString notice = droppedMarksNotice(QString::fromUtf16(names[category - 1]), marked.at(category - 1));
        // A key without marks has nothing to lose, so no notice is looked for.
        if (marked.at(category - 1) > 0)
            QVERIFY2(said.contains(notice), qPrintable(said));
    }
    if (button == u"Отмена"_s) {
        QCOMPARE(filesOf(editor.dir.path()), before);
        QVERIFY(editor.window->isWindowModified());
    } else {
        // After the title there is one paragraph mark and the one word left.
        QCOMPARE(linesOf(editor.dir.filePath(u"tt.dll"_s)).mid(1), (QStringList { u"#"_s, u"Gone"_s }));
        QVERIFY(!editor.window->isWindowModified());
    }
}

void TestLessonEditor::readOnlyFolderOffersACopy()
{
    QTemporaryDir work;
    const QString lesson = work.filePath(u"share"_s);
    const QString copy = work.filePath(u"mine"_s);
    QVERIFY(QDir().mkdir(lesson));
    QVERIFY(copySampleLesson(lesson));
    // Taken before the folder loses its write permission, to show at the end that the shared
    // lesson was left as it was.
    const QMap<QString, QByteArray> before = filesOf(lesson);
    QVERIFY(QFile::setPermissions(lesson, QFile::ReadOwner | QFile::ExeOwner));
    // Gives the write permission back however the test ends, even by a failed check or the skip
    // below. `work` is destroyed after this guard, and without the permission it could not clear
    // the folder.
    const auto writable
        = qScopeGuard([&] { QFile::setPermissions(lesson, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    EnforcedPermissions enforced;
    // Windows keeps no one out of a folder by its read-only mark.
    if (EnforcedPermissions::canCreateIn(lesson))
        QSKIP("file modes are not enforced here");

    LessonEditor window(lesson, QStringLiteral(UROK_SAMPLE_LESSON));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.readOnly());
    auto *save = window.findChild<QPushButton *>(u"save"_s);
    QCOMPARE(save->text(), u"Сохранить &копию как…"_s);
    QVERIFY(window.findChild<QLabel *>(u"readOnlyNotice"_s)->isVisible());
    QVERIFY(window.windowTitle().contains(u"только для чтения"_s));

    retype(window.findChild<QLineEdit *>(u"title"_s), u"My Copy"_s);
    // The folder "mine" does not exist yet, so saving the copy has to make it.
    window.setChooseFolder([copy](QWidget *, const QString &, const QString &) { return copy; });
    QTest::mouseClick(save, Qt::LeftButton);

    QCOMPARE(filesOf(lesson), before);
    QCOMPARE(linesOf(QDir(copy).filePath(u"tt.dll"_s)).first(), u"My Copy"_s);
    // The title is the one change, so all files but tt.dll must reach the copy byte for byte,
    // those of sections not opened included.
    for (const QString &name : LessonFiles) {
        if (name != u"tt.dll"_s)
            QVERIFY2(readFile(QDir(copy).filePath(name)) == before.value(name), qPrintable(name));
    }
    // From now on the window is the copy's.
    QVERIFY(!window.readOnly());
    QCOMPARE(save->text(), u"&Сохранить"_s);
    QVERIFY(window.windowTitle().contains(QDir::toNativeSeparators(copy)));
    QVERIFY(!window.windowTitle().contains(u"только для чтения"_s));
    QVERIFY(!window.isWindowModified());
}

void TestLessonEditor::newLessonByTheNewLessonRules()
{
    Editor editor;
    QVERIFY(editor.open());
    QTemporaryDir work;
    const QString folder = work.filePath(u"lesson7"_s);
    const QString textFile = work.filePath(u"text.txt"_s);
    writeFile(textFile, "Lesson Seven\n\nA new text.\n");
    // Both choosers are replaced before the click, since making a lesson asks for a folder and a
    // text file in one go.
    editor.window->setChooseFolder([folder](QWidget *, const QString &, const QString &) { return folder; });
    editor.window->setChooseFile([textFile](QWidget *, const QString &, const QString &) { return textFile; });
    QTest::mouseClick(editor.window->findChild<QPushButton *>(u"newLesson"_s), Qt::LeftButton);

    // The first line of the text file becomes the title and the rest is split at spaces, so the
    // full stop stays with its word: "text.".
    QCOMPARE(linesOf(QDir(folder).filePath(u"tt.dll"_s)),
        (QStringList { u"Lesson Seven"_s, u"#"_s, u"A"_s, u"new"_s, u"text."_s }));
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(u"gerund.htm"_s)));
    // The window leaves the sample copy and goes over to the new lesson, with no need to open it
    // by hand.
    QCOMPARE(editor.window->draft().folder(), QDir(folder).absolutePath());
    QCOMPARE(editor.in<QLineEdit>(u"Текст"_s, u"title"_s)->text(), u"Lesson Seven"_s);
    QVERIFY(editor.window->windowTitle().contains(QDir::toNativeSeparators(folder)));

    // A folder that already holds a lesson is refused, as --new-lesson does.
    QString said;
    answer(u"OK"_s, &said);
    // The editor's first folder still holds the sample copy, so it is a folder with a lesson in
    // it.
    editor.window->setChooseFolder([&](QWidget *, const QString &, const QString &) { return editor.dir.path(); });
    QTest::mouseClick(editor.window->findChild<QPushButton *>(u"newLesson"_s), Qt::LeftButton);
    QVERIFY2(said.startsWith(u"Урок не создан"_s), qPrintable(said));
    // A refusal must not move the window: it stays on the lesson made a moment ago.
    QCOMPARE(editor.window->draft().folder(), QDir(folder).absolutePath());
}

QTEST_MAIN(TestLessonEditor)
#include "tst_lessoneditor.moc"
