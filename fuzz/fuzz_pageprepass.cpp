// A reference page's bytes through the pre-passes alone: charset, decoding,
// style sheets, the rewriting and the layout's bounds, and the note of a
// missing page. No layout, so that it runs thousands of pages a second.
#include "FuzzTarget.h"
#include "robustness/ReaderChecks.h"

UROK_FUZZ_CHECK(robustness::checkPagePrepass)
