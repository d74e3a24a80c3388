// A reference page's bytes: charset, decoding, style sheets, the note, the
// layout's bounds; then the page laid out as the view lays it out.
#include "FuzzTarget.h"
#include "robustness/PageLayoutCheck.h"
#include "robustness/ReaderChecks.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietQt();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_pagehtml";
    static char *argv[] = { name, nullptr };
    // Lives for the whole run: text layout needs the fonts it brings.
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    fuzz::failOn(robustness::checkPageHtml(bytes));
    fuzz::failOn(robustness::checkPageLayout(bytes));
    return 0;
}
