// The window «Настройки учителя» against the settings files it writes.
#include "shell/Application.h"
#include "teacher/SettingsFile.h"
#include "teacher/TeacherPasswords.h"
#include "teacher/ui/TeacherSettingsDialog.h"

#include "support/EnforcedPermissions.h"
#include "support/Files.h"
#include "support/Modal.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {

// A teacher's file, a lesson beside it and a second lesson the folder
// dialog hands over; nothing of the machine's own settings.
struct Places
{
    // Declared first because the paths below are initialised from it in declaration order. The
    // folder and its contents are removed when Places is destroyed, so the tests leave nothing
    // behind in it.
    QTemporaryDir root;
    QString userFile = root.filePath(u"config/urok/urok.ini"_s);
    QString lessonDir = root.filePath(u"lesson"_s);
    QString otherLesson = root.filePath(u"other"_s);
    QString chooserStartedIn;

    // Creates folders only. No ini file exists until a test writes one, and
    // nothingIsWrittenBeforeSave() depends on that when it checks that both files are still
    // absent.
    Places()
    {
        QDir(root.path()).mkpath(u"config/urok"_s);
        QDir(root.path()).mkpath(u"lesson"_s);
        QDir(root.path()).mkpath(u"other"_s);
    }
    QString lessonIni() const { return QDir(lessonDir).filePath(u"urok.ini"_s); }

    // Builds a dialog on these paths and shows it. The chooser captures this, so the Places object
    // has to outlive the dialog; the tests declare places first, and locals are destroyed in
    // reverse order.
    std::unique_ptr<TeacherSettingsDialog> open()
    {
        TeacherSettingsPlaces places;
        places.userFile = userFile;
        // The third path names a file that is not created here, so no password can come from that
        // place. Only the user's file and the lesson's file can guard a change.
        places.userLookUps = { PasswordSettings(userFile, lessonIni(), root.filePath(u"no-system.ini"_s)) };
        places.settingsOption = userFile;
        places.lessonDir = lessonDir;
        // Answers at once with otherLesson instead of opening a real folder dialog, which would
        // block the test. The start folder is kept so that a test can check where the dialog would
        // have begun.
        places.chooseLessonFolder = [this](const QString &start, QWidget *) {
            chooserStartedIn = start;
            return otherLesson;
        };
        auto dialog = std::make_unique<TeacherSettingsDialog>(places);
        // Needed for the isVisible() checks: a dialog that was never shown would look the same as
        // one closed by a successful save.
        dialog->show();
        return dialog;
    }
};

// A missing box ends the whole run with its name, instead of a null pointer being used later.
// QVERIFY does not fit here: on failure it returns without a value, and this function has to
// return a pointer.
QLineEdit *entry(QWidget *dialog, const QString &name)
{
    auto *box = dialog->findChild<QLineEdit *>(name);
    if (!box)
        qFatal("no text box %s", qPrintable(name));
    return box;
}

// Presses «Сохранить» and returns the text of the box it shows (accepted).
QString save(QWidget *dialog)
{
    QString said;
    // Set up before the click, because a modal box keeps the click from returning until it is
    // closed. If no box appears, said stays empty and the callers' checks for an expected text
    // fail.
    whenModal([&said](QMessageBox *box) {
        said = box->text();
        box->accept();
    });
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"save"_s), Qt::LeftButton);
    return said;
}

// Gives a complete section with one key, the password stored as its hash in quotes. It ends with a
// line break inside [passwords], so a second key line can be appended without another header, as
// entries() does.
QByteArray passwordsEntry(PasswordKind kind, const QString &password)
{
    return "[passwords]\n" + passwordKindName(kind).toLatin1() + "=\"" + hashPassword(password).toLatin1() + "\"\n";
}

} // namespace

// QTest runs the private slots as tests, apart from initTestCase(), which runs once beforehand,
// and the _data() functions, which supply rows to the test of the same name. The tests build their
// own Places, so no row sees files left by another.
class TestTeacherSettings : public QObject
{
    Q_OBJECT

private slots:
    // Sends the QStandardPaths locations to test folders before the first test, so that the
    // account's real settings are neither read nor changed.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void entries_data();
    void entries();
    void nothingIsWrittenBeforeSave();
    void marksSettingKeepsTheRestOfTheFile();
    void lessonChosenInTheFolderDialog();
    void saysWhatTheChosenFileHolds_data();
    void saysWhatTheChosenFileHolds();
    void offersTheLessonLastOpened();
    void failedWriteChangesNothing_data();
    void failedWriteChangesNothing();
};

