#pragma once

#include "state/RandomSource.h"
#include "state/SharedState.h"

#include <QString>

#include <functional>

namespace urok {

// What the windows of a run are given: the shared state, where the lesson
// lives, where draws come from, and how the run ends.
struct AppContext
{
    SharedState &state;
    QString lessonDir;
    RandomSource &random;
    // Makes the hidden authoring buttons visible (--author).
    bool authorMode = false;
    // Ends the whole run at once, every window with it.
    std::function<void()> quit;
};

} // namespace urok
