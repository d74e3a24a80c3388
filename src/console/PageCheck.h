#pragma once

#include "console/LessonCheckRun.h"

namespace urok {

// The lesson's seven pages, and the pages of the lesson they link to: each
// read once, its charset and line ends, what the page window changes to lay
// it out, and every link, picture and style sheet it names.
void checkLessonPages(LessonCheckRun &run);

} // namespace urok
