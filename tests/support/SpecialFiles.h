#pragma once

// What a stranger's lesson folder may hold in place of a file: a FIFO, a link
// to a device that never ends, a huge file; on Windows a file another program
// holds open. Made so that a reader that wrongly opens them fails its test
// instead of hanging it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
// Without the dialog ids (frm2, frm3 ...), which are the program's class names.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

enum class SpecialFile {
#ifdef Q_OS_UNIX
    Fifo, // a named pipe (see FifoFeeder)
    DeviceLink, // a symbolic link to /dev/zero
#else
    Locked, // a file held open by another handle that shares nothing (see FileLock)
    ReservedName, // nothing made: the name (con.png, NUL.htm) is a device's in every folder
#endif
    Huge, // a sparse file of the given size: no disk, all zeros
};

inline constexpr qint64 TwoGigabytes = qint64(2) * 1024 * 1024 * 1024;

// What keeps a special file what it is while it is read.
class SpecialFileHold
{
public:
    virtual ~SpecialFileHold() = default;
};

#ifdef Q_OS_WIN
// A file that another program holds open with no sharing, as an editor may:
// every other opening fails while it lives.
class FileLock : public SpecialFileHold
{
public:
    explicit FileLock(const QString &path)
    {
        const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
        m_handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        if (m_handle != INVALID_HANDLE_VALUE)
            WriteFile(m_handle, "abc\r\n", 5, &written, nullptr);
    }
    ~FileLock() override
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    bool isValid() const { return m_handle != INVALID_HANDLE_VALUE; }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};
#endif

// A FIFO whose every opening for reading is answered by a writer that
// closes at once, so that a reader that opens it gets an empty file instead
// of waiting for ever. A reader that leaves it alone never meets the writer.
#ifdef Q_OS_UNIX
class FifoFeeder : public SpecialFileHold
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
    ~FifoFeeder() override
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
#endif

// Makes `path` (which must not exist) the special file; what keeps it so (a
// FIFO's feeder, a file's lock) goes to `hold` and must live as long as the
// file is read.
inline bool makeSpecialFile(
    const QString &path, SpecialFile kind, std::unique_ptr<SpecialFileHold> &hold, qint64 hugeBytes = TwoGigabytes)
{
    switch (kind) {
#ifdef Q_OS_UNIX
    case SpecialFile::Fifo: {
        auto feeder = std::make_unique<FifoFeeder>(path);
        const bool ok = feeder->isValid();
        hold = std::move(feeder);
        return ok;
    }
    case SpecialFile::DeviceLink:
        return QFile::link(QStringLiteral("/dev/zero"), path);
#else
    case SpecialFile::Locked: {
        auto lock = std::make_unique<FileLock>(path);
        const bool ok = lock->isValid();
        hold = std::move(lock);
        return ok;
    }
    case SpecialFile::ReservedName:
        return true;
#endif
    case SpecialFile::Huge: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(hugeBytes);
    }
    }
    return false;
}
