#pragma once

// Ways to make a write fail part-way, for tests of what a failed save leaves.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// POSIX alone: Windows has neither a file size limit nor a tmpfs to mount.
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

// While it lives, no file of this process may grow past `bytes`: a write
// beyond fails with EFBIG (SIGXFSZ is ignored) as on a quota or full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// A small tmpfs mounted on a temporary folder, for a real full disk. Needs
// root and a kernel that lets the process mount; isMounted() says whether it
// worked, so a test can skip elsewhere.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &size = QStringLiteral("64k"))
    {
        if (geteuid() != 0 || !m_dir.isValid())
            return;
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                        { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                            QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_dir.path() })
            == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { m_dir.path() });
    }
    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // Fills the disk so that at most a few bytes stay free.
    void fill() const
    {
        QProcess::execute(QStringLiteral("sh"),
            { QStringLiteral("-c"),
                QStringLiteral("cat /dev/zero > '%1/filler' 2>/dev/null; true").arg(m_dir.path()) });
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
#endif
