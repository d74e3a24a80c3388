#pragma once

#include "state/RandomSource.h"

#include <QList>

// A random source that plays back a fixed list of draws and records its
// seeds. Once the list runs out it alternates between two values that make
// different numbers, so a loop that draws until two picks differ always ends.
class ScriptedRandom final : public urok::RandomSource
{
public:
    explicit ScriptedRandom(QList<double> values = {})
        : m_values(std::move(values))
    {
    }

    void seed(quint32 value) override
    {
        seeds.append(value);
        drawsBeforeSeed.append(draws);
    }
    double next() override
    {
        const int i = draws++;
        if (i < m_values.size())
            return m_values.at(i);
        return i % 2 ? 0.55 : 0.05;
    }

    QList<quint32> seeds;
    QList<int> drawsBeforeSeed; // how many draws each seed came after
    int draws = 0;

private:
    QList<double> m_values;
};
