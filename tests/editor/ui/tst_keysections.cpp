/*
 * Puts the key, password and check sections of the lesson editor on screen, drives them with mouse
 * and keyboard, and compares what they show with the lesson's draft and its files. The tests run
 * on a temporary copy of the sample, usually a Lesson whose draft the section works on through a
 * pointer, so the lesson has to outlive the section. For the key section a PasswordAnswers has to
 * be ticking before the section is shown, because the password box is modal; shownKeys() then
 * waits until the box has been dealt with. Edits go from widget to draft to disk, and the tests
 * look at each stage separately.
 */
#include "editor/ui/CheckSection.h"
#include "editor/ui/KeysSection.h"
#include "editor/ui/PasswordsSection.h"

#include "editor/KeyRealign.h"
#include "editor/LessonDraft.h"
#include "exercises/GrammarHunt.h"
#include "teacher/PasswordHash.h"
#include "teacher/TeacherPasswords.h"
#include "teacher/ui/TeacherSettingsDialog.h"

#include "support/Modal.h"
#include "support/SampleLesson.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {

// Both the hash written to urok.ini and the text typed into the box come from this one constant,
// so the right entry and the stored password cannot drift apart.
const QString Task4Password = u"grove"_s;

// A short write counts as a failure too, since the number of bytes written is compared with the
// size asked for. An old file at the path is emptied first.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Answers every Task 4 password box that comes up with `entry` (then «Выход»
// when it is refused), counting the boxes, until destroyed.
class PasswordAnswers
{
public:
    // A modal box blocks the code that opened it but keeps the event loop running, so a timer can
    // still reach it. The connection belongs to m_timer and ends with this object; `entry` is
    // captured by value and may go away earlier.
    explicit PasswordAnswers(const QString &entry)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, entry] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || m_seen.contains(dialog) || !dialog->inherits("urok::frmPASS4"))
                return;
            // Noted before the clicks: a click may run the event loop, and a tick in that moment
            // must find the box already seen, or it would be answered twice.
            m_seen.insert(dialog);
            dialog->findChild<QLineEdit *>(u"txt1"_s)->setText(entry);
            dialog->findChild<QPushButton *>(u"Комманда1"_s)->click();
            if (dialog->isVisible())
                dialog->findChild<QPushButton *>(u"Комманда2"_s)->click();
        });
        m_timer.start(10);
    }
    int asked() const { return int(m_seen.size()); }

private:
    QTimer m_timer;
    QSet<QDialog *> m_seen;
};

// A copy of the sample whose urok.ini holds a Task 4 password of its own
// (the sample's demo ones count only in the sample itself).
struct Lesson
{
    QTemporaryDir dir;
    LessonDraft draft;

    // QVERIFY by default just returns from the function it stands in, here the constructor. The
    // test that declared the Lesson then goes on with an unloaded draft, although the failure is
    // recorded.
    Lesson()
    {
        QVERIFY(dir.isValid());
        QVERIFY(copySampleLesson(dir.path(), { u"urok.ini"_s }));
        const QString hash = hashPassword(Task4Password);
        QVERIFY(!hash.isEmpty());
        // The password has to be in the folder before the draft is loaded from it, so loading
        // comes last.
        QVERIFY(writeFile(path(u"urok.ini"_s), "[passwords]\r\ntask4=\"" + hash.toLatin1() + "\"\r\n"));
        draft = LessonDraft::load(dir.path());
    }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    // Only the lesson's own file: the test's user and system files are none.
    PasswordSettings passwords() const
    {
        return PasswordSettings(path(u"no-user-settings.ini"_s), path(u"urok.ini"_s), QString());
    }
};

// The section on screen, opened by `entry` if it is right.
std::unique_ptr<KeysSection> shownKeys(Lesson &lesson, PasswordAnswers &answers)
{
    // `answers` is ticking already when show() brings the box up. The wait needs both conditions:
    // a box has been counted, and none is open any more, so the section has had its answer.
    // Running out of time gives just a warning, which is why the callers check isOpen()
    // themselves.
    auto section = std::make_unique<KeysSection>(&lesson.draft, lesson.passwords());
    section->resize(1000, 600);
    section->show();
    if (!QTest::qWaitFor([&] { return answers.asked() > 0 && !QApplication::activeModalWidget(); }))
        qWarning("no password box was answered");
    return section;
}

