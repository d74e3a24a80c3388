#include "teacher/ui/frmPass.h"

#include "state/SharedState.h"
#include "teacher/PasswordState.h"

namespace urok {

namespace {
PasswordDialog::Design design()
{
    return { QSize(4680, 1740), QRect(900, 120, 2895, 375), QRect(173, 600, 4335, 495), QRect(173, 1200, 1935, 495),
        QRect(2573, 1200, 1935, 495), false };
}
} // namespace

frmPass::frmPass(SharedState &state, const QString &translationHash, QWidget *parent)
    : PasswordDialog(
        design(), Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint, parent)
    , m_state(state)
    , m_hash(translationHash)
{
    setObjectName(QStringLiteral("frmPass"));
    // An empty title would make the platform show the application's name.
    setWindowTitle(QStringLiteral(" "));
    // The title is empty; a screen reader says here what the password unlocks.
    setAccessibleDescription(QStringLiteral("Пароль учителя: перевод текста"));
}

void frmPass::openModal(
    SharedState &state, const QString &translationHash, QWidget *parent, std::function<void()> refusalNote)
{
    frmPass dialog(state, translationHash, parent);
    dialog.setRefusalNote(std::move(refusalNote));
    dialog.exec();
}

void frmPass::Комманда1_Click()
{
    if (enterTranslationPassword(m_state, m_hash, entry())) {
        accept();
    } else {
        showRefusal();
    }
}

void frmPass::Комманда2_Click()
{
    lockTranslation(m_state);
    reject();
}

} // namespace urok
