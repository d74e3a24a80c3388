// The lesson check over a whole lesson directory held in memory: every file
// of the lesson, its pages and whatever they link to.
#include "FuzzTarget.h"
#include "robustness/ReaderChecks.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::failOn(robustness::checkLessonFiles(fuzz::bytesOf(data, size)));
    return 0;
}
