#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <memory>

// Runs `handle` on the next modal dialog once it is up (message boxes and the
// password dialogs run their own event loop), polling from a timer.
template <typename Dialog = QMessageBox, typename Handle> void whenModal(Handle handle, int timeoutMs = 5000)
{
    auto *timer = new QTimer(qApp);
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, handle, elapsed, timeoutMs] {
        *elapsed += 10;
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            handle(dialog);
        } else if (*elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Polls until a visible top-level window named `name` is exposed, then runs
// `step` on it once.
template <typename Step> void whenShown(const QString &name, Step step)
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, name, step] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == name && top->isVisible() && top->windowHandle()
                && top->windowHandle()->isExposed()) {
                timer->stop();
                timer->deleteLater();
                step(top);
                return;
            }
        }
    });
    timer->start(10);
}
