#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace urok {

// A window that exists at most once. open() creates it (its constructor does
// the window's load) and shows it; while it is open, open() only brings it
// forward. Closing the window, by its own button or its close box, deletes
// it, so the next open() creates it afresh.
template <typename Window> class OpenOnce
{
public:
    using Factory = std::function<Window *()>;

    explicit OpenOnce(Factory factory)
        : m_factory(std::move(factory))
    {
    }

    Window *open()
    {
        if (!m_window) {
            m_window = m_factory();
            m_window->setAttribute(Qt::WA_DeleteOnClose);
            m_window->show();
        } else {
            if (m_window->isMinimized())
                m_window->showNormal();
            else
                m_window->show();
        }
        m_window->raise();
        m_window->activateWindow();
        return m_window;
    }

    Window *window() const { return m_window; }
    bool isOpen() const { return !m_window.isNull(); }

private:
    Factory m_factory;
    QPointer<Window> m_window;
};

} // namespace urok
