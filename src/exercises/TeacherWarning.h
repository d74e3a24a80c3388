#pragma once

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
};

} // namespace urok
