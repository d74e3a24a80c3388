#pragma once

#include "console/LessonCheckRun.h"
#include "state/SharedState.h"

namespace urok {

// The answer key of `category` (flag1-5.dll): one 1 or 0 for every label of
// `text` (when it could be read), no mark on a label that shows nothing, and
// no key written through a link.
void checkAnswerKey(LessonCheckRun &run, int category, const SharedState *text);

} // namespace urok
