// Every box that must be answered comes up above the windows that stay on top
// and blocks the program until answered: the exit confirmation, the key-save
// failure, the start failure and the two password dialogs. (Under a real
// window manager scripts/checks/check-stacking.sh checks the stacking itself.)
#include "pages/ui/frmSLOVAR.h"
#include "shell/Application.h"
#include "shell/frmTranslate.h"
#include "teacher/TeacherPasswords.h"
#include "widgets/WrapButton.h"

#include "support/LessonFixture.h"
#include "support/MainWindow.h"
#include "support/Modal.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace urok;

namespace {

struct Lesson : MainWindowFixture<>
{
    Lesson()
    {
        lesson.writeLines(QStringLiteral("tt.dll"), { "Title", "a", "b" });
        lesson.writeLines(QStringLiteral("slovar1.htm"), { "<html><body><p>словарь</p></body></html>" });
        // The key of "инфинитив" cannot be written over a folder.
        QDir(lesson.path()).mkdir(QStringLiteral("flag1.dll"));
        context.authorMode = true;
        context.passwords = { lessonFile(QStringLiteral("none.ini")), lessonFile(QStringLiteral("none.ini")) };
        open();
    }
};

} // namespace

class TestAnswerable : public QObject
{
    Q_OBJECT

private slots:
    void boxesComeUpAboveAll_data();
    void boxesComeUpAboveAll();
};

void TestAnswerable::boxesComeUpAboveAll_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("boxClass");
    QTest::newRow("exit confirmation") << "exit"
                                       << "QMessageBox";
    QTest::newRow("key-save failure") << "save"
                                      << "QMessageBox";
    QTest::newRow("translation password") << "translation"
                                          << "urok::frmPass";
    QTest::newRow("task-4 password") << "task4"
                                     << "urok::frmPASS4";
    QTest::newRow("start failure") << "start"
                                   << "QMessageBox";
}

void TestAnswerable::boxesComeUpAboveAll()
{
    QFETCH(QString, which);
    QFETCH(QString, boxClass);

    bool seen = false;
    QWidget *dictionary = nullptr;
    QWidget *main = nullptr;
    whenModal<QDialog>([&](QDialog *box) {
        seen = true;
        // Answered whatever the checks find, so the run goes on.
        const auto answer = qScopeGuard([box] { box->reject(); });
        QCOMPARE(QString::fromLatin1(box->metaObject()->className()), boxClass);
        QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QVERIFY(box->windowHandle());
        // Transient for the whole program, not for one window of it.
        QCOMPARE(box->windowHandle()->transientParent(), nullptr);
        // A window that stays on top is open beneath it, and blocked.
        if (dictionary) {
            QVERIFY(dictionary->isVisible());
            QVERIFY(dictionary->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(QApplication::activeModalWidget(), box);
        }
        // The main window's controls get no platform window of their own
        // from the box: a word label, which its window paints, would never
        // paint such a window, and what the box had left there would stay.
        if (main) {
            for (QWidget *control : main->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!control->isWindow())
                    QVERIFY2(!control->internalWinId(), qPrintable(control->objectName()));
            }
        }
    });

    if (which == u"start") {
        LessonFixture empty; // holds no tt.dll
        CommandLine options;
        options.lessonDir = empty.path();
        QString errorText;
        QTextStream errors(&errorText);
        QCOMPARE(runLesson(options, errors), 1);
        QVERIFY(seen);
        return;
    }

    Lesson w;
    main = w.window.get();
    QTest::mouseClick(w.window->btnSlovar, Qt::LeftButton);
    dictionary = w.window->dictionaryWindow();
    QVERIFY(dictionary && QTest::qWaitForWindowExposed(dictionary));
    if (which == u"exit") {
        QTest::mouseClick(w.window->btnexit, Qt::LeftButton);
    } else if (which == u"translation") {
        QTest::mouseClick(w.window->btnGOOD, Qt::LeftButton);
    } else if (which == u"task4") {
        QTest::mouseClick(w.window->btn4, Qt::LeftButton);
        QTest::mouseClick(w.window->btnEND4, Qt::LeftButton);
    } else if (which == u"save") {
        QTest::mouseClick(w.window->Комманда1, Qt::LeftButton);
        QWidget *picker = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == u"frmNastroy" && top->isVisible())
                picker = top;
        QVERIFY(picker);
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("Комманда1")), Qt::LeftButton);
    }
    QVERIFY(seen);
}

QTEST_MAIN(TestAnswerable)
#include "tst_answerable.moc"
