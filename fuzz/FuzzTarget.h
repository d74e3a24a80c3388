#pragma once

// What every fuzz target shares: Qt's own warnings kept quiet (a warning per
// input would cost more than the reader), and a broken promise turned into a
// crash that libFuzzer keeps as an artifact.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void quietQt()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(message));
            std::abort();
        }
    });
}

inline void failOn(const QString &failure)
{
    if (failure.isEmpty())
        return;
    std::fprintf(stderr, "broken promise: %s\n", failure.toUtf8().constData());
    std::abort();
}

inline QByteArrayView bytesOf(const uint8_t *data, size_t size)
{
    return QByteArrayView(data, qsizetype(size));
}

} // namespace fuzz

// A target whose whole work is one check of robustness/ReaderChecks.h:
// QString check(QByteArrayView).
#define UROK_FUZZ_CHECK(check)                                                                                         \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                               \
    {                                                                                                                  \
        fuzz::quietQt();                                                                                               \
        return 0;                                                                                                      \
    }                                                                                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)                                            \
    {                                                                                                                  \
        fuzz::failOn(check(fuzz::bytesOf(data, size)));                                                                \
        return 0;                                                                                                      \
    }
