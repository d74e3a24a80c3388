#include "io/FileAccess.h"

#include "io/LessonFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <string>
#include <windows.h>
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

// What makes the name of a fresh file beside the target: the target's name
// (cut to leave room in the 255 a name may have) and a random suffix, as
// QSaveFile names its copies, so that no one can have made it first.
constexpr qsizetype MaxCopyBaseName = 240;

QByteArray randomSuffix()
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix = ".";
    for (int i = 0; i < 8; ++i)
        suffix += letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)];
    return suffix;
}

#ifdef Q_OS_UNIX
// The write goes to a new file beside the target, made with O_EXCL and
// O_NOFOLLOW, and rename() puts it in the target's place. A link that
// appears at the target's name after the check is replaced, never
// followed: rename() acts on the name. The folder is held open, so that the
// copy and the rename happen in the same folder whatever its path becomes.
FileResult writeAtomically(const QString &path, const QByteArray &bytes, FileMode mode)
{
    const QString refusal = writeRefusal(path);
    if (!refusal.isEmpty())
        return unwritable(refusal);
    QByteArray name;
    encodePath(path, name); // writeRefusal checked it
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray folderName = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
    const QByteArray fileName = name.mid(slash + 1);
    if (fileName.isEmpty() || fileName == "." || fileName == "..")
        return unwritable(QStringLiteral("это папка, а не файл"));

    const auto failed = [](const QString &what, int error) {
        return unwritable(QStringLiteral("%1 (%2)").arg(what, systemError(error)));
    };
    const int folder = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return failed(QStringLiteral("файл не создаётся"), errno);
    struct Closer
    {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } folderCloser { folder };

    // A new file gets 0666 less the umask, an existing one keeps its mode
    // (as QSaveFile does); a private or public one gets its mode either way.
    struct stat old
    {
    };
    const bool exists = ::fstatat(folder, fileName.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    QByteArray copyName;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        copyName = fileName.left(MaxCopyBaseName) + randomSuffix();
        // Until its mode is set below, no one else may open the copy.
        fd = ::openat(folder, copyName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
            exists || mode != FileMode::Default ? 0600 : 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            return failed(QStringLiteral("файл не создаётся"), errno);
    }
    Closer copyCloser { fd };
    const auto fail = [&](const QString &what, int error) {
        ::close(fd);
        copyCloser.fd = -1;
        ::unlinkat(folder, copyName.constData(), 0);
        return failed(what, error);
    };
    const bool setMode = mode != FileMode::Default || exists;
    const mode_t fileMode = mode == FileMode::Private ? 0600 : mode == FileMode::Public ? 0644 : old.st_mode & 0777;
    if (setMode && ::fchmod(fd, fileMode) != 0)
        return fail(QStringLiteral("права файла не устанавливаются"), errno);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(QStringLiteral("ошибка записи"), n < 0 ? errno : ENOSPC);
        done += n;
    }
    // On the disk before it takes the old file's place, so that a crash
    // leaves the old file or the new one, never an empty one.
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return fail(QStringLiteral("ошибка записи"), errno);
    }
    const int closed = ::close(fd);
    copyCloser.fd = -1;
    if (closed != 0 && errno != EINTR)
        return fail(QStringLiteral("ошибка записи"), errno);
    if (::renameat(folder, copyName.constData(), folder, fileName.constData()) != 0) {
        const int error = errno;
        ::unlinkat(folder, copyName.constData(), 0);
        if (error == EISDIR)
            return unwritable(QStringLiteral("это папка, а не файл"));
        return failed(QStringLiteral("файл не сохраняется"), error);
    }
    // The rename itself lasts once the folder is on the disk. The file is
    // saved by now whatever this says: some file systems cannot sync a folder.
    ::fsync(folder);
    return FileResult::success();
}
#else
// The native name of `path` for the wide Windows calls: absolute, with
// backslashes, and "\\?\" before it so that a path past MAX_PATH works.
std::wstring nativeName(const QString &path)
{
    QString name = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (name.startsWith(QStringLiteral("\\\\")))
        name = QStringLiteral("\\\\?\\UNC\\") + name.mid(2);
    else
        name = QStringLiteral("\\\\?\\") + name;
    return name.toStdWString();
}

QString windowsError(DWORD error)
{
    return qt_error_string(int(error));
}

// As on POSIX: a new file beside the target (CREATE_NEW makes it or fails,
// following no link), written, flushed, and moved over the target's name,
// which replaces a link and never writes through it.
FileResult writeAtomically(const QString &path, const QByteArray &bytes, FileMode mode)
{
    Q_UNUSED(mode); // a Windows file's access is its folder's ACL
    const QString refusal = writeRefusal(path);
    if (!refusal.isEmpty())
        return unwritable(refusal);
    const std::wstring target = nativeName(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return unwritable(QStringLiteral("файл не создаётся (%1)").arg(windowsError(ERROR_ACCESS_DENIED)));

    const QString folder = QFileInfo(path).absolutePath();
    const QString fileName = QFileInfo(path).fileName().left(MaxCopyBaseName);
    std::wstring copy;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
        copy = nativeName(QDir(folder).filePath(fileName + QString::fromLatin1(randomSuffix())));
        file = CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        const DWORD error = GetLastError();
        if (file == INVALID_HANDLE_VALUE && (error != ERROR_FILE_EXISTS || attempt == 100))
            return unwritable(QStringLiteral("файл не создаётся (%1)").arg(windowsError(error)));
    }
    const auto fail = [&](const QString &what) {
        const DWORD error = GetLastError();
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        DeleteFileW(copy.c_str());
        return unwritable(QStringLiteral("%1 (%2)").arg(what, windowsError(error)));
    };
    for (qsizetype done = 0; done < bytes.size();) {
        const DWORD chunk = DWORD(qMin<qsizetype>(bytes.size() - done, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.constData() + done, chunk, &written, nullptr) || written == 0)
            return fail(QStringLiteral("ошибка записи"));
        done += written;
    }
    if (!FlushFileBuffers(file))
        return fail(QStringLiteral("ошибка записи"));
    const bool closed = CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    if (!closed)
        return fail(QStringLiteral("ошибка записи"));
    if (!MoveFileExW(copy.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(QStringLiteral("файл не сохраняется"));
    return FileResult::success();
}
#endif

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
