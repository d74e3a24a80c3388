#pragma once

#include <QByteArray>
#include <QString>

namespace urok {

// The outcome of reading or writing one file, as a value: the caller decides
// what the user sees. `reason` is a short Russian phrase ("файл не найден").
struct FileResult
{
    enum class Code { Ok, Missing, Unreadable, Unwritable, Invalid };

    Code code = Code::Ok;
    QString reason;

    bool ok() const { return code == Code::Ok; }
    static FileResult success() { return {}; }
    static FileResult failure(Code code, const QString &reason) { return {code, reason}; }
};

// Reads a whole file into `bytes`.
FileResult readWholeFile(const QString &path, QByteArray &bytes);

// Writes `bytes` through QSaveFile, so that a failure at any step leaves an
// existing file as it was.
FileResult writeFileAtomically(const QString &path, const QByteArray &bytes);

// A lesson file's path: the lesson directory and the file's name in it.
QString lessonFilePath(const QString &lessonDir, const QString &fileName);

} // namespace urok