// Values are matched to columns by position, and entries() fetches them by column name, so the
// order of the << parts has to follow the addColumn calls. QTest turns the plain literals into
// QString as UTF-8, which keeps the Russian texts intact.
void TestTeacherSettings::entries_data()
{
    QTest::addColumn<QString>("guard"); // "user" or "lesson": where the current password is; empty: none
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("said");
    // True when the save has to write the password and close the window; false when the file has
    // to stay as it was and the window open.
    QTest::addColumn<bool>("stored");

    // The current password of either kind is "perevod" / "otvet".
    QTest::newRow("first password, nothing asked") << ""
                                                   << "translation"
                                                   << ""
                                                   << "slovari"
                                                   << "slovari"
                                                   << "Настройки сохранены" << true;
    QTest::newRow("changed with the current password") << "user"
                                                       << "translation"
                                                       << "perevod"
                                                       << "slovari"
                                                       << "slovari"
                                                       << "Настройки сохранены" << true;
    // The three entries have spaces in different places: " otvet " still has to match the stored
    // hash, and "kniga " and " kniga" have to count as the same five letters.
    QTest::newRow("spaces around entries are dropped") << "user"
                                                       << "task4"
                                                       << " otvet "
                                                       << "kniga "
                                                       << " kniga"
                                                       << "Настройки сохранены" << true;
    // "neverno" is seven lower-case letters, so it has the right form and can be refused only by
    // comparison with the stored hash.
    QTest::newRow("wrong current password") << "user"
                                            << "translation"
                                            << "neverno"
                                            << "slovari"
                                            << "slovari"
                                            << "Пароль перевода: текущий пароль не верен." << false;
    // An empty entry gets a message of its own, different from the one for a wrong password.
    QTest::newRow("current password left out") << "user"
                                               << "task4"
                                               << ""
                                               << "kniga"
                                               << "kniga"
                                               << "Пароль задания 4: текущий пароль не введён." << false;
    // Here the hash is in the lesson's urok.ini, while the user's file being changed holds no
    // task-4 password. The current password is demanded all the same.
    QTest::newRow("the lesson's password guards too") << "lesson"
                                                      << "task4"
                                                      << "nevno"
                                                      << "kniga"
                                                      << "kniga"
                                                      << "Пароль задания 4: текущий пароль не верен." << false;
    // Five letters would be the right length for task 4 but are two short for a translation
    // password, so the lengths are checked by kind.
    QTest::newRow("too short") << ""
                               << "translation"
                               << ""
                               << "slovo"
                               << "slovo"
                               << "Пароль перевода должен состоять ровно из семи строчных латинских букв" << false;
    // The length is right at seven; the capital S alone makes the entry invalid.
    QTest::newRow("mixed case") << ""
                                << "translation"
                                << ""
                                << "Slovari"
                                << "Slovari"
                                << "Пароль перевода должен состоять ровно из семи строчных латинских букв" << false;
    // The expected text stops partway through the sentence, which is enough because entries()
    // looks for it with contains().
    QTest::newRow("task 4 in upper case") << ""
                                          << "task4"
                                          << ""
                                          << "KNIGA"
                                          << "KNIGA"
                                          << "Пароль задания 4 должен состоять ровно из пяти" << false;
    // Both entries are well formed and differ in the last letter only, so the comparison of the
    // two is what refuses them.
    QTest::newRow("the two new entries differ") << ""
                                                << "translation"
                                                << ""
                                                << "slovari"
                                                << "slovarb"
                                                << "Пароль перевода: пароли не совпадают." << false;
    // An empty repeat is reported as a mismatch, not as a missing entry.
    QTest::newRow("repeat left out") << ""
                                     << "task4"
                                     << ""
                                     << "kniga"
                                     << ""
                                     << "Пароль задания 4: пароли не совпадают." << false;
}

