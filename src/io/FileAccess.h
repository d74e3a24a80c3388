#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace urok {

// The outcome of reading or writing one lesson or settings file, as a value:
// the caller decides what the user sees. `reason` is a short Russian phrase
// ("файл не найден").
struct FileResult
{
    enum class Code { Ok, Missing, Unreadable, Unwritable, Invalid };

    Code code = Code::Ok;
    QString reason;
    // The file it concerns, as given; the readers and writers below fill it
    // in, a reader of bytes leaves it to its caller.
    QString path;

    bool ok() const { return code == Code::Ok; }
    // The line for standard error, naming the file first in the system's
    // separators: "PATH: reason", or with what was not done, "PATH: what:
    // reason". Empty for a success.
    QString warningLine(QStringView what = {}) const;

    static FileResult success(const QString &path = {}) { return { Code::Ok, {}, path }; }
    static FileResult failure(Code code, const QString &reason, const QString &path = {})
    {
        return { code, reason, path };
    }
};

// The most urok reads of one file. A lesson's line files are a few kilobytes;
// the bounds keep a stray huge file (or a link to one) from eating the memory.
inline constexpr qint64 MaxLineFileBytes = 4 * 1024 * 1024; // tt.dll, keys, lists, urok.ini
inline constexpr qint64 MaxPageBytes = 16 * 1024 * 1024; // a page
inline constexpr qint64 MaxResourceBytes = 16 * 1024 * 1024; // an image or style sheet of a page

// Reads a whole regular file of at most `maxBytes` into `bytes`. What is not
// a regular file (a folder, a FIFO, a device, a socket) is refused without
// being opened for reading and without blocking; so is a larger file.
FileResult readWholeFile(const QString &path, QByteArray &bytes, qint64 maxBytes = MaxLineFileBytes);

// What readWholeFile would say of `path` before reading a byte: success
// for a regular file of at most `maxBytes`, else the same reason. Opens
// nothing, so it costs a stat() whatever stands at the path.
FileResult regularFileStatus(const QString &path, qint64 maxBytes);

// Whether `path` cannot reach what it names because of its spelling: a
// character the file system's encoding lacks, or a name whose bytes are not
// valid in that encoding (read by Qt with U+FFFD in their place), so that the
// file is there yet no path to it can be written.
bool isLostInEncoding(const QString &path);

// How writeFileAtomically leaves a new file.
enum class FileMode {
    Default, // as the umask says; an existing file keeps its mode
    Private, // readable and writable by the owner alone (settings holding hashes)
    Public, // readable by everyone, writable by the owner alone (0644, whatever the umask)
};

// Writes `bytes` to a new file beside `path` (made so that it follows no
// link), syncs it and renames it over `path`, checking every step, so that a
// failure at any of them leaves an existing file as it was and nothing
// beside it. A target that is a symbolic link or exists and is not a regular
// file is refused and left alone: the write would go somewhere else. A link
// put at `path` while the write is under way is replaced, never written
// through.
FileResult writeFileAtomically(const QString &path, const QByteArray &bytes, FileMode mode = FileMode::Default);

// A lesson file's path: the lesson directory and the file's name in it, the
// name as the folder spells it (see findLessonFile).
QString lessonFilePath(const QString &lessonDir, const QString &fileName);

// "4 МБ" for the bounds above, as the reasons quote them.
QString byteSizeText(qint64 bytes);

} // namespace urok
