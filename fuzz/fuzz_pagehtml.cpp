// A reference page's bytes: charset, decoding, style sheets, the note.
#include "FuzzTarget.h"
#include "robustness/ReaderChecks.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::failOn(robustness::checkPageHtml(fuzz::bytesOf(data, size)));
    return 0;
}
