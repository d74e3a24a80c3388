// What the teacher must know is said on screen as well as on standard error:
// through the program's real start, a row per cause, with a box once per run
// and cause, and every line on standard error with the program's prefix once.
#include "shell/Application.h"
#include "shell/WrapButton.h"
#include "shell/frmTranslate.h"

#include "support/LessonFixture.h"
#include "support/Modal.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace urok;

class TestTeacherWarnings : public QObject
{
    Q_OBJECT

private slots:
    void toldOnScreenOncePerCause_data();
    void toldOnScreenOncePerCause();
};

namespace {

enum class Spoil { Remove, Empty, Folder };

void copySample(const QString &to)
{
    const QDir sample(QStringLiteral(UROK_SAMPLE_LESSON));
    for (const QString &name : sample.entryList(QDir::Files))
        QVERIFY(QFile::copy(sample.filePath(name), QDir(to).filePath(name)));
}

void spoil(const QString &path, Spoil how)
{
    QVERIFY(!QFileInfo::exists(path) || QFile::remove(path));
    if (how == Spoil::Empty)
        writeFile(path, {});
    else if (how == Spoil::Folder)
        QVERIFY(QDir().mkdir(path));
}

} // namespace

void TestTeacherWarnings::toldOnScreenOncePerCause_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("said");

    const QStringList keys{"flag1.dll", "flag2.dll", "flag3.dll", "flag4.dll", "flag5.dll"};
    QTest::newRow("key file missing") << keys << int(Spoil::Remove) << "btn4" << "ни одно слово не будет оценено";
    QTest::newRow("key file empty") << keys << int(Spoil::Empty) << "btn4" << "файл пуст";
    QTest::newRow("key file unreadable") << keys << int(Spoil::Folder) << "btn4" << "это папка";
    QTest::newRow("questions missing") << QStringList{"vop.dll"} << int(Spoil::Remove) << "btnVOPenglish"
                                       << "файл вопросов";
    QTest::newRow("sentences unreadable") << QStringList{"predloj.dll"} << int(Spoil::Folder) << "btnTRANSengl"
                                          << "файл предложений";
}

void TestTeacherWarnings::toldOnScreenOncePerCause()
{
    QFETCH(QStringList, files);
    QFETCH(int, how);
    QFETCH(QString, button);
    QFETCH(QString, said);

    QTemporaryDir lesson;
    QVERIFY(lesson.isValid());
    copySample(lesson.path());
    for (const QString &file : files)
        spoil(lesson.filePath(file), Spoil(how));

    CommandLine options;
    options.lessonDir = lesson.path();
    options.settingsFile = lesson.filePath(QStringLiteral("teacher.ini"));

    QStringList boxes;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool checked = false;
    whenShown(QStringLiteral("frmTranslate"), [&](QWidget *top) {
        const auto end = qScopeGuard([] { QCoreApplication::exit(0); });
        auto *main = qobject_cast<frmTranslate *>(top);
        QVERIFY(main);
        auto *press = main->findChild<QPushButton *>(button);
        QVERIFY(press);
        const auto answer = [&](QMessageBox *box) {
            boxes << box->text();
            icon = box->icon();
            box->accept();
        };
        // Twice the same cause: the second time, standard error only.
        for (int round = 0; round < 2; ++round) {
            whenModal(answer, 500);
            QTest::mouseClick(press, Qt::LeftButton);
            if (round == 0)
                QTRY_COMPARE(boxes.size(), 1);
            else
                QTest::qWait(600);
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w != main && w->isVisible())
                    w->close();
        }
        checked = true;
    });

    QString errorText;
    QTextStream errors(&errorText);
    QCOMPARE(runLesson(options, errors), 0);
    QVERIFY(checked);

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(icon, QMessageBox::Warning);
    const QString file = files.size() == 1 ? files.first() : QStringLiteral("flag");
    QVERIFY2(boxes.first().contains(file) && boxes.first().contains(said), qPrintable(boxes.first()));

    const QStringList lines = errorText.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines) {
        QVERIFY2(line.startsWith(QStringLiteral("urok: ")), qPrintable(line));
        QVERIFY2(!line.mid(6).contains(QStringLiteral("urok: ")), qPrintable(line));
        QVERIFY2(line.contains(QDir::toNativeSeparators(lesson.path())), qPrintable(line));
    }
    QVERIFY2(lines.first().contains(file), qPrintable(errorText));
}

QTEST_MAIN(TestTeacherWarnings)
#include "tst_teacherwarnings.moc"
