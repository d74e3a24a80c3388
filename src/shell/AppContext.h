#pragma once

#include "state/RandomSource.h"
#include "state/SharedState.h"
#include "teacher/SettingsFile.h"
#include "teacher/TeacherPasswords.h"
#include "teacher/TeacherWarning.h"

#include <QString>

#include <functional>

namespace urok {

// What the windows of a run are given: the shared state, where the lesson
// lives, where draws come from, and how the run ends.
struct AppContext
{
    AppContext(SharedState &runState, RandomSource &runRandom)
        : state(runState)
        , random(runRandom)
    {
    }

    SharedState &state;
    RandomSource &random;
    QString lessonDir;
    // Makes the hidden authoring buttons visible (--author).
    bool authorMode = false;
    // Ends the whole run at once, every window with it.
    std::function<void()> quit;
    // Where the teacher's password hashes are looked up.
    PasswordSettings passwords;
    // The teacher's choices, read once at the start from the same files.
    TeacherSettings teacher;
    // One warning line for standard error (a key or list file that could not
    // be read, a password setting that cannot be used); the sink adds the
    // program's prefix.
    std::function<void(const QString &)> warn;
    // What the teacher must know: its line to `warn`, and a box once per run
    // and cause. Without it only the line is written.
    std::function<void(const TeacherWarning &)> tell;
};

} // namespace urok
