/*
 * Tests how a lesson folder is chosen and how the choice is remembered between runs. A modal
 * dialog holds the call that opens it, so each test sets up its answers first, then calls the
 * chooser or the whole run, and reads what the answers recorded once that call returns. Two
 * fixture lessons serve the whole class, and init() clears the shared state file before each test.
 * The last test starts the real executable instead, with a configuration folder of its own,
 * because it is about command lines.
 */
#include "shell/Application.h"
#include "shell/LastLesson.h"
#include "shell/LessonChooser.h"

#include "support/Files.h"
#include "support/LessonFixture.h"
#include "support/Modal.h"
#include "support/RunProcess.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {

// Makes paths comparable as strings: "/tmp/x/./" becomes "/tmp/x". Links are not resolved. An
// empty path becomes the working directory, so a test that expects no path must compare with
// QString() directly.
QString clean(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// What one folder dialog showed, and what was done in it.
struct DialogSeen
{
    QString title;
    QString directory;
    // Starts as true so that a dialog that was never seen cannot pass the check for Qt's own
    // dialog.
    bool nativeDialog = true;
};

// Answers the next folder dialog: chooses `folder`, or cancels when it is empty.
void answerFolderDialog(DialogSeen *seen, const QString &folder)
{
    // Must be called before the code that opens the dialog. `folder` is copied into the handler,
    // but `seen` is a bare pointer and has to live until the dialog has been answered.
    whenModal<QFileDialog>([seen, folder](QFileDialog *dialog) {
        // Recorded before the answer, since setDirectory() below moves the dialog away from the
        // folder it opened in.
        seen->title = dialog->windowTitle();
        seen->directory = clean(dialog->directory().absolutePath());
        seen->nativeDialog = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        if (folder.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        // QFileDialog::accept() is protected; through the public virtual of QDialog the call still
        // reaches it.
        static_cast<QDialog *>(dialog)->accept(); // as the "Choose" button does
    });
}

// The test for a lesson that is handed to chooseLessonDirectory(). It asks only whether the file
// exists, not whether its text can be read.
bool holdsTt(const QString &dir)
{
    return QFileInfo::exists(QDir(dir).filePath(u"tt.dll"_s));
}

} // namespace

class TestLessonChooser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void refusesAFolderWithoutLessonAndAsksAgain();
    void cancelEndsQuietly();
    void opensTheChosenLessonAndRemembersIt();
    void aGivenFolderThatIsNoLessonOpensTheDialogThere();
    void startsWhereItShould_data();
    void startsWhereItShould();
    void stateFileKeepsItsOtherKeysAndNoLink();
    void onlyALessonChosenIsRemembered_data();
    void onlyALessonChosenIsRemembered();

private:
    // XDG_CONFIG_HOME names this folder from initTestCase() on, so it has to last as long as the
    // test object.
    QTemporaryDir m_config;
    LessonFixture m_lessonA;
    LessonFixture m_lessonB;
};

void TestLessonChooser::initTestCase()
{
    QVERIFY(m_config.isValid());
    // The user's configuration of this test alone.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // A guard for init(), which deletes this file: if the path lay outside the temporary folder,
    // the user's own record would be lost. A failure here keeps the test functions from running.
    QVERIFY(runStateFile().startsWith(m_config.path()));
    QVERIFY(m_lessonA.writeLines(u"tt.dll"_s, LessonFixture::longText(5)));
    QVERIFY(m_lessonB.writeLines(u"tt.dll"_s, LessonFixture::longText(7)));
}

void TestLessonChooser::init()
{
    // Runs before each data row too. The result is ignored because there is often no file to
    // remove.
    QFile::remove(runStateFile());
}