// Label `index`'s centre, for a click.
QPoint centreOf(const WordLabel *label)
{
    // In the label's own coordinates, as QTest::mouseClick expects them, not in those of the view
    // around it.
    return label->rect().center();
}

} // namespace

// QTest runs the private slots in the order declared here and calls a slot named with _data first
// to fill the rows of its namesake. No state is kept between tests: each makes its own copy of the
// lesson.
class tst_KeySections : public QObject
{
    Q_OBJECT

private slots:
    void markByClickAndKeyboard();
    void lineOfAKeyFileShowsItsWord();
    void withoutAPasswordSaysWhereToSetIt();
    void passwordAskedOnce_data();
    void passwordAskedOnce();
    void droppedMarksShown();
    void passwordsStoredAsHashes();
    void findingsOfASpoiltCopy_data();
    void findingsOfASpoiltCopy();
};

// A finding at line k + 2 of flagN.dll is about label k of key N.
void tst_KeySections::lineOfAKeyFileShowsItsWord()
{
    Lesson lesson;
    PasswordAnswers answers(Task4Password);
    std::unique_ptr<KeysSection> section = shownKeys(lesson, answers);
    QVERIFY(section->isOpen());
    auto *categories = section->findChild<QListWidget *>(u"categories"_s);
    auto *view = section->findChild<KeyTextView *>(u"keyText"_s);
    // Focus exists just in an active window; without this, QApplication::focusWidget() below could
    // be null however well showLine() worked.
    section->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(section.get()));

    section->showLine(u"flag3.dll"_s, 12);
    QCOMPARE(categories->currentRow(), 2);
    QCOMPARE(section->category(), 3);
    QCOMPARE(view->focusWord(), 10);
    QCOMPARE(QApplication::focusWidget(), view);
    // The header's line chooses the key and moves no word; another file's
    // line does nothing here.
    section->showLine(u"flag5.dll"_s, 1);
    QCOMPARE(section->category(), 5);
    QCOMPARE(view->focusWord(), 10);
    section->showLine(u"vop.dll"_s, 7);
    QCOMPARE(section->category(), 5);
}

// A lesson without a Task 4 password of its own (the sample's demo ones
// count only in the sample) asks no password that cannot be right, and
// says where the editor sets one.
void tst_KeySections::withoutAPasswordSaysWhereToSetIt()
{
    QTemporaryDir dir;
    QVERIFY(copySampleLesson(dir.path(), { u"urok.ini"_s }));
    LessonDraft draft = LessonDraft::load(dir.path());
    // Built by hand, because shownKeys() would wait out its whole time for a box that must not
    // come up here.
    KeysSection section(&draft,
        PasswordSettings(
            QDir(dir.path()).filePath(u"none.ini"_s), QDir(dir.path()).filePath(u"urok.ini"_s), QString()));
    section.show();
    QVERIFY(QTest::qWaitForWindowExposed(&section));
    QVERIFY(!section.isOpen());
    QVERIFY(!QApplication::activeModalWidget());
    const QString note = section.findChild<QLabel *>(u"lockNote"_s)->text();
    QVERIFY2(note.contains(u"в разделе «Пароли»"_s), qPrintable(note));
}

