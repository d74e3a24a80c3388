#pragma once

// Copies of the sample lesson with one file spoilt in one of the ways lesson
// files get spoilt: gone, empty, unreadable, a folder in its place, too long,
// bytes Windows-1251 lacks, other line ends, NUL bytes, one enormous line;
// or, in a stranger's folder, a FIFO, a link to a device, a 2 GB file.

#include "io/FileAccess.h"
#include "support/EnforcedPermissions.h"
#include "support/Files.h"

#include "support/SampleLesson.h"
#include "support/SpecialFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace robustness {

enum class Damage {
    Missing,
    Empty,
    Unreadable,
    Folder, // a folder of the file's name in its place
    TooLong, // past what the file may hold
    OutsideCp1251, // the one byte Windows-1251 leaves undefined, 0x98, before every line end
    LfEnds, // lone LF line ends
    CrEnds, // lone CR line ends
    NulBytes, // a NUL before every line end and 1 KiB of NULs at the end
    MegabyteLine, // one line of 1 MiB
#ifdef Q_OS_UNIX
    Fifo, // a named pipe of the file's name (see FifoFeeder)
    DeviceLink, // a symbolic link to /dev/zero, which never ends
#endif
    Huge, // a sparse file of 2 GiB: no disk, all zeros
};

inline constexpr qsizetype Megabyte = 1024 * 1024;

inline QByteArray megabyteOf(char c)
{
    return QByteArray(Megabyte, c);
}

inline bool isPage(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".htm"));
}

// The bytes of `fileName` spoilt as `damage` says; for the damages that are
// about the file rather than its bytes, the bytes as they are.
inline QByteArray damagedBytes(const QString &fileName, QByteArray bytes, Damage damage)
{
    // Puts `insert` at the end of every line, before its CR LF or LF.
    const auto beforeEveryLineEnd = [&bytes](const QByteArray &insert) {
        QByteArray out;
        qsizetype start = 0;
        while (start < bytes.size()) {
            const qsizetype lf = bytes.indexOf('\n', start);
            if (lf < 0) {
                out += bytes.mid(start) + insert;
                break;
            }
            const qsizetype end = lf > start && bytes.at(lf - 1) == '\r' ? lf - 1 : lf;
            out += bytes.mid(start, end - start) + insert + bytes.mid(end, lf + 1 - end);
            start = lf + 1;
        }
        return out;
    };
    switch (damage) {
    case Damage::Missing:
    case Damage::Unreadable:
    case Damage::Folder:
#ifdef Q_OS_UNIX
    case Damage::Fifo:
    case Damage::DeviceLink:
#endif
    case Damage::Huge:
        return bytes;
    case Damage::Empty:
        return {};
    case Damage::LfEnds:
        return bytes.replace("\r\n", "\n");
    case Damage::CrEnds:
        return bytes.replace("\r\n", "\r").replace('\n', '\r');
    case Damage::OutsideCp1251:
        return beforeEveryLineEnd("\x98");
    case Damage::NulBytes:
        return beforeEveryLineEnd(QByteArray(1, '\0')) + QByteArray(1024, '\0');
    case Damage::MegabyteLine: {
        if (isPage(fileName)) {
            const qsizetype body = bytes.toLower().lastIndexOf("</body>");
            return bytes.insert(body < 0 ? bytes.size() : body, "<p>" + megabyteOf('x') + "</p>");
        }
        if (fileName == u"urok.ini")
            return "; " + megabyteOf('x') + "\r\n" + bytes;
        // Line 2: the first word, the key of label 0, the first item.
        const qsizetype first = bytes.indexOf('\n') + 1;
        const qsizetype second = bytes.indexOf('\n', first);
        const qsizetype end = bytes.at(second - 1) == '\r' ? second - 1 : second;
        return bytes.replace(first, end - first, megabyteOf('x'));
    }
    case Damage::TooLong:
        if (fileName == u"tt.dll") {
            const qsizetype lines = bytes.count('\n');
            for (qsizetype n = lines; n <= 1000; ++n)
                bytes += "extra\r\n";
        } else if (fileName.startsWith(u"flag")) {
            for (int n = 0; n < 4000; ++n)
                bytes += "1\r\n";
        } else if (fileName.endsWith(u".dll")) {
            for (int n = 0; n < 40; ++n)
                bytes += "An item past the fifteenth?\r\n";
        } else if (isPage(fileName)) {
            // Some 4 MiB of paragraphs after the page's own text.
            const QByteArray paragraph = "<p>" + QByteArray(1000, 'w').replace("www", "ww ") + "</p>\r\n";
            const qsizetype body = bytes.toLower().lastIndexOf("</body>");
            QByteArray more;
            while (more.size() < 4 * Megabyte)
                more += paragraph;
            bytes.insert(body < 0 ? bytes.size() : body, more);
        } else {
            // Settings: a megabyte of other settings before the passwords.
            QByteArray other = "[other]\r\n";
            for (int n = 0; other.size() < Megabyte; ++n)
                other += "key" + QByteArray::number(n) + "=value\r\n";
            bytes.prepend(other);
        }
        return bytes;
    }
    return bytes;
}

inline const char *damageName(Damage damage)
{
    switch (damage) {
    case Damage::Missing:
        return "missing";
    case Damage::Empty:
        return "empty";
    case Damage::Unreadable:
        return "unreadable";
    case Damage::Folder:
        return "a folder in its place";
    case Damage::TooLong:
        return "too long";
    case Damage::OutsideCp1251:
        return "byte 0x98";
    case Damage::LfEnds:
        return "LF line ends";
    case Damage::CrEnds:
        return "CR line ends";
    case Damage::NulBytes:
        return "NUL bytes";
    case Damage::MegabyteLine:
        return "a 1 MB line";
#ifdef Q_OS_UNIX
    case Damage::Fifo:
        return "a FIFO";
    case Damage::DeviceLink:
        return "a link to /dev/zero";
#endif
    case Damage::Huge:
        return "2 GB";
    }
    return "?";
}

