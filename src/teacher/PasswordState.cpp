/*
 * Changes the teacher-password flags of SharedState in response to the dialogs. Each entry is
 * checked before any flag is touched, so a refused one leaves the state alone. For task 4,
 * prepareTask4Check() must run first, since enterTask4Password() checks against the hash it
 * stored.
 */
#include "teacher/PasswordState.h"

#include "state/SharedState.h"
#include "teacher/TeacherPasswords.h"

namespace urok {

bool enterTranslationPassword(SharedState &state, const QString &hash, const QString &entry)
{
    if (!acceptsTranslationEntry(hash, entry))
        return false;
    state.TranslationUnlocked = true;
    return true;
}

void lockTranslation(SharedState &state)
{
    state.TranslationUnlocked = false;
}

void prepareTask4Check(SharedState &state, const QString &hash)
{
    state.Task4Password = hash;
    // Withdraws an earlier grant, so that every opening of the dialog starts ungranted.
    state.Task4Granted = false;
}

bool enterTask4Password(SharedState &state, const QString &entry, const std::function<void()> &hideFinishButton)
{
    if (!acceptsTask4Entry(state.Task4Password, entry))
        return false;
    state.Task4Granted = true;
    // Granted, the button hidden, then locked: in the dialog's own order.
    if (hideFinishButton)
        hideFinishButton();
    state.MarkingLocked = true;
    return true;
}

} // namespace urok
