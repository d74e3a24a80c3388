#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

// Runs `handle` on the next modal dialog once it is up (message boxes and the
// password dialogs run their own event loop), polling from a timer.
template <typename Dialog = QMessageBox, typename Handle> void whenModal(Handle handle, int timeoutMs = 5000)
{
    auto *timer = new QTimer(qApp);
    // Real time, not ticks: on a loaded machine ticks come late, and a
    // watcher outliving its test would hand a later test's dialog to it.
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, handle, deadline] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            handle(dialog);
        } else if (deadline.hasExpired()) {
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