void tst_KeySections::markByClickAndKeyboard()
{
    Lesson lesson;
    PasswordAnswers answers(Task4Password);
    std::unique_ptr<KeysSection> section = shownKeys(lesson, answers);
    QVERIFY(section->isOpen());

    auto *categories = section->findChild<QListWidget *>(u"categories"_s);
    auto *view = section->findChild<KeyTextView *>(u"keyText"_s);
    auto *saveKey = section->findChild<QPushButton *>(u"saveKey"_s);
    QVERIFY(categories && view && saveKey);
    QCOMPARE(categories->count(), 5);
    // Each category names its count of marked words.
    const KeyMarks before = lesson.draft.keyMarks(2);
    // Marks are indexed by label number and labels count from 1, so entry 0 belongs to no word and
    // is left out of the count.
    const int marked = int(std::count(before.begin() + 1, before.end(), true));
    QVERIFY(marked > 0);
    // The space after the number matters: with 5 marks, a text saying 57 would otherwise pass as
    // well.
    QVERIFY2(categories->item(1)->text().startsWith(huntCategoryName(2) + u" — "_s + QString::number(marked) + u' '),
        qPrintable(categories->item(1)->text()));

    categories->setFocus();
    QTest::keyClick(categories, Qt::Key_Down); // the second category
    QCOMPARE(section->category(), 2);
    QVERIFY(!saveKey->isEnabled());

    // Two unmarked neighbours in the text: the first clicked, the next by
    // the keyboard from there; and a marked word unmarked by a click.
    const auto &labels = view->labels();
    // The search starts at label 2, past the title, and takes the first pair that is unmarked, not
    // empty and at the same height. Neighbours on one row make the Right key's step plain to see.
    int first = -1;
    for (int i = 2; first < 0 && i + 1 < int(labels.size()); ++i) {
        if (!before.value(i) && !before.value(i + 1) && !labels[size_t(i)]->text().isEmpty()
            && !labels[size_t(i + 1)]->text().isEmpty() && labels[size_t(i)]->y() == labels[size_t(i + 1)]->y())
            first = i;
    }
    // indexOf() gives -1 when the key marks nothing, and `first` stays -1 when no pair was found;
    // the check below catches both.
    const int markedOne = int(before.indexOf(true, 1));
    QVERIFY(first > 0 && markedOne > 0);

    QTest::mouseClick(labels[size_t(first)], Qt::LeftButton, {}, centreOf(labels[size_t(first)]));
    QCOMPARE(labels[size_t(first)]->colour(), QColor(0, 0, 255));
    QVERIFY(labels[size_t(first)]->isMarked());
    // The click also moved the keyboard's position to the clicked word, so one step right lands on
    // `first + 1` and Space marks that one.
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->focusWord(), first + 1);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(labels[size_t(first + 1)]->colour(), QColor(0, 0, 255));
    QTest::mouseClick(labels[size_t(markedOne)], Qt::LeftButton, {}, centreOf(labels[size_t(markedOne)]));
    QCOMPARE(labels[size_t(markedOne)]->colour(), QColor(0, 0, 0));

    // Nothing reaches the draft before «Сохранить ключ».
    QCOMPARE(lesson.draft.keyMarks(2), before);
    QVERIFY(categories->item(1)->text().endsWith(u'*'));
    QVERIFY(saveKey->isEnabled());
    // Two words gained and one lost: a key with 7 marks should end with 8, the `marked + 1` looked
    // for after saving.
    KeyMarks expected = before;
    expected[first] = true;
    expected[first + 1] = true;
    expected[markedOne] = false;
    // Marks made in another category stay there when the teacher comes back.
    QTest::keyClick(categories, Qt::Key_Down);
    QCOMPARE(section->category(), 3);
    QCOMPARE(view->marks(), lesson.draft.keyMarks(3));
    QTest::keyClick(categories, Qt::Key_Up);
    QCOMPARE(view->marks(), expected);

    QTest::mouseClick(saveKey, Qt::LeftButton);
    QCOMPARE(lesson.draft.keyMarks(2), expected);
    // Nothing is on disk yet, so a fresh load still gives the old key 1 to compare with: saving
    // one key must leave the others alone.
    QCOMPARE(lesson.draft.keyMarks(1), LessonDraft::load(lesson.dir.path()).keyMarks(1));
    QVERIFY(
        categories->item(1)->text().startsWith(huntCategoryName(2) + u" — "_s + QString::number(marked + 1) + u' '));
    QVERIFY(!categories->item(1)->text().endsWith(u'*'));
    QCOMPARE(lesson.draft.changedFiles(), QStringList { u"flag2.dll"_s });

    // Written, the key opens again with its marks.
    QVERIFY(lesson.draft.save().ok());
    // The section works on the draft by pointer, so it goes before the draft is replaced by what
    // was written.
    section.reset();
    lesson.draft = LessonDraft::load(lesson.dir.path());
    PasswordAnswers second(Task4Password);
    std::unique_ptr<KeysSection> reopened = shownKeys(lesson, second);
    reopened->chooseCategory(2);
    const auto &shown = reopened->findChild<KeyTextView *>(u"keyText"_s)->labels();
    QVERIFY(shown[size_t(first)]->isMarked());
    QVERIFY(shown[size_t(first + 1)]->isMarked());
    QVERIFY(!shown[size_t(markedOne)]->isMarked());
    QCOMPARE(shown[size_t(first + 1)]->colour(), QColor(0, 0, 255));
}

