// Task 4 figures: one evaluation of the grammar hunt over a full text, and
// one check of a right task-4 password (Argon2id, interactive limits).
#include "exercises/GrammarHunt.h"
#include "state/SharedState.h"
#include "teacher/TeacherPasswords.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace urok;

namespace {
template <typename Step> double medianMs(int runs, Step step)
{
    std::vector<double> times;
    times.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[size_t(runs / 2)];
}
} // namespace

int main()
{
    auto state = std::make_unique<SharedState>();
    state->WordCount = SharedState::MaxWords;
    state->HuntCategory = 2;
    state->HuntCategoryName = huntCategoryName(2);
    state->Task4Granted = true;
    QRandomGenerator generator(4);
    for (int k = 0; k <= state->WordCount; ++k) {
        state->Marked[size_t(k)] = generator.bounded(4) == 0;
        state->AnswerKey[size_t(k)] = generator.bounded(5) == 0 ? QStringLiteral("1") : QStringLiteral("0");
    }
    int sink = 0;
    const double evaluate = medianMs(1001, [&] { sink += int(evaluateGrammarHunt(*state)->colours.size()); });

    const QString hash = hashPassword(QStringLiteral("otvet"));
    bool accepted = true;
    const double check = medianMs(7, [&] { accepted = accepted && acceptsTask4Entry(hash, QStringLiteral("otvet")); });
    if (!accepted || sink == 0) {
        std::fprintf(stderr, "bench_task4: the measured work went wrong\n");
        return 1;
    }

    std::printf("evaluate_1000_ms %.4f ms\n", evaluate);
    std::printf("password_check_ms %.1f ms\n", check);
    return 0;
}
