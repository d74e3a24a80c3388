// A link on a page, decided against a lesson folder with links out of it.
#include "FuzzTarget.h"
#include "robustness/ReaderChecks.h"

#include <QTemporaryDir>

namespace {
QTemporaryDir *root = nullptr;
robustness::LinkBench *bench = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietQt();
    root = new QTemporaryDir;
    if (!root->isValid())
        fuzz::failOn(QStringLiteral("no temporary folder"));
    bench = new robustness::LinkBench(root->path());
    std::atexit([] {
        delete bench;
        delete root;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::failOn(bench->check(fuzz::bytesOf(data, size)));
    return 0;
}