void TestLessonChooser::refusesAFolderWithoutLessonAndAsksAgain()
{
    QTemporaryDir notALesson;
    DialogSeen first, second;
    QString message;
    answerFolderDialog(&first, notALesson.path());
    // Once the first dialog is gone: the refusal, then the dialog again.
    whenModal<QMessageBox>([&](QMessageBox *box) {
        message = box->text();
        // Set up before the box is accepted: the second dialog opens inside the same
        // chooseLessonDirectory() call, so there is no later moment to do it.
        answerFolderDialog(&second, m_lessonB.path());
        box->accept();
    });
    // Returns only after dialog, refusal and second dialog have been answered, so the variables
    // captured above are filled from here on.
    const QString chosen = chooseLessonDirectory(m_lessonA.path(), holdsTt);

    QCOMPARE(first.title, u"Открыть урок"_s);
    QVERIFY(!first.nativeDialog);
    QCOMPARE(first.directory, clean(m_lessonA.path()));
    QVERIFY2(
        message.contains(QDir::toNativeSeparators(clean(notALesson.path()))) && message.contains(u"нет файла tt.dll"_s),
        qPrintable(message));
    QCOMPARE(second.title, u"Открыть урок"_s);
    QCOMPARE(second.directory, clean(notALesson.path())); // opens again where the teacher was
    QCOMPARE(clean(chosen), clean(m_lessonB.path()));
}

void TestLessonChooser::cancelEndsQuietly()
{
    // Gives the dialog a place to start and the record a value that a cancelled run must leave as
    // it was.
    QVERIFY(rememberLastLesson(m_lessonA.path()).ok());
    DialogSeen seen;
    answerFolderDialog(&seen, QString());
    CommandLine options;
    options.chooseLesson = true;
    QString errorText;
    QTextStream errors(&errorText);
    // Leaving the dialog is no error: status 0, nothing on the error stream.
    QCOMPARE(runChooseLesson(options, errors), 0);
    QCOMPARE(seen.directory, clean(m_lessonA.path())); // the last lesson opened
    QCOMPARE(errorText, QString());
    QCOMPARE(lastLesson(), clean(m_lessonA.path()));
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

void TestLessonChooser::opensTheChosenLessonAndRemembersIt()
{
    QVERIFY(rememberLastLesson(m_lessonA.path()).ok());
    DialogSeen seen;
    answerFolderDialog(&seen, m_lessonB.path());
    CommandLine options;
    options.chooseLesson = true;
    // Lets the run end by itself once the window is shown; otherwise it would wait for someone to
    // close the lesson.
    options.exitWhenShown = true;
    QString errorText;
    QTextStream errors(&errorText);
    QCOMPARE(runChooseLesson(options, errors), 0);
    QCOMPARE(seen.directory, clean(m_lessonA.path()));
    QVERIFY2(errorText.isEmpty(), qPrintable(errorText));
    QCOMPARE(lastLesson(), clean(m_lessonB.path()));
}

// As a file manager's "Open with" hands on any folder.
void TestLessonChooser::aGivenFolderThatIsNoLessonOpensTheDialogThere()
{
    QTemporaryDir notALesson;
    QString message;
    DialogSeen seen;
    // Here the box comes first: the given folder is refused before any dialog opens, and the
    // dialog then starts in that folder.
    whenModal<QMessageBox>([&](QMessageBox *box) {
        message = box->text();
        answerFolderDialog(&seen, QString());
        box->accept();
    });
    CommandLine options;
    options.chooseLesson = true;
    options.chooseLessonDir = notALesson.path();
    QString errorText;
    QTextStream errors(&errorText);
    QCOMPARE(runChooseLesson(options, errors), 0);
    QVERIFY2(message.contains(u"нет файла tt.dll"_s), qPrintable(message));
    QCOMPARE(seen.directory, clean(notALesson.path()));
    // init() removed the record, so an empty answer shows that the refused folder was not written.
    QCOMPARE(lastLesson(), QString());
}

void TestLessonChooser::startsWhereItShould_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("start");
    const QString sample = QStringLiteral(UROK_SAMPLE_LESSON);
    // The folder that holds the sample, not the sample itself: for "/a/lessons/one" it is
    // "/a/lessons".
    const QString lessons = QFileInfo(sample).absolutePath();
    QTest::newRow("the last lesson") << m_lessonA.path() << sample << m_lessonA.path();
    // "gone" is never created, so a remembered folder that no longer exists must give way to the
    // sample's parent.
    QTest::newRow("the last lesson is gone") << m_lessonA.path() + u"/gone"_s << sample << lessons;
    QTest::newRow("nothing remembered") << QString() << sample << lessons;
    QTest::newRow("no sample either") << QString() << QString() << QDir::homePath();
}

