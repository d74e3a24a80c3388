// The lesson text tt.dll, and the flow of its words.
#include "FuzzTarget.h"
#include "robustness/ReaderChecks.h"

UROK_FUZZ_CHECK(robustness::checkLessonText)
