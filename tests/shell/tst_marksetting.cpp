// The teacher's choice «отметки не только цветом», stored in a settings file,
// reaches the main window of a real start: a marked word is underlined then.
#include "shell/Application.h"
#include "shell/frmTranslate.h"
#include "widgets/WordLabel.h"
#include "widgets/WrapButton.h"

#include "support/Files.h"
#include "support/Modal.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace urok;

class TestMarkSetting : public QObject
{
    Q_OBJECT

private slots:
    void readAtStart_data();
    void readAtStart();
};

void TestMarkSetting::readAtStart_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("on");
    // Empty content means that no file is written at all, which is a different case from a file
    // that says false.
    QTest::newRow("not set") << QByteArray() << false;
    QTest::newRow("on") << QByteArray("[display]\nmarks_not_only_colour=true\n") << true;
    QTest::newRow("off") << QByteArray("[display]\nmarks_not_only_colour=false\n") << false;
}

void TestMarkSetting::readAtStart()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, on);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CommandLine options;
    options.lessonDir = QStringLiteral(UROK_SAMPLE_LESSON);
    // The path is passed on in every row; in the "not set" row it names a file that does not
    // exist, and the start must still succeed.
    options.settingsFile = dir.filePath(QStringLiteral("teacher.ini"));
    if (!settings.isEmpty())
        writeFile(options.settingsFile, settings);

    // Set at the very end of the handler, so the test also fails when the window never appears.
    bool checked = false;
    whenShown(QStringLiteral("frmTranslate"), [&](QWidget *top) {
        // QVERIFY and QCOMPARE return from the lambda when they fail. The guard ends the event
        // loop on every way out, so runLesson returns instead of waiting for ever.
        const auto end = qScopeGuard([] { QCoreApplication::exit(0); });
        auto *main = qobject_cast<frmTranslate *>(top);
        QVERIFY(main);
        QCOMPARE(main->marksNotOnlyColour(), on);
        // Marked during the hunt: a solid underline only when the setting is on.
        QTest::mouseClick(main->btn4, Qt::LeftButton);
        WordLabel *word = nullptr;
        // Begins at 2, behind the title, and takes the first visible word that is longer than one
        // character.
        for (size_t k = 2; k < main->text.size() && !word; ++k)
            if (main->text[k]->isVisible() && main->text[k]->text().size() > 1)
                word = main->text[k];
        QVERIFY(word);
        QTest::mouseClick(word, Qt::LeftButton);
        // Both directions are checked: any line style will do when the setting is on, and none may
        // appear when it is off.
        QCOMPARE(word->line() != WordLabel::Line::None, on);
        checked = true;
    });
    QString errorText;
    QTextStream errors(&errorText);
    QCOMPARE(runLesson(options, errors), 0);
    QVERIFY(checked);
}

QTEST_MAIN(TestMarkSetting)
#include "tst_marksetting.moc"
