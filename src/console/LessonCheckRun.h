#pragma once

#include "console/LessonCheck.h"
#include "pages/PagePictures.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace urok {

// " (всего таких строк: 3)" when there is more than the first.
QString andMore(qsizetype count, QStringView what);

// Line n (from 1) holds position `at`: LF alone ends a line for the reader.
int lineAt(QStringView text, qsizetype at);
int lineAtByte(QByteArrayView bytes, qsizetype at);

// The lines of a line file, as its reader counts them.
int lineCount(QByteArrayView bytes);

// What the parts of one lesson check share: the lesson folder, the files as
// the check may ask for them, and the findings so far; and the checks every
// lesson file gets.
class LessonCheckRun
{
public:
    LessonCheckRun(const QString &lessonDir, const LessonFiles &files)
        : m_dir(lessonDir)
        , m_files(files)
    {
    }

    const QString &dir() const { return m_dir; }
    const LessonFiles &files() const { return m_files; }
    const QList<LessonFinding> &findings() const { return m_findings; }

    // A path as the findings name it, relative to the lesson folder.
    QString nameOf(const QString &path) const;
    // A lesson file's path, the name as the folder spells it.
    QString pathOf(const QString &name) const;

    void error(const QString &file, int line, const QString &message);
    void warning(const QString &file, int line, const QString &message);
    void info(const QString &file, int line, const QString &message);

    // Reads a file through the given files. Every file is read once: what
    // a later part of the check may need of it again, what the page window
    // would make of it as a picture, is kept, never its bytes.
    FileResult read(const QString &path, QByteArray &bytes, qint64 maxBytes);
    // A file read before, judged as a picture (nullopt when it could not be
    // read); null when it was not read. Valid until the next read.
    const std::optional<PagePicture> *pictureRead(const QString &path) const;

    // A file of the lesson's list; its absence is an error.
    std::optional<QByteArray> readRequired(
        const QString &name, const QString &role, qint64 maxBytes = MaxLineFileBytes);
    // What readRequired says of a file read already; whether it was read.
    bool requireRead(const QString &name, const QString &role, const FileResult &result);

    // The findings from `index` on, taken out, for a part of the check done
    // ahead of its turn; and given back at its turn, under the file's name.
    QList<LessonFinding> takeFindingsFrom(qsizetype index);
    void addFindings(const QList<LessonFinding> &findings, const QString &file);

    // What every line file (tt.dll, the keys, the lists) gets: its encoding
    // and its line ends.
    void checkLineFile(const QString &file, QByteArrayView bytes);
    // Every line of a line file ended by CR LF.
    void checkLineEnds(const QString &file, QStringView text);
    // A line file: the encoding it is read in, as information, and what in
    // it is no text.
    void checkLineFileEncoding(const QString &file, QByteArrayView bytes);
    // A page read as Windows-1251 (it declares that charset or none) holds
    // only Windows-1251 bytes and is not UTF-8.
    void checkCp1251(const QString &file, QByteArrayView bytes);

private:
    void add(LessonFinding::Severity severity, const QString &file, int line, const QString &message);

    const QString m_dir;
    const LessonFiles m_files;
    QList<LessonFinding> m_findings;
    QHash<QString, std::optional<PagePicture>> m_pictures; // of every file read, by its resolved path
};

} // namespace urok
