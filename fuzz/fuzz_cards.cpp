// The question and sentence lists vop.dll and predloj.dll.
#include "FuzzTarget.h"
#include "robustness/ReaderChecks.h"

UROK_FUZZ_CHECK(robustness::checkCardItems)
