#pragma once

#include <thread>

namespace urok {

// Reading the system's font configuration is the longest single step of a
// start: on Linux, fontconfig parses some twenty XML files before the first
// word can be measured. This starts that reading on a thread of its own as
// soon as the program knows it will open a window, so that it runs while the
// toolkit loads its platform and the lesson is read. Qt's own call later
// finds the configuration loaded. Where Qt does not use fontconfig it does
// nothing. The thread is joined by waitForCurrent() or at the latest by the
// destructor.
class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    // Waits for the reading begun by the FontWarmUp now alive, if any, so
    // that the first use of a font does not start a second reading beside
    // it. Call before the first text is measured.
    static void waitForCurrent();

private:
    std::thread m_thread;
};

} // namespace urok