void TestTeacherSettings::entries()
{
    QFETCH(QString, guard);
    QFETCH(QString, kind);
    QFETCH(QString, current);
    QFETCH(QString, entered);
    QFETCH(QString, repeated);
    QFETCH(QString, said);
    QFETCH(bool, stored);
    // Any text other than "task4" means the translation, so a misspelt kind in a row would not be
    // noticed here.
    const PasswordKind own = kind == u"task4" ? PasswordKind::Task4 : PasswordKind::Translation;
    const PasswordKind other = own == PasswordKind::Task4 ? PasswordKind::Translation : PasswordKind::Task4;

    Places places;
    const QString oldPassword = own == PasswordKind::Task4 ? u"otvet"_s : u"perevod"_s;
    // The user's file also holds the other password, which must stay.
    QByteArray before = "; the teacher's own comment\n"
        + passwordsEntry(other, other == PasswordKind::Task4 ? u"parol"_s : u"drugoj"_s);
    // The appended line lands in the [passwords] section that passwordsEntry() opened. For the row
    // "changed with the current password" the file holds the comment, the header, task 4 with the
    // hash of "parol", then the translation with the hash of "perevod".
    if (guard == u"user")
        before += passwordKindName(own).toLatin1() + "=\"" + hashPassword(oldPassword).toLatin1() + "\"\n";
    else if (guard == u"lesson")
        writeFile(places.lessonIni(), passwordsEntry(own, oldPassword));
    // Written before open(), so that the dialog finds the passwords when it is built.
    writeFile(places.userFile, before);

    auto dialog = places.open();
    // The box for the current password is open only if a password of this kind exists in one of
    // the two files. The row's text is still set below when the box is disabled, since setText()
    // works regardless.
    QCOMPARE(entry(dialog.get(), kind + u"Current"_s)->isEnabled(), !guard.isEmpty());
    // Object names are the kind plus a suffix, such as task4Current or translationRepeat.
    for (const char *suffix : { "Current", "New", "Repeat" })
        QCOMPARE(entry(dialog.get(), kind + QLatin1String(suffix))->echoMode(), QLineEdit::Password);
    entry(dialog.get(), kind + u"Current"_s)->setText(current);
    entry(dialog.get(), kind + u"New"_s)->setText(entered);
    entry(dialog.get(), kind + u"Repeat"_s)->setText(repeated);
    const QString told = save(dialog.get());
    QVERIFY2(told.contains(said), qPrintable(told));

    const QByteArray after = readFile(places.userFile);
    // A refused save has to leave the file the same byte for byte, and the window open so that the
    // entries can be corrected.
    if (!stored) {
        QCOMPARE(after, before);
        QVERIFY(dialog->isVisible());
        return;
    }
    QVERIFY(!dialog->isVisible());
    const PasswordFile file = parsePasswordFile(after);
    // The value is tested for presence before it is dereferenced. The match is made against the
    // trimmed entry, because that is what has to be stored.
    QVERIFY(file.value(own) && passwordMatches(*file.value(own), entered.trimmed()));
    QCOMPARE(file.value(other), parsePasswordFile(before).value(other));
    QVERIFY(after.startsWith("; the teacher's own comment\n"));
    // The password must not appear in clear. The trimmed form is searched for, since "kniga " with
    // its space would miss a bare "kniga".
    QVERIFY(!after.contains(entered.trimmed().toLatin1()));
}

// Fills in a valid new password, ticks the box and switches the target to the lesson and back,
// then closes without saving. Either file appearing would show that one of these steps writes
// early.
void TestTeacherSettings::nothingIsWrittenBeforeSave()
{
    Places places;
    auto dialog = places.open();
    entry(dialog.get(), u"task4New"_s)->setText(u"kniga"_s);
    entry(dialog.get(), u"task4Repeat"_s)->setText(u"kniga"_s);
    dialog->findChild<QCheckBox *>(u"marksNotOnlyByColour"_s)->setChecked(true);
    dialog->findChild<QRadioButton *>(u"storeInLesson"_s)->setChecked(true);
    dialog->findChild<QRadioButton *>(u"storeInUser"_s)->setChecked(true);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"close"_s), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!QFileInfo::exists(places.userFile));
    QVERIFY(!QFileInfo::exists(places.lessonIni()));
}

