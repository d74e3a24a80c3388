#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace urok {

// The title of the folder dialog, and of its refusal.
inline QString lessonChooserTitle()
{
    return QStringLiteral("Открыть урок");
}

// The folder the dialog opens in: the last lesson when it is still a
// folder, else the sample lesson's parent folder, else the home folder.
QString chooserStartDirectory(const QString &lastLesson, const QString &sampleDir);

// Asks for a lesson folder in Qt's own folder dialog (the same on every
// desktop, and driveable offscreen), starting in `startDir`. A folder that
// `holdsLessonText` refuses is said so in a message, and the dialog opens
// again there. Returns the folder chosen; empty on Cancel.
QString chooseLessonDirectory(
    const QString &startDir, const std::function<bool(const QString &)> &holdsLessonText, QWidget *parent = nullptr);

// The message for a folder without a lesson text.
QString notALessonMessage(const QString &directory);

} // namespace urok
