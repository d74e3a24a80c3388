/*
 * Derives seeds from the clock and one-based picks from uniform draws.
 */
#include "state/RandomSource.h"

#include <QTime>

namespace urok {

quint32 secondsSinceMidnight()
{
    return quint32(QTime::currentTime().msecsSinceStartOfDay() / 1000);
}

int drawNumber(RandomSource &source, int n)
{
    const double r = source.next();
    // With n = 15, r = 0.5 gives 7.5, cut to 7, hence 8.
    return int(r * n) + 1;
}

} // namespace urok