// Follows one setting through three openings of the window: added, changed in place, then left
// alone. The whole file is compared as bytes, so a lost comment or changed line ending fails the
// test.
void TestTeacherSettings::marksSettingKeepsTheRestOfTheFile()
{
    Places places;
    // The file uses CRLF and has a comment after a value, both easy to lose when a file is
    // rewritten. It ends with a line break, so an added section starts on its own line.
    const QByteArray before
        = "[lesson]\r\ntitle=x ; kept\r\n" + passwordsEntry(PasswordKind::Task4, u"otvet"_s).replace("\n", "\r\n");
    writeFile(places.userFile, before);
    // The same object is asked before and after the saves, so its answers have to follow the file
    // as it changes.
    PasswordSettings lookUp(places.userFile, places.lessonIni());
    QVERIFY(!lookUpTeacherSettings(lookUp).marksNotOnlyByColour);

    auto dialog = places.open();
    auto *marks = dialog->findChild<QCheckBox *>(u"marksNotOnlyByColour"_s);
    QVERIFY(!marks->isChecked());
    marks->setChecked(true);
    QVERIFY2(save(dialog.get()).contains(u"Настройки сохранены"_s), "not saved");
    // The new section goes at the end and takes over the CRLF line endings of the file.
    QCOMPARE(readFile(places.userFile), before + "[display]\r\nmarks_not_only_colour=true\r\n");
    QVERIFY(lookUpTeacherSettings(lookUp).marksNotOnlyByColour);

    // Opened again, the box shows the file; unticked, it says false in place.
    dialog = places.open();
    // The assignment above destroyed the previous dialog along with its check box, so the pointer
    // has to be fetched again before use.
    marks = dialog->findChild<QCheckBox *>(u"marksNotOnlyByColour"_s);
    QVERIFY(marks->isChecked());
    marks->setChecked(false);
    QVERIFY2(save(dialog.get()).contains(u"Настройки сохранены"_s), "not saved");
    // The existing line changes from true to false; neither a second [display] section nor a
    // second key may appear.
    QCOMPARE(readFile(places.userFile), before + "[display]\r\nmarks_not_only_colour=false\r\n");
    QVERIFY(!lookUpTeacherSettings(lookUp).marksNotOnlyByColour);

    // Saving with nothing changed writes nothing.
    dialog = places.open();
    // A save without changes gives a different message and leaves the window open, unlike a save
    // that wrote something.
    QVERIFY(save(dialog.get()).contains(u"Изменений нет"_s));
    QVERIFY(dialog->isVisible());
}

void TestTeacherSettings::lessonChosenInTheFolderDialog()
{
    Places places;
    // The user's file guards the translation, also for a run of the lesson chosen.
    writeFile(places.userFile, passwordsEntry(PasswordKind::Translation, u"perevod"_s));
    auto dialog = places.open();
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"chooseLesson"_s), Qt::LeftButton);
    // The chooser has to start in the lesson the window already knows, not in the one it is about
    // to return.
    QCOMPARE(places.chooserStartedIn, places.lessonDir);
    // Choosing a folder also selects the lesson as the place to store, without a further click.
    QVERIFY(dialog->findChild<QRadioButton *>(u"storeInLesson"_s)->isChecked());
    const QString otherIni = QDir(places.otherLesson).filePath(u"urok.ini"_s);
    QCOMPARE(dialog->target().file, otherIni);
    // A run of that lesson would check the user's translation password first.
    QVERIFY(entry(dialog.get(), u"translationCurrent"_s)->isEnabled());
    // Neither the user's file nor the chosen lesson holds a task-4 password, so there is no
    // current one to ask for.
    QVERIFY(!entry(dialog.get(), u"task4Current"_s)->isEnabled());

    entry(dialog.get(), u"translationCurrent"_s)->setText(u"perevod"_s);
    entry(dialog.get(), u"translationNew"_s)->setText(u"slovari"_s);
    entry(dialog.get(), u"translationRepeat"_s)->setText(u"slovari"_s);
    entry(dialog.get(), u"task4New"_s)->setText(u"kniga"_s);
    entry(dialog.get(), u"task4Repeat"_s)->setText(u"kniga"_s);
    const QString told = save(dialog.get());
    // The message shows paths in the platform's form, with backslashes on Windows, so the expected
    // path is converted in the same way before the search.
    QVERIFY2(told.contains(QDir::toNativeSeparators(otherIni)), qPrintable(told));
    // The user's file comes first for the translation of a run of that
    // lesson: said so; it holds no task-4 password, so the new one counts.
    QVERIFY2(told.contains(u"Учтите: для урока %1 новый пароль перевода не действует, его перекрывает файл %2"_s.arg(
                 QDir::toNativeSeparators(places.otherLesson), QDir::toNativeSeparators(places.userFile))),
        qPrintable(told));
    QVERIFY2(!told.contains(u"новый пароль задания 4 не действует"_s), qPrintable(told));
    // Both passwords have to reach the lesson's file, the translation too, although the user's
    // file overrides it for now.
    const PasswordFile file = readPasswordFile(otherIni);
    QVERIFY(file.value(PasswordKind::Task4) && passwordMatches(*file.value(PasswordKind::Task4), u"kniga"_s));
    QVERIFY(
        file.value(PasswordKind::Translation) && passwordMatches(*file.value(PasswordKind::Translation), u"slovari"_s));
    // The lesson known at the start must receive nothing once another has been chosen.
    QVERIFY(!QFileInfo::exists(places.lessonIni()));
}

