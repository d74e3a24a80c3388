#include "io/FileAccess.h"

#include "io/LessonFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace urok {

namespace {

FileResult ofFile(FileResult result, const QString &path)
{
    result.path = path;
    return result;
}

FileResult missing()
{
    return FileResult::failure(FileResult::Code::Missing, QStringLiteral("файл не найден"));
}

FileResult unreadable(const QString &reason)
{
    return FileResult::failure(FileResult::Code::Unreadable, reason);
}

FileResult unwritable(const QString &reason)
{
    return FileResult::failure(FileResult::Code::Unwritable, reason);
}

FileResult notRegular()
{
    return unreadable(QStringLiteral("не обычный файл"));
}

FileResult tooLarge(qint64 maxBytes)
{
    return unreadable(QStringLiteral("файл больше %1").arg(byteSizeText(maxBytes)));
}

QString encodingReason()
{
    return QStringLiteral("имя файла не записывается в кодировке файловой системы");
}

// A file that is not there, or one whose name cannot be asked for as spelled.
FileResult missingOrLost(const QString &path)
{
    if (isLostInEncoding(path))
        return unreadable(encodingReason());
    return missing();
}

#ifdef Q_OS_UNIX
QString systemError(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

// The file system's name of `path`, or nothing when the path cannot be
// spelled in its encoding (a lone surrogate, or a character the locale's
// encoding lacks).
bool encodePath(const QString &path, QByteArray &name)
{
    name = QFile::encodeName(path);
    return QFile::decodeName(name) == path && !name.contains('\0');
}

// What stat() tells of `path` before it is opened: a regular file of at
// most `maxBytes`, or why not.
FileResult statRegular(const QString &path, qint64 maxBytes, QByteArray &name)
{
    if (!encodePath(path, name))
        return unreadable(encodingReason());
    struct stat st
    {
    };
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return missingOrLost(path);
        return unreadable(QStringLiteral("файл не открывается (%1)").arg(systemError(errno)));
    }
    if (S_ISDIR(st.st_mode))
        return unreadable(QStringLiteral("это папка, а не файл"));
    if (!S_ISREG(st.st_mode))
        return notRegular();
    if (st.st_size > maxBytes)
        return tooLarge(maxBytes);
    return FileResult::success();
}

FileResult readRegular(const QString &path, QByteArray &bytes, qint64 maxBytes)
{
    QByteArray name;
    // Judged before opening: opening a device or a FIFO can block or act.
    if (const FileResult judged = statRegular(path, maxBytes, name); !judged.ok())
        return judged;

    // O_NONBLOCK: whatever stands at the path by now must not hang the open.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return missing();
        return unreadable(QStringLiteral("файл не открывается (%1)").arg(systemError(errno)));
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return unreadable(QStringLiteral("ошибка чтения (%1)").arg(systemError(errno)));
    if (!S_ISREG(st.st_mode))
        return notRegular();
    if (st.st_size > maxBytes)
        return tooLarge(maxBytes);

    // The file may grow while it is read: read one byte past the bound to see.
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > maxBytes) {
                bytes.clear();
                return tooLarge(maxBytes);
            }
            bytes.resize(qMin<qint64>(maxBytes + 1, qint64(have) * 2 + 4096));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            bytes.clear();
            return unreadable(QStringLiteral("ошибка чтения (%1)").arg(systemError(error)));
        }
        if (n == 0)
            break;
        have += n;
    }
    if (have > maxBytes) {
        bytes.clear();
        return tooLarge(maxBytes);
    }
    bytes.truncate(have);
    return FileResult::success();
}
#else
// CON, NUL, COM1 and the others name devices in every folder, with any
// extension ("nul.dll"): opening CON would wait for the keyboard.
bool isReservedDeviceName(const QString &path)
{
    static const QStringList devices = { QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
        QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$") };
    QString base = QFileInfo(path).fileName();
    base = base.left(base.indexOf(u'.')).trimmed().toUpper();
    if (devices.contains(base))
        return true;
    return base.size() == 4 && (base.startsWith(u"COM") || base.startsWith(u"LPT")) && base.at(3) >= u'1'
        && base.at(3) <= u'9';
}

FileResult statRegular(const QString &path, qint64 maxBytes)
{
    if (isReservedDeviceName(path))
        return notRegular();
    const QFileInfo info(path);
    if (!info.exists())
        return missingOrLost(path);
    if (info.isDir())
        return unreadable(QStringLiteral("это папка, а не файл"));
    if (!info.isFile())
        return notRegular();
    if (info.size() > maxBytes)
        return tooLarge(maxBytes);
    return FileResult::success();
}

FileResult readRegular(const QString &path, QByteArray &bytes, qint64 maxBytes)
{
    if (const FileResult judged = statRegular(path, maxBytes); !judged.ok())
        return judged;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(QStringLiteral("файл не открывается (%1)").arg(file.errorString()));
    bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return unreadable(QStringLiteral("ошибка чтения (%1)").arg(file.errorString()));
    }
    if (bytes.size() > maxBytes) {
        bytes.clear();
        return tooLarge(maxBytes);
    }
    return FileResult::success();
}
#endif

