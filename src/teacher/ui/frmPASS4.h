#pragma once

#include "teacher/ui/PasswordDialog.h"

#include <QString>

#include <functional>

namespace urok {

struct SharedState;

// The task-4 password dialog; it checks the entry against
// `Task4Password`, the stored hash. On acceptance it sets `Task4Granted`,
// hides the main window's finish button and sets `MarkingLocked`, then
// closes; left any other way it changes none of them.
class frmPASS4 final : public PasswordDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmPASS4)

public:
    // `hideFinishButton` hides the main window's `btnEND4`.
    frmPASS4(SharedState &state, std::function<void()> hideFinishButton, QWidget *parent = nullptr);

    // Creates the dialog, runs it modally and discards it. Without a parent
    // the dialog has its own taskbar entry, as designed.
    // `refusalNote`, if any, is called at each refusal.
    static void openModal(SharedState &state, std::function<void()> hideFinishButton, QWidget *parent = nullptr,
        std::function<void()> refusalNote = {});

    // The same dialog for --author, before the authoring buttons appear: true
    // when `task4Hash` is the password typed. It runs on a state of its own,
    // so that the run's Task 4 is neither granted nor locked by it.
    static bool grantsAuthoring(const QString &task4Hash, QWidget *parent = nullptr);

private:
    void Комманда1_Click() override;
    void Комманда2_Click() override;

    SharedState &m_state;
    std::function<void()> m_hideFinishButton;
};

} // namespace urok
