#pragma once

#include <QString>

#include <functional>

namespace urok {

struct SharedState;

// The teacher-password group of SharedState (`TranslationUnlocked`,
// `Task4Password`, `Task4Granted`, `MarkingLocked`) is written here and
// nowhere else; the password dialogs and the main window call these.

// "ок" of the translation dialog: when `entry` is the password of `hash`
// the translation is unlocked; returns whether it was. A wrong entry changes
// nothing.
bool enterTranslationPassword(SharedState &state, const QString &hash, const QString &entry);

// "Выход" of the translation dialog locks the translation again.
void lockTranslation(SharedState &state);

// Before the task-4 dialog opens: `hash` is what it checks against, and
// Task 4 is not granted until it accepts.
void prepareTask4Check(SharedState &state, const QString &hash);

// "ок" of the task-4 dialog: when `entry` is the password of
// `Task4Password`, Task 4 is granted, then `hideFinishButton` (if any) is
// called, then the marking is locked; returns whether it was accepted. A
// wrong entry changes nothing and calls nothing.
bool enterTask4Password(SharedState &state, const QString &entry, const std::function<void()> &hideFinishButton);

} // namespace urok
