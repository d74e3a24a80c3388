// A reference page laid out as the view lays it out, for what only the
// layout shows (how deep its tables nest, a finite size); the pre-passes'
// own promises are fuzz_pageprepass's.
#include "FuzzTarget.h"
#include "robustness/PageLayoutCheck.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietQt();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_pagelayout";
    static char *argv[] = { name, nullptr };
    // Lives for the whole run: text layout needs the fonts it brings.
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::failOn(robustness::checkPageLayout(fuzz::bytesOf(data, size)));
    return 0;
}
