// On a dark desktop theme the windows keep the designs' light colours: the
// theme's palette is set before the program's own start builds its windows,
// and pixels of the grabbed windows are checked.
#include "exercises/ui/frm2.h"
#include "pages/ui/frmSLOVAR.h"
#include "shell/Application.h"
#include "shell/frmTranslate.h"
#include "widgets/WordLabel.h"
#include "widgets/WrapButton.h"

#include "support/Modal.h"

#include <QDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace urok;

namespace {

QPalette darkTheme()
{
    QPalette dark(QColor(53, 53, 53), QColor(40, 40, 40)); // light text on dark grey
    dark.setColor(QPalette::Base, QColor(25, 25, 25));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return dark;
}

bool lightGrey(QRgb pixel)
{
    return qRed(pixel) >= 200 && qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) && qRed(pixel) < 255;
}

// How many pixels of `area` are exactly `colour`.
int count(const QImage &image, const QRect &area, QColor colour)
{
    int n = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += image.pixel(x, y) == colour.rgb();
    return n;
}

// How many pixels of `area` are near black, as small antialiased text is.
int countDark(const QImage &image, const QRect &area)
{
    int n = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80;
        }
    return n;
}

QImage grabbed(QWidget *window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestDarkTheme : public QObject
{
    Q_OBJECT

private slots:
    void windowsKeepTheDesignColours();
};

void TestDarkTheme::windowsKeepTheDesignColours()
{
    QApplication::setPalette(darkTheme());
    QTemporaryDir settings;
    QVERIFY(settings.isValid());
    CommandLine options;
    options.lessonDir = QStringLiteral(UROK_SAMPLE_LESSON);
    options.settingsFile = settings.filePath(QStringLiteral("urok.ini"));

    bool checked = false;
    whenShown(QStringLiteral("frmTranslate"), [&](QWidget *top) {
        // Whatever the checks find, the run ends.
        const auto end = qScopeGuard([] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() != u"frmTranslate" && w->isVisible())
                    w->close();
            QCoreApplication::exit(0);
        });
        auto *main = qobject_cast<frmTranslate *>(top);
        QVERIFY(main);
        const QImage image = grabbed(main);

        // The frame line's mask pen ANDs its dark red into the light grey
        // ground and stays dark red (on dark grey it would be near black).
        const int lineY = 720 / 15;
        QVERIFY2(count(image, QRect(40, lineY - 2, image.width() - 80, 5), QColor(128, 0, 0)) > image.width() / 2,
            "the upper frame line is not dark red");
        QVERIFY(lightGrey(image.pixel(5, image.height() / 2)));
        // The instruction line: dark blue on light grey.
        const QRect instruction = main->met1[0]->geometry();
        QVERIFY(count(image, instruction, QColor(0, 0, 192)) > 20);
        QVERIFY(lightGrey(image.pixel(instruction.topLeft() + QPoint(1, 1))));
        // An unmarked word: black on light grey.
        WordLabel *const *shown = std::find_if(main->text.data() + 2, main->text.data() + main->text.size(),
            [](const WordLabel *l) { return l->isVisible() && l->text().size() > 2; });
        QVERIFY(shown != main->text.data() + main->text.size());
        const QRect word = (*shown)->geometry();
        QVERIFY(count(image, word, Qt::black) > 10);
        QVERIFY(lightGrey(image.pixel(word.topLeft())));
        // A command-bar button's caption: black.
        QVERIFY(countDark(image, main->btnSlovar->geometry()) > 10);

        // The dictionary's and a card's frames, around their page and items.
        QTest::mouseClick(main->btnSlovar, Qt::LeftButton);
        QTest::mouseClick(main->btnVOPenglish, Qt::LeftButton);
        for (QWidget *window :
            { static_cast<QWidget *>(main->dictionaryWindow()), static_cast<QWidget *>(main->task2Window()) }) {
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const QImage page = grabbed(window);
            QVERIFY2(lightGrey(page.pixel(page.width() - 2, page.height() - 2)), qPrintable(window->objectName()));
            auto *exit = window->findChild<QWidget *>(QStringLiteral("Комманда1"));
            QVERIFY(countDark(page, exit->geometry()) > 10);
        }
        const QImage card = grabbed(main->task2Window());
        auto *item = main->task2Window()->findChild<QLabel *>(QStringLiteral("vop1"));
        QVERIFY(count(card, item->geometry(), Qt::black) > 10);

        // The password dialog and the exit confirmation.
        bool dialogSeen = false;
        whenModal<QDialog>([&](QDialog *dialog) {
            dialogSeen = true;
            const auto leave = qScopeGuard([dialog] { dialog->reject(); });
            const QImage box = grabbed(dialog);
            QVERIFY(lightGrey(box.pixel(2, box.height() - 2)));
            auto *caption = dialog->findChild<QLabel *>(QStringLiteral("Метка1"));
            QVERIFY(count(box, caption->geometry(), QColor(64, 64, 64)) > 10);
            auto *entry = dialog->findChild<QWidget *>(QStringLiteral("txt1"));
            QCOMPARE(box.pixel(entry->geometry().center()), QColor(Qt::white).rgb());
        });
        QTest::mouseClick(main->btnGOOD, Qt::LeftButton);
        QVERIFY(dialogSeen);
        bool boxSeen = false;
        whenModal([&](QMessageBox *box) {
            boxSeen = true;
            const auto leave = qScopeGuard([box] { box->button(QMessageBox::No)->click(); });
            const QImage shot = grabbed(box);
            QVERIFY(lightGrey(shot.pixel(2, 2)));
            QVERIFY(countDark(shot, shot.rect()) > 20);
        });
        QTest::mouseClick(main->btnexit, Qt::LeftButton);
        QVERIFY(boxSeen);
        checked = true;
    });

    QString errorText;
    QTextStream errors(&errorText);
    QCOMPARE(runLesson(options, errors), 0);
    QVERIFY(checked);
}

QTEST_MAIN(TestDarkTheme)
#include "tst_darktheme.moc"