void tst_KeySections::passwordAskedOnce_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("open");
    QTest::newRow("right") << Task4Password << true;
    // Spaces at the ends of the entry are forgiven, so "  grove " opens the section just as
    // "grove" does.
    QTest::newRow("right, spaces around") << u"  "_s + Task4Password + u" "_s << true;
    QTest::newRow("wrong") << u"grave"_s << false;
    QTest::newRow("none") << QString() << false;
}

void tst_KeySections::passwordAskedOnce()
{
    QFETCH(QString, entry);
    QFETCH(bool, open);
    Lesson lesson;
    PasswordAnswers answers(entry);
    std::unique_ptr<KeysSection> section = shownKeys(lesson, answers);
    QCOMPARE(section->isOpen(), open);
    auto *saveKey = section->findChild<QPushButton *>(u"saveKey"_s);
    auto *view = section->findChild<KeyTextView *>(u"keyText"_s);
    QCOMPARE(saveKey->isVisible(), open);
    QCOMPARE(view->isVisible(), open);

    // Shown again (another section chosen in between), it asks no more.
    section->hide();
    section->show();
    // Time for about ten ticks of the 10 ms timer: a box wrongly asked again would be answered and
    // counted, making 2 instead of 1.
    QTest::qWait(100);
    QCOMPARE(answers.asked(), 1);
    QCOMPARE(section->isOpen(), open);
    if (!open) {
        // A closed section opens only by the password, asked again on request.
        auto *unlock = section->findChild<QPushButton *>(u"unlock"_s);
        QVERIFY(unlock->isVisible());
        QTest::mouseClick(unlock, Qt::LeftButton);
        // No wait is needed before this count: the click returns once the modal box is closed.
        QCOMPARE(answers.asked(), 2);
        QVERIFY(!section->isOpen());
    }
}

void tst_KeySections::droppedMarksShown()
{
    Lesson lesson;
    // The first word key 2 marks, taken out of the text.
    const KeyMarks marks = lesson.draft.keyMarks(2);
    // Starts at label 2 because label 1 is the title, which setText() below does not touch.
    const int markedOne = int(marks.indexOf(true, 2));
    QVERIFY(markedOne > 1);
    // Label k is line k of tt.dll, while the list counts from 0: label 10 is lines().at(9).
    const QString word = lesson.draft.lines().at(markedOne - 1);
    QString text = lesson.draft.text();
    // Matches the word between spaces or the text's ends, so "tower" is not found inside "towers";
    // escape() keeps a full stop or a bracket in the word from acting as a pattern.
    const qsizetype at
        = text.indexOf(QRegularExpression(u"(?<!\\S)"_s + QRegularExpression::escape(word) + u"(?!\\S)"_s));
    QVERIFY(at >= 0);
    PasswordAnswers answers(Task4Password);
    std::unique_ptr<KeysSection> section = shownKeys(lesson, answers);
    auto *dropped = section->findChild<QLabel *>(u"droppedMarks"_s);
    QVERIFY(!dropped->isVisible());

    text.replace(at, word.size(), u"Zzyzx"_s);
    lesson.draft.setText(text);
    QVERIFY(lesson.draft.droppedMarks(2) >= 1);
    // The draft was changed behind the section's back; reload() is what brings its view and notice
    // up to date.
    section->reload();
    QVERIFY(dropped->isVisible());
    QVERIFY2(dropped->text().contains(droppedMarksNotice(huntCategoryName(2), lesson.draft.droppedMarks(2))),
        qPrintable(dropped->text()));
    // The view shows the text as it is now, the key as it follows it.
    QCOMPARE(section->findChild<KeyTextView *>(u"keyText"_s)->marks(), lesson.draft.keyMarks(section->category()));
}

