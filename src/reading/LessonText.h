#pragma once

#include "io/FileAccess.h"
#include "io/LessonFileNames.h"
#include "state/SharedState.h"

namespace urok {

// Reads a lesson text (title, then one word per line) into Words and
// WordCount. Every line counts, blank ones included; more than
// SharedState::MaxWords lines is an error, and then WordCount stays as it was.
// Words is not cleared first.
FileResult readLessonText(QByteArrayView bytes, SharedState &state);

// Reads tt.dll of the lesson directory; the result names the file.
FileResult loadLessonTextFile(const QString &lessonDir, SharedState &state);

} // namespace urok
