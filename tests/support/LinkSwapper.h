#pragma once

// Someone who can write a folder, swapping a file of it for a symbolic link
// to a file of theirs elsewhere and back, as fast as they can, for tests of
// what a save in the meantime writes. POSIX alone: on Windows a link takes
// rights a test has not.

#ifdef Q_OS_UNIX
#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

class LinkSwapper
{
public:
    // Swaps `path` between a link to `target` and an empty regular file
    // until stopped; each rename puts the other kind at the name in one step.
    LinkSwapper(const QString &path, const QString &target)
        : m_name(QFile::encodeName(path))
        , m_target(QFile::encodeName(target))
    {
        m_thread = std::thread([this] {
            const QByteArray link = m_name + ".link";
            const QByteArray regular = m_name + ".regular";
            while (!m_stop) {
                if (::symlink(m_target.constData(), link.constData()) == 0)
                    ::rename(link.constData(), m_name.constData());
                if (FILE *f = std::fopen(regular.constData(), "w")) {
                    std::fclose(f);
                    ::rename(regular.constData(), m_name.constData());
                }
                ++m_swaps;
            }
        });
    }
    ~LinkSwapper() { stop(); }
    // Stops and leaves the name as it then is; returns how often it swapped.
    int stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_swaps;
    }
    LinkSwapper(const LinkSwapper &) = delete;
    LinkSwapper &operator=(const LinkSwapper &) = delete;

private:
    QByteArray m_name;
    QByteArray m_target;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_swaps { 0 };
    std::thread m_thread;
};
#endif
