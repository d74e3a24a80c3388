#pragma once

// Header only, and Qt Widgets only: the bench's bare Qt program uses it too,
// so that both report their first frame in the same way.
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <functional>
#include <utility>

namespace urok {

// Calls `then` once, after the first frame of the top-level `window` has
// been painted: its first paint event after it is exposed, and the paint
// pass that event belongs to, which also flushes the frame to the screen.
// The call waits for the event loop, so it comes after that flush.
inline void afterFirstFrame(QWidget *window, std::function<void()> then)
{
    class Watch final : public QObject
    {
    public:
        Watch(QWidget *watched, std::function<void()> call)
            : QObject(watched)
            , m_watched(watched)
            , m_call(std::move(call))
        {
            watched->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject *object, QEvent *event) override
        {
            if (object == m_watched && event->type() == QEvent::Paint && !m_seen) {
                m_seen = true;
                m_watched->removeEventFilter(this);
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        const std::function<void()> call = std::move(m_call);
                        deleteLater();
                        call();
                    },
                    Qt::QueuedConnection);
            }
            return false;
        }

    private:
        QWidget *m_watched;
        std::function<void()> m_call;
        bool m_seen = false;
    };
    new Watch(window, std::move(then));
}

} // namespace urok
