#pragma once

#include "console/LessonCheckRun.h"
#include "state/SharedState.h"

#include <memory>

namespace urok {

// tt.dll: read, checked, and given back as the program reads it for the
// checks that count its words; null when it cannot be read.
std::unique_ptr<SharedState> checkLessonText(LessonCheckRun &run);

} // namespace urok
