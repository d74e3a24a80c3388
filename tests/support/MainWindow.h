#pragma once

#include "shell/frmTranslate.h"

#include <QTest>

#include <memory>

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
