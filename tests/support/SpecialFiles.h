#pragma once

// What a stranger's lesson folder may hold in place of a file: a FIFO, a link
// to a device that never ends, a huge file. Made so that a reader that
// wrongly opens them fails its test instead of hanging it.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

enum class SpecialFile {
    Fifo, // a named pipe (see FifoFeeder)
    DeviceLink, // a symbolic link to /dev/zero
    Huge, // a sparse file of the given size: no disk, all zeros
};

inline constexpr qint64 TwoGigabytes = qint64(2) * 1024 * 1024 * 1024;

// A FIFO whose every opening for reading is answered by a writer that
// closes at once, so that a reader that opens it gets an empty file instead
// of waiting for ever. A reader that leaves it alone never meets the writer.
class FifoFeeder
{
public:
    explicit FifoFeeder(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        // The FIFO itself, held without reading or writing, so that the end
        // still finds it when a faulty save has put a file in its place.
        m_ok = ::mkfifo(m_path.constData(), 0600) == 0
            && (m_handle = ::open(m_path.constData(), O_PATH | O_CLOEXEC)) >= 0;
        if (m_ok)
            m_writer = std::thread([this] { feed(); });
    }
    ~FifoFeeder()
    {
        if (m_handle >= 0 && !m_ok)
            ::close(m_handle);
        if (!m_ok)
            return;
        m_stop = true;
        // Our own reader lets the writer's open return; it stays open until
        // the writer has seen the stop.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_handle);
        const int reader = ::open(self.constData(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        if (reader >= 0)
            ::close(reader);
        ::close(m_handle);
    }
    bool isValid() const { return m_ok; }
    FifoFeeder(const FifoFeeder &) = delete;
    FifoFeeder &operator=(const FifoFeeder &) = delete;

private:
    void feed()
    {
        while (!m_stop) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_handle);
            const int fd = ::open(self.constData(), O_WRONLY); // waits for a reader
            if (fd >= 0)
                ::close(fd);
        }
    }

    QByteArray m_path;
    int m_handle = -1;
    bool m_ok = false;
    std::atomic<bool> m_stop { false };
    std::thread m_writer;
};

// Makes `path` (which must not exist) the special file; a FIFO's feeder goes
// to `feeder` and must live as long as the FIFO is read.
inline bool makeSpecialFile(
    const QString &path, SpecialFile kind, std::unique_ptr<FifoFeeder> &feeder, qint64 hugeBytes = TwoGigabytes)
{
    switch (kind) {
    case SpecialFile::Fifo:
        feeder = std::make_unique<FifoFeeder>(path);
        return feeder->isValid();
    case SpecialFile::DeviceLink:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case SpecialFile::Huge: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(hugeBytes);
    }
    }
    return false;
}
