#include "widgets/FontWarmUp.h"

#include <atomic>
#include <system_error>

#ifdef UROK_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace urok {

namespace {

std::atomic<FontWarmUp *> current { nullptr };

#ifdef __linux__
// A thread made this early is queued on the CPU of the thread that made it
// (which looks idle, the program having just begun) and waits there for the
// next load balancing, a few milliseconds, unless it may not run there.
void runElsewhere(std::thread &thread)
{
    cpu_set_t others;
    if (sched_getaffinity(0, sizeof others, &others) != 0)
        return;
    const int here = sched_getcpu();
    if (here < 0 || !CPU_ISSET(here, &others))
        return;
    CPU_CLR(here, &others);
    if (CPU_COUNT(&others) > 0)
        pthread_setaffinity_np(thread.native_handle(), sizeof others, &others);
}
#endif

} // namespace

FontWarmUp::FontWarmUp()
{
#ifdef UROK_HAVE_FONTCONFIG
    // FcInit is safe beside another thread's use of fontconfig: a second
    // caller either finds the configuration or builds its own and drops it.
    try {
        m_thread = std::thread([] {
            FcInit();
#ifdef __GLIBC__
            // The parse leaves its scratch memory free in this thread's own
            // heap, where the rest of the start never allocates: some 80 KB
            // handed back to the system rather than kept for nobody.
            malloc_trim(0);
#endif
        });
    } catch (const std::system_error &) {
        return; // no thread to spare: Qt reads the configuration itself
    }
#ifdef __linux__
    runElsewhere(m_thread);
#endif
    current = this;
#endif
}

FontWarmUp::~FontWarmUp()
{
    FontWarmUp *self = this;
    current.compare_exchange_strong(self, nullptr);
    if (m_thread.joinable())
        m_thread.join();
}

void FontWarmUp::waitForCurrent()
{
    FontWarmUp *warmUp = current.exchange(nullptr);
    if (warmUp && warmUp->m_thread.joinable())
        warmUp->m_thread.join();
}

} // namespace urok
