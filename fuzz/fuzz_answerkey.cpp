// An answer key flag<n>.dll, and the hunt's evaluation against it.
#include "FuzzTarget.h"
#include "robustness/ReaderChecks.h"

UROK_FUZZ_CHECK(robustness::checkAnswerKey)