inline const Damage allDamages[] = { Damage::Missing, Damage::Empty, Damage::Unreadable, Damage::Folder,
    Damage::TooLong, Damage::OutsideCp1251, Damage::LfEnds, Damage::CrEnds, Damage::NulBytes, Damage::MegabyteLine,
#ifdef Q_OS_UNIX
    Damage::Fifo, Damage::DeviceLink,
#endif
    Damage::Huge };

// The damages that no reader may open or read whole.
#ifdef Q_OS_UNIX
inline const Damage specialDamages[] = { Damage::Fifo, Damage::DeviceLink, Damage::Huge };
#else
inline const Damage specialDamages[] = { Damage::Huge };
#endif

// The lesson text spoilt each way, and what a run makes of it: the text is
// refused with `refusal` and the run ends, or (no refusal) it is read as far
// as it goes. The reader's suite and the windows' suite both take their rows
// from here, so the two cannot drift apart; `readAs` is what the reader's row
// adds to the name, where the name alone does not say what is read.
struct SpoiltText
{
    Damage damage;
    const char *name;
    const char *readAs;
    const char *refusal;
};

inline const SpoiltText spoiltTexts[] = {
    { Damage::Missing, "missing", nullptr, "файл не найден" },
    { Damage::Empty, "empty", nullptr, nullptr },
    { Damage::Unreadable, "unreadable", nullptr, "файл не открывается" },
    { Damage::Folder, "a folder in its place", nullptr, "это папка" },
    { Damage::TooLong, "1001 lines", nullptr, "в файле больше 1000 строк" },
    { Damage::OutsideCp1251, "byte 0x98", nullptr, nullptr },
    { Damage::LfEnds, "LF line ends", nullptr, nullptr },
    { Damage::CrEnds, "CR line ends", "one line", nullptr },
    { Damage::NulBytes, "NUL bytes", nullptr, nullptr },
    { Damage::MegabyteLine, "a 1 MB line", nullptr, nullptr },
#ifdef Q_OS_UNIX
    { Damage::Fifo, "a FIFO", nullptr, "не обычный файл" },
    { Damage::DeviceLink, "a link to /dev/zero", nullptr, "не обычный файл" },
#endif
    { Damage::Huge, "2 GB", nullptr, "файл больше 4 МБ" },
};

// A copy of the sample lesson with one file spoilt. While an unreadable
// copy lives, the thread that made it cannot read past file permissions
// (root included); `unreadableAsIntended` tells whether that worked.
class BadLesson
{
public:
    // An intact copy.
    BadLesson() { m_ok = m_dir.isValid() && copySampleLesson(m_dir.path()); }

    BadLesson(const QString &fileName, Damage damage)
        : m_name(fileName)
        , m_damage(damage)
    {
        m_ok = m_dir.isValid() && copySampleLesson(m_dir.path());
        if (!m_ok)
            return;
        const QString path = filePath();
        QByteArray bytes;
        urok::readWholeFile(path, bytes);
        QFile::remove(path);
        switch (damage) {
        case Damage::Missing:
            break;
        case Damage::Folder:
            m_ok = QDir().mkdir(path);
            break;
#ifdef Q_OS_UNIX
        case Damage::Unreadable:
            m_ok = writeBytes(path, bytes) && QFile::setPermissions(path, QFileDevice::WriteOwner);
            m_enforced = std::make_unique<EnforcedPermissions>();
            break;
        case Damage::Fifo:
            m_ok = makeSpecialFile(path, SpecialFile::Fifo, m_feeder);
            break;
        case Damage::DeviceLink:
            m_ok = makeSpecialFile(path, SpecialFile::DeviceLink, m_feeder);
            break;
#else
        case Damage::Unreadable:
            // Windows' unreadable file: another program holds it open.
            m_ok = makeSpecialFile(path, SpecialFile::Locked, m_feeder);
            break;
#endif
        case Damage::Huge:
            m_ok = makeSpecialFile(path, SpecialFile::Huge, m_feeder);
            break;
        default:
            m_ok = writeBytes(path, damagedBytes(fileName, bytes, damage));
        }
    }

    ~BadLesson()
    {
        m_feeder.reset();
        m_enforced.reset();
        // Only the file made unreadable: chmod would follow a link to a device.
        if (m_damage == Damage::Unreadable)
            QFile::setPermissions(filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    BadLesson(const BadLesson &) = delete;
    BadLesson &operator=(const BadLesson &) = delete;

    bool isValid() const
    {
        return m_ok;
    }
    QString path() const
    {
        return m_dir.path();
    }
    QString filePath() const
    {
        return QDir(m_dir.path()).filePath(m_name);
    }

    bool unreadableAsIntended() const
    {
        QFile probe(filePath());
        return !probe.open(QIODevice::ReadOnly);
    }

private:
    QTemporaryDir m_dir;
    QString m_name;
    Damage m_damage = Damage::Missing;
    bool m_ok = false;
    std::unique_ptr<EnforcedPermissions> m_enforced;
    std::unique_ptr<SpecialFileHold> m_feeder;
};

} // namespace robustness

Q_DECLARE_METATYPE(robustness::Damage)

// In a test function: skips the row of an unreadable copy where this machine
// reads the file all the same, as it then tests nothing.
#define SKIP_UNLESS_UNREADABLE(lesson, damage)                                                                         \
    if ((damage) == Damage::Unreadable && !(lesson).unreadableAsIntended())                                            \
        QSKIP("this machine lets the test read a file without read permission");
