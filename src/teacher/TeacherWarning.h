#pragma once

#include "io/FileAccess.h"

#include <QString>

namespace urok {

// What the teacher must be told about a lesson file or a setting. Started
// from the desktop's menu, nobody reads standard error, so the same cause is
// also said in a box, once per run.
struct TeacherWarning
{
    QString cause; // the same cause gives the same text: the box is shown once per run for it
    QString line; // for standard error, naming the file first; the one sink adds the program's prefix
    QString notice; // the box's text: what is wrong and what it means for the lesson

    bool isEmpty() const { return line.isEmpty() && notice.isEmpty(); }

    // The warning of a lesson file that could not be read: the file is the
    // cause, its line "PATH: what: reason".
    static TeacherWarning aboutFile(const FileResult &failure, QStringView what, const QString &notice)
    {
        return { failure.path, failure.warningLine(what), notice };
    }

    // The same warning told in parts: its line alone, or its box alone.
    TeacherWarning lineOnly() const { return { cause, line, QString() }; }
    TeacherWarning noticeOnly() const { return { cause, QString(), notice }; }
};

} // namespace urok