void tst_KeySections::passwordsStoredAsHashes()
{
    Lesson lesson;
    PasswordsSection section(&lesson.draft);
    section.resize(900, 700);
    section.show();
    TeacherSettingsDialog *settings = section.settings();
    QVERIFY(settings && settings->isVisible());
    QCOMPARE(settings->target().file, lesson.path(u"urok.ini"_s));
    // Asks for the dialog anew at each call, because saving puts another one in its place and a
    // kept pointer would lead to the old fields.
    const auto field = [&](const QString &name) { return section.settings()->findChild<QLineEdit *>(name); };
    QTest::keyClicks(field(u"task4Current"_s), Task4Password);
    QTest::keyClicks(field(u"task4New"_s), u"maple"_s);
    QTest::keyClicks(field(u"task4Repeat"_s), u"maple"_s);
    // Set up before the click, which does not return while the message box is open.
    whenModal([](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
    QTest::mouseClick(settings->findChild<QPushButton *>(u"save"_s), Qt::LeftButton);

    const PasswordFile file = readPasswordFile(lesson.path(u"urok.ini"_s));
    QVERIFY(file.value(PasswordKind::Task4));
    QVERIFY(passwordMatches(*file.value(PasswordKind::Task4), u"maple"_s));
    QVERIFY(!file.value(PasswordKind::Task4)->contains(u"maple"_s));
    // The section stays, with the fields empty again.
    QVERIFY(QTest::qWaitFor([&] { return section.settings() && section.settings() != settings; }));
    QVERIFY(section.settings()->isVisible());
    QCOMPARE(field(u"task4New"_s)->text(), QString());
}

void tst_KeySections::findingsOfASpoiltCopy_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes"); // line `line` of the file; empty: the file removed
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("line");
    QTest::newRow("questions missing") << u"vop.dll"_s << QByteArray() << u"Вопросы"_s << 0;
    // Line 10 of a key: the entry of label 8.
    QTest::newRow("key entry no flag") << u"flag3.dll"_s << QByteArray("yes") << u"Ключи"_s << 10;
}

void tst_KeySections::findingsOfASpoiltCopy()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(int, line);
    Lesson lesson;
    QFile original(lesson.path(file));
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray kept = original.readAll();
    original.close();
    if (bytes.isEmpty()) {
        QVERIFY(QFile::remove(lesson.path(file)));
    } else {
        QList<QByteArray> lines = kept.split('\n');
        QVERIFY(lines.size() > line);
        lines[line - 1] = bytes + '\r';
        QVERIFY(writeFile(lesson.path(file), lines.join('\n')));
    }

    CheckSection check(&lesson.draft);
    QSignalSpy places(&check, &CheckSection::showPlace);
    check.resize(900, 500);
    check.show();
    auto *list = check.findChild<QListWidget *>(u"findings"_s);
    QCOMPARE(list->count(), check.findings().size());
    int row = -1;
    // Stops at the first match. Rows of the list and entries of findings() go in the same order,
    // so this index serves for both.
    for (int i = 0; i < check.findings().size() && row < 0; ++i) {
        const LessonFinding &finding = check.findings().at(i);
        if (finding.file == file && finding.line == line && finding.isError())
            row = i;
    }
    QVERIFY2(row >= 0, qPrintable(list->count() ? list->item(0)->text() : u"no findings"_s));
    QCOMPARE(list->item(row)->text(), findingLine(check.findings().at(row)));

    list->setFocus();
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(places.size(), 1);
    QCOMPARE(places.at(0).at(0).toString(), section);
    QCOMPARE(places.at(0).at(1).toInt(), line);

    // Mended, the finding is gone at «Проверить снова».
    QVERIFY(writeFile(lesson.path(file), kept));
    QTest::mouseClick(check.findChild<QPushButton *>(u"checkAgain"_s), Qt::LeftButton);
    // Just errors of the spoilt file are ruled out; findings on other files may stay in the list.
    for (const LessonFinding &finding : check.findings())
        QVERIFY2(!(finding.file == file && finding.isError()), qPrintable(findingLine(finding)));
    QCOMPARE(list->count(), check.findings().size());
}

QTEST_MAIN(tst_KeySections)
#include "tst_keysections.moc"