// Why `path` must not be written over, or an empty string when it may: it
// is absent or a regular file (not a link to one).
QString writeRefusal(const QString &path)
{
#ifdef Q_OS_UNIX
    QByteArray name;
    if (!encodePath(path, name))
        return encodingReason();
    struct stat st
    {
    };
    if (::lstat(name.constData(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("это ссылка, а не обычный файл");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("это папка, а не файл");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("не обычный файл");
    return {};
#else
    if (isReservedDeviceName(path))
        return QStringLiteral("не обычный файл");
    const QFileInfo info(path);
    if (info.isSymbolicLink() || info.isJunction() || info.isShortcut())
        return QStringLiteral("это ссылка, а не обычный файл");
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("это папка, а не файл");
    if (!info.isFile())
        return QStringLiteral("не обычный файл");
    return {};
#endif
}

FileResult writeAtomically(const QString &path, const QByteArray &bytes, FileMode mode)
{
    const QString refusal = writeRefusal(path);
    if (!refusal.isEmpty())
        return unwritable(refusal);

    QSaveFile file(path);
    // Unbuffered, so that a short write shows at write() and not only in a
    // flush that commit() would not report.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return unwritable(QStringLiteral("файл не создаётся (%1)").arg(file.errorString()));
    const auto fail = [&file](const QString &what) {
        const QString why = file.errorString();
        file.cancelWriting();
        return unwritable(QStringLiteral("%1 (%2)").arg(what, why));
    };
    if (mode == FileMode::Private && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("права файла не устанавливаются"));
    if (file.write(bytes) != bytes.size())
        return fail(QStringLiteral("ошибка записи"));
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("ошибка записи"));
    if (!file.commit())
        return unwritable(QStringLiteral("файл не сохраняется (%1)").arg(file.errorString()));
    return FileResult::success();
}

} // namespace

bool isLostInEncoding(const QString &path)
{
#ifdef Q_OS_UNIX
    QByteArray name;
    if (!encodePath(path, name))
        return true;
    // Decoding puts U+FFFD for bytes the encoding does not allow; such a
    // name is listed by its folder, yet no file answers to its spelling.
    if (!path.contains(QChar::ReplacementCharacter))
        return false;
    const QStringList parts = QDir::cleanPath(QFileInfo(path).absoluteFilePath()).split(u'/', Qt::SkipEmptyParts);
    QString reached = QStringLiteral("/");
    for (const QString &part : parts) {
        const QString next = QDir(reached).filePath(part);
        struct stat st
        {
        };
        if (::lstat(QFile::encodeName(next).constData(), &st) == 0) {
            reached = next;
            continue;
        }
        if (!part.contains(QChar::ReplacementCharacter))
            return false;
        // Read the folder itself: Qt's listing leaves such names out.
        DIR *folder = ::opendir(QFile::encodeName(reached).constData());
        if (!folder)
            return false;
        bool listed = false;
        while (const dirent *entry = ::readdir(folder)) {
            if (QFile::decodeName(entry->d_name) == part) {
                listed = true;
                break;
            }
        }
        ::closedir(folder);
        return listed;
    }
    return false;
#else
    Q_UNUSED(path);
    return false;
#endif
}

QString FileResult::warningLine(QStringView what) const
{
    if (ok())
        return {};
    QString line = QDir::toNativeSeparators(path) + QStringLiteral(": ");
    if (!what.isEmpty()) {
        line += what;
        line += QStringLiteral(": ");
    }
    return line + reason;
}

FileResult regularFileStatus(const QString &path, qint64 maxBytes)
{
#ifdef Q_OS_UNIX
    QByteArray name;
    return ofFile(statRegular(path, maxBytes, name), path);
#else
    return ofFile(statRegular(path, maxBytes), path);
#endif
}

FileResult readWholeFile(const QString &path, QByteArray &bytes, qint64 maxBytes)
{
    bytes.clear();
    return ofFile(readRegular(path, bytes, maxBytes), path);
}

FileResult writeFileAtomically(const QString &path, const QByteArray &bytes, FileMode mode)
{
    return ofFile(writeAtomically(path, bytes, mode), path);
}

QString lessonFilePath(const QString &lessonDir, const QString &fileName)
{
    return findLessonFile(lessonDir, fileName).path;
}

QString byteSizeText(qint64 bytes)
{
    constexpr qint64 MiB = 1024 * 1024;
    if (bytes >= MiB && bytes % MiB == 0)
        return QStringLiteral("%1 МБ").arg(bytes / MiB);
    constexpr qint64 KiB = 1024;
    if (bytes >= KiB && bytes % KiB == 0)
        return QStringLiteral("%1 КБ").arg(bytes / KiB);
    return QStringLiteral("%1 байт").arg(bytes);
}

} // namespace urok
