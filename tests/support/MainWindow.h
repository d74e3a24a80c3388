#pragma once

#include "shell/AppContext.h"
#include "shell/frmTranslate.h"
#include "state/RandomSource.h"
#include "state/SharedState.h"

#include "support/LessonFixture.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <memory>
#include <utility>

// The main window on the lesson of `context`, loaded and shown as at start
// (restored at `size` rather than maximised).
inline std::unique_ptr<urok::frmTranslate> openMainWindow(urok::AppContext &context, QSize size = QSize(800, 600))
{
    auto window = std::make_unique<urok::frmTranslate>(context);
    window->resize(size);
    if (!window->Form_Load().ok())
        qFatal("the lesson text of the fixture was not read");
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the main window was not shown");
    return window;
}

// A main window on a lesson of its own: a fixture folder, the run's state, a
// random source of the test's kind and the context that joins them. The
// passwords are looked up in the lesson's urok.ini alone, never in the
// machine's files. The test writes the lesson's files, then calls open();
// windows the test left open are closed at the end.
template <typename Random = urok::SystemRandomSource> struct MainWindowFixture
{
    LessonFixture lesson;
    urok::SharedState state;
    Random random;
    int quits = 0;
    urok::AppContext context { state, random };
    std::unique_ptr<urok::frmTranslate> window;

    template <typename... RandomArgs>
    explicit MainWindowFixture(RandomArgs &&...randomArgs)
        : random(std::forward<RandomArgs>(randomArgs)...)
    {
        context.lessonDir = lesson.path();
        context.quit = [this] { ++quits; };
        context.passwords = { lessonFile(QStringLiteral("none.ini")), lessonFile(QStringLiteral("urok.ini")) };
    }
    ~MainWindowFixture()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != window.get() && top->isVisible())
                top->close();
    }
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    void open(QSize size = QSize(800, 600)) { window = openMainWindow(context, size); }
    QString lessonFile(const QString &name) const { return QDir(lesson.path()).filePath(name); }
    urok::frmTranslate *operator->() const { return window.get(); }
};
