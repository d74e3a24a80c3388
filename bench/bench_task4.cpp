// Task 4 figures: one evaluation of the grammar hunt over a full text, and
// one check of a right task-4 password (Argon2id, interactive limits).
#include "exercises/GrammarHunt.h"
#include "state/SharedState.h"
#include "teacher/TeacherPasswords.h"

#include "BenchUtil.h"

#include <QRandomGenerator>

#include <cstdio>
#include <memory>

using namespace urok;

// Builds one repeatable full-length state, times the hunt on it and then the password check, and
// prints the two medians only if both kinds of work gave a usable result.
int main()
{
    auto state = std::make_unique<SharedState>();
    state->WordCount = SharedState::MaxWords;
    state->HuntCategory = 2;
    state->HuntCategoryName = huntCategoryName(2);
    state->Task4Granted = true;
    // The fixed seed gives the same marks and keys on every run, so figures from different runs
    // compare.
    QRandomGenerator generator(4);
    // The bound is inclusive: indexes 0 to WordCount are written, so both arrays need MaxWords + 1
    // entries.
    for (int k = 0; k <= state->WordCount; ++k) {
        state->Marked[size_t(k)] = generator.bounded(4) == 0;
        state->AnswerKey[size_t(k)] = generator.bounded(5) == 0 ? QStringLiteral("1") : QStringLiteral("0");
    }
    int sink = 0;
    const double evaluate
        = bench::medianMs(1001, [&](int) { sink += int(evaluateGrammarHunt(*state)->colours.size()); });

    // Hashed once outside the timed lambda, so the figure covers the check alone.
    const QString hash = hashPassword(QStringLiteral("otvet"));
    bool accepted = true;
    // After one refusal the && skips the remaining checks, whose times would then mean nothing;
    // the test below drops the figures in that case.
    const double check
        = bench::medianMs(7, [&](int) { accepted = accepted && acceptsTask4Entry(hash, QStringLiteral("otvet")); });
    if (!accepted || sink == 0) {
        std::fprintf(stderr, "bench_task4: the measured work went wrong\n");
        return 1;
    }

    std::printf("evaluate_1000_ms %.4f ms\n", evaluate);
    std::printf("password_check_ms %.1f ms\n", check);
    return 0;
}
