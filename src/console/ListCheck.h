#pragma once

#include "console/LessonCheckRun.h"
#include "exercises/Cards.h"

namespace urok {

// A list of tasks 2 and 3 (vop.dll, predloj.dll): every item a draw can
// pick filled in, nothing past the lines the program reads.
void checkCardList(LessonCheckRun &run, CardList list);

} // namespace urok
