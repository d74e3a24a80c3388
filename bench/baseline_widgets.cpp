// The baseline for start-up time and memory: the smallest Qt Widgets program
// that shows a maximised window with one line of text, started the same way
// as urok. With --no-text the window stays empty, which spares Qt its font
// database, something no program that shows a text can avoid.
// With --exit-when-shown it says "shown" at its first painted frame, by the
// same code as urok, and ends.
#include "widgets/FirstFrame.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("baseline"));
    if (!app.arguments().contains(QStringLiteral("--no-text"))) {
        auto *label = new QLabel(QStringLiteral("Пользуясь словарем новых слов, переведите текст на экране."), &window);
        label->move(20, 20);
    }
    window.showMaximized();
    if (app.arguments().contains(QStringLiteral("--exit-when-shown"))) {
        urok::afterFirstFrame(&window, [] {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
