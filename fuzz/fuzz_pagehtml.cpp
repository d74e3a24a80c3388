// A reference page's bytes: charset, decoding, style sheets, the note.
#include "FuzzTarget.h"
#include "robustness/ReaderChecks.h"

UROK_FUZZ_CHECK(robustness::checkPageHtml)