void TestLessonChooser::startsWhereItShould()
{
    QFETCH(QString, last);
    QFETCH(QString, sample);
    QFETCH(QString, start);
    QCOMPARE(clean(chooserStartDirectory(last, sample)), clean(start));
}

void TestLessonChooser::stateFileKeepsItsOtherKeysAndNoLink()
{
    const QString state = runStateFile();
    // The state file's folder may not exist yet, for instance when this test is run alone.
    QVERIFY(QDir().mkpath(QFileInfo(state).absolutePath()));
    writeFile(state, "[window]\nsize=3\n");
    // The trailing "/./" shows that the path comes back cleaned, not as it was passed.
    QVERIFY(rememberLastLesson(u"%1/./"_s.arg(m_lessonA.path())).ok());
    QCOMPARE(lastLesson(), clean(m_lessonA.path()));
    QSettings read(state, QSettings::IniFormat);
    QCOMPARE(read.value(u"window/size"_s).toInt(), 3);

    // A link in its place is left alone, and so is what it points to.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(u"target.ini"_s);
    writeFile(target, "mine");
    QVERIFY(QFile::remove(state));
    // Makes `state` a link that points to `target`. The old file had to be removed first, since
    // link() does not replace an existing one.
    QVERIFY(QFile::link(target, state));
    const FileResult refused = rememberLastLesson(m_lessonB.path());
    QVERIFY(!refused.ok());
    QVERIFY2(refused.reason.contains(u"ссылка"_s), qPrintable(refused.reason));
    QCOMPARE(readFile(target), QByteArray("mine"));
    QFile::remove(state);
}

void TestLessonChooser::onlyALessonChosenIsRemembered_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("remembered"); // empty: the run writes nothing
    const QString dir = m_lessonB.path();
    QTest::newRow("urok DIR") << QStringList { dir } << dir;
    QTest::newRow("--lesson DIR") << QStringList { "--lesson", dir } << dir;
    QTest::newRow("--choose-lesson DIR") << QStringList { "--choose-lesson", dir } << dir;
    // Neither the program's own folder (the build places the sample lesson
    // beside the executable) nor the sample asked for by name: nothing at all.
    QTest::newRow("urok") << QStringList {} << QString();
    QTest::newRow("--sample-lesson") << QStringList { "--sample-lesson" } << QString();
}

void TestLessonChooser::onlyALessonChosenIsRemembered()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, remembered);
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, config.path());
    // Taken before the run, hidden files included, so that the last check notices whatever the
    // program might leave in the lesson folder.
    const QStringList before = QDir(m_lessonB.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const ProcessRun run
        = runProcess(QStringLiteral(UROK_EXECUTABLE), arguments + QStringList { "--exit-when-shown" }, env);
    QVERIFY2(run.status == 0 && run.out == u"shown\n"_s, qPrintable(run.err));
    // An empty folder is asked for, not just a missing state.ini: such a run may not even create
    // its own subfolder.
    if (remembered.isEmpty())
        QCOMPARE(QDir(config.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    else
        QCOMPARE(lastLesson(config.filePath(u"urok/state.ini"_s)), clean(remembered));
    // Never in the lesson folder.
    QCOMPARE(QDir(m_lessonB.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

QTEST_MAIN(TestLessonChooser)
#include "tst_lessonchooser.moc"
