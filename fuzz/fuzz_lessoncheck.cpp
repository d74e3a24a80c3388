// The lesson check over a whole lesson directory held in memory: every file
// of the lesson, its pages and whatever they link to.
#include "FuzzTarget.h"
#include "robustness/ReaderChecks.h"

UROK_FUZZ_CHECK(robustness::checkLessonFiles)
