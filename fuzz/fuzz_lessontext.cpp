// The lesson text tt.dll, and the flow of its words.
#include "FuzzTarget.h"
#include "robustness/ReaderChecks.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::failOn(robustness::checkLessonText(fuzz::bytesOf(data, size)));
    return 0;
}