void TestTeacherSettings::saysWhatTheChosenFileHolds_data()
{
    QTest::addColumn<QByteArray>("file"); // the user's file; empty: none
    QTest::addColumn<QString>("translationState");
    QTest::addColumn<QString>("task4State");
    QTest::addColumn<bool>("translationAsked"); // the current password asked

    // An empty array tells the test to create no file at all. translationAsked is false in all
    // three rows: no file, a file with task 4 only, and the demo passwords.
    QTest::newRow("no file yet") << QByteArray() << u"Файла ещё нет, он будет создан."_s
                                 << u"Файла ещё нет, он будет создан."_s << false;
    QTest::newRow("one password set") << passwordsEntry(PasswordKind::Task4, u"otvet"_s)
                                      << u"В этом файле пароль не задан."_s
                                      << u"Пароль задан в этом файле. Чтобы сменить пароль, введите текущий."_s
                                      << false;
    QByteArray demo;
    // The macro has to be a string literal, since it is joined to "/urok.ini" at compile time. The
    // sample's real file is used, so the row follows the sample if its passwords change.
    readWholeFile(QStringLiteral(UROK_SAMPLE_LESSON "/urok.ini"), demo);
    QTest::newRow("the published demo passwords: never asked")
        << demo << u"Пароль перевода — образец из README: его знает каждый. Задайте свой."_s
        << u"Пароль задания 4 — образец из README: его знает каждый. Задайте свой."_s << false;
}

void TestTeacherSettings::saysWhatTheChosenFileHolds()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, translationState);
    QFETCH(QString, task4State);
    QFETCH(bool, translationAsked);
    Places places;
    // Writing an empty array would create an empty file, which is not the same case as a file that
    // does not exist yet.
    if (!file.isEmpty())
        writeFile(places.userFile, file);
    auto dialog = places.open();
    QCOMPARE(dialog->findChild<QLabel *>(u"translationState"_s)->text(), translationState);
    QCOMPARE(dialog->findChild<QLabel *>(u"task4State"_s)->text(), task4State);
    QCOMPARE(entry(dialog.get(), u"translationCurrent"_s)->isEnabled(), translationAsked);
    // The rules stand there before anything is typed.
    QVERIFY(dialog->findChild<QLabel *>(u"translationRule"_s)->text().contains(u"семи строчных латинских букв"_s));
    QVERIFY(dialog->findChild<QLabel *>(u"task4Rule"_s)->text().contains(u"пяти строчных латинских букв"_s));
    // isVisible() is true only while the dialog itself is shown, so this check relies on open()
    // having called show().
    QVERIFY(dialog->findChild<QLabel *>(u"order"_s)->isVisible());
}

