#pragma once

#include "state/RandomSource.h"

#include <QList>

// A random source that hands out a fixed list of values and records seeds.
class ScriptedRandom final : public urok::RandomSource
{
public:
    explicit ScriptedRandom(QList<double> values)
        : m_values(std::move(values))
    {
    }

    void seed(quint32 value) override { seeds.append(value); }
    double next() override
    {
        ++draws;
        return m_values.isEmpty() ? 0.0 : m_values.takeFirst();
    }

    QList<quint32> seeds;
    int draws = 0;

private:
    QList<double> m_values;
};
