// The baseline for start-up time and memory: the smallest Qt Widgets program
// that shows a maximised window, started the same way as urok.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("baseline"));
    window.showMaximized();
    if (app.arguments().contains(QStringLiteral("--exit-when-shown")))
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    return app.exec();
}
