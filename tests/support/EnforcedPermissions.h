#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#if defined(Q_OS_LINUX)
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// Root passes every file permission check, so tests of unreadable and
// unwritable files would prove nothing there. While this guard lives, the
// calling thread drops the capabilities that override those checks; they
// stay permitted and come back when it ends.
class EnforcedPermissions
{
public:
    EnforcedPermissions()
    {
#if defined(Q_OS_LINUX)
        if (geteuid() != 0)
            return;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = { m_saved[0], m_saved[1] };
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
#endif
    }

    ~EnforcedPermissions()
    {
#if defined(Q_OS_LINUX)
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
#endif
    }

    EnforcedPermissions(const EnforcedPermissions &) = delete;
    EnforcedPermissions &operator=(const EnforcedPermissions &) = delete;

    // Whether a file can be created in `dir` right now.
    static bool canCreateIn(const QString &dir)
    {
        QFile probe(QDir(dir).filePath(QStringLiteral(".probe")));
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.close();
        probe.remove();
        return true;
    }

private:
#if defined(Q_OS_LINUX)
    __user_cap_header_struct m_header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct m_saved[2] {};
    bool m_dropped = false;
#endif
};
