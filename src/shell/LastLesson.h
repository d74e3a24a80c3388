#pragma once

#include "io/FileAccess.h"

#include <QString>

namespace urok {

// The user's record of the run's state that is not a setting: the last
// lesson opened. A file of its own beside the settings, so that writing it
// never touches the teacher's passwords: <config>/urok/state.ini.
QString runStateFile();

// The last lesson opened, as remembered in `stateFile`; empty when none is.
QString lastLesson(const QString &stateFile = runStateFile());

// Remembers `lessonDir` (made absolute) as the last lesson opened. Other
// keys of the file stay; the file is replaced whole, never written through
// a link.
FileResult rememberLastLesson(const QString &lessonDir, const QString &stateFile = runStateFile());

} // namespace urok