// Checks first what teacherSettingsPlaces() offers for different last lessons, then what a dialog
// built straight from that offer selects. The places come from the function under test here, not
// from Places::open().
void TestTeacherSettings::offersTheLessonLastOpened()
{
    // The build's program folder holds the sample: a run without a lesson
    // would show it, yet it is not what the window offers.
    const QString programDir = QFileInfo(QStringLiteral(UROK_EXECUTABLE)).absolutePath();
    Places places;
    // This file is all that sets lessonDir apart from otherLesson. Both folders exist, yet the
    // first is offered and the second refused, so the existence of a folder is not enough.
    writeFile(QDir(places.lessonDir).filePath(u"tt.dll"_s), "Title\r\n");
    CommandLine options;
    // With no last lesson given, nothing may be offered, even though the program folder is passed
    // in.
    TeacherSettingsPlaces offered = teacherSettingsPlaces(options, programDir, QString());
    QCOMPARE(offered.lessonDir, QString());
    QVERIFY(!offered.proposeLesson);

    offered = teacherSettingsPlaces(options, programDir, places.lessonDir);
    QCOMPARE(offered.lessonDir, QDir(places.lessonDir).absolutePath());
    QVERIFY(offered.proposeLesson);
    // This dialog is not shown; the button state, the target and the label text can be read
    // without that.
    TeacherSettingsDialog dialog(offered);
    QVERIFY(dialog.findChild<QRadioButton *>(u"storeInLesson"_s)->isChecked());
    QCOMPARE(dialog.target().file, places.lessonIni());
    QCOMPARE(dialog.findChild<QLabel *>(u"task4State"_s)->text(), u"Файла ещё нет, он будет создан."_s);

    // A last lesson that is gone is not offered; a --settings file is proposed as named.
    offered = teacherSettingsPlaces(options, programDir, places.otherLesson);
    QCOMPARE(offered.lessonDir, QString());
    // A settings file named in the options wins over a valid last lesson: proposeLesson turns
    // false and the dialog's target becomes that file.
    options.settingsFile = places.userFile;
    offered = teacherSettingsPlaces(options, programDir, places.lessonDir);
    QVERIFY(!offered.proposeLesson);
    QCOMPARE(TeacherSettingsDialog(offered).target().file, places.userFile);
}

void TestTeacherSettings::failedWriteChangesNothing_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("the folder is a file") << "folder is a file";
#ifdef Q_OS_UNIX
    // Windows has neither: QFile::link makes a shortcut, a file of its own,
    // and a folder's read-only mark does not stop writes into it.
    QTest::newRow("the file is a link") << "link";
    QTest::newRow("the folder is read-only") << "read-only";
#endif
}

// Puts an obstacle in the way of the write, tries to save one change and checks that the earlier
// content survives. What has to survive differs by row, so kept names the file to compare.
void TestTeacherSettings::failedWriteChangesNothing()
{
    QFETCH(QString, obstacle);
    Places places;
    const QByteArray before = passwordsEntry(PasswordKind::Translation, u"perevod"_s);
    QString kept = places.userFile; // what must stay as it was
    if (obstacle == u"folder is a file") {
        // The folder config/urok is removed and a file of the same name takes its place, so
        // userFile has a parent that cannot hold files.
        QVERIFY(QDir(places.root.filePath(u"config/urok"_s)).removeRecursively());
        kept = places.root.filePath(u"config/urok"_s);
        writeFile(kept, before);
    } else if (obstacle == u"link") {
        kept = places.root.filePath(u"elsewhere.ini"_s);
        writeFile(kept, before);
        // userFile becomes a link to elsewhere.ini. Comparing the link's target at the end shows
        // that the save did not write through the link.
        QVERIFY(QFile::link(kept, places.userFile));
    } else {
        writeFile(places.userFile, before);
    }
    // Read before the mode is changed, so that the read-only row can put back exactly what was
    // there.
    QFile::Permissions folderMode = QFile::permissions(QFileInfo(places.userFile).path());
    if (obstacle == u"read-only")
        QVERIFY(QFile::setPermissions(QFileInfo(places.userFile).path(), QFile::ReadOwner | QFile::ExeOwner));
    // A named object lives to the end of the test and so covers the save; an unnamed temporary
    // would be gone at the end of this line.
    const EnforcedPermissions enforced;

    auto dialog = places.open();
    // There has to be a change to save: without one the dialog reports that nothing changed, and
    // the write under test would not be attempted.
    dialog->findChild<QCheckBox *>(u"marksNotOnlyByColour"_s)->setChecked(true);
    const QString told = save(dialog.get());
    // Restored before the checks, because a failing QVERIFY2 returns at once and would leave a
    // folder whose contents QTemporaryDir could not delete.
    if (obstacle == u"read-only")
        QFile::setPermissions(QFileInfo(places.userFile).path(), folderMode);
    // Two endings are accepted after the common opening: either the earlier file is unchanged, or
    // nothing was changed at all.
    QVERIFY2(told.startsWith(u"Настройки не сохранены: "_s)
            && (told.contains(u"прежний файл не изменён"_s) || told.contains(u"ничего не изменено"_s)),
        qPrintable(told));
    QCOMPARE(readFile(kept), before);
    QVERIFY(dialog->isVisible());
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestTeacherSettings)
#include "tst_teachersettings.moc"
