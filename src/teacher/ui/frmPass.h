#pragma once

#include "teacher/ui/PasswordDialog.h"

namespace urok {

struct SharedState;

// The translation password dialog. On closing it leaves
// `TranslationUnlocked` true after an accepted password, false after
// "Выход", and unchanged after the close box.
class frmPass final : public PasswordDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmPass)

public:
    // `translationHash`: the stored hash of the translation password; an
    // empty or malformed one accepts nothing.
    frmPass(SharedState &state, const QString &translationHash, QWidget *parent = nullptr);

    // Creates the dialog, runs it modally and discards it.
    // `refusalNote`, if any, is called at each refusal.
    static void openModal(SharedState &state, const QString &translationHash, QWidget *parent = nullptr,
        std::function<void()> refusalNote = {});

private:
    void Комманда1_Click() override;
    void Комманда2_Click() override;

    SharedState &m_state;
    QString m_hash;
};

} // namespace urok
