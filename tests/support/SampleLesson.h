#pragma once

// Copies of the sample lesson, the one lesson every test may start from.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// Copies the sample lesson's files into the folder `to`, which must exist,
// all but those named in `except`; false when one could not be copied.
inline bool copySampleLesson(const QString &to, const QStringList &except = {})
{
    const QDir sample(QStringLiteral(UROK_SAMPLE_LESSON));
    for (const QString &name : sample.entryList(QDir::Files)) {
        if (!except.contains(name) && !QFile::copy(sample.filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

// Turns a copy of the sample lesson's urok.ini into a teacher's own: the
// sample marks its passwords as the published demo ones, which count only in
// the sample itself, and a copy keeps them only without that mark.
inline bool dropDemoMark(const QString &lessonDir)
{
    QFile file(lessonDir + QStringLiteral("/urok.ini"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    // The entry, not the comment that explains it.
    const qsizetype mark = bytes.indexOf("\ndemo=true");
    if (mark < 0)
        return false;
    bytes.remove(mark + 1, qstrlen("demo=true"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
