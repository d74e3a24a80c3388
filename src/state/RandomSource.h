#pragma once

#include <QRandomGenerator>

namespace urok {

// Where the draws of the tasks come from. The program seeds it from the time
// of day right before a task's first draw; tests replace it with a fixed list.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual void seed(quint32 value) = 0;
    // A uniform r with 0 <= r < 1.
    virtual double next() = 0;
};

class SystemRandomSource final : public RandomSource
{
public:
    void seed(quint32 value) override { m_generator.seed(value); }
    double next() override { return m_generator.generateDouble(); }

private:
    QRandomGenerator m_generator;
};

// Seconds since midnight, local time: the seed of every draw.
quint32 secondsSinceMidnight();

// A number from 1 to n: the integer part of r * n, plus 1.
int drawNumber(RandomSource &source, int n);

} // namespace urok
