/*
 * Runs the task-4 password dialog on a caller's SharedState, or on a throwaway one when only a yes
 * or no is wanted. The entry goes to enterTask4Password, and the outcome is read from the state,
 * not from exec().
 */
#include "teacher/ui/frmPASS4.h"

#include "state/SharedState.h"
#include "teacher/PasswordState.h"

#include <memory>

namespace urok {

namespace {
PasswordDialog::Design design()
{
    // The last rectangle ends level with the wide one above it: 2543 + 1935 = 143 + 4335 = 4478.
    return { QSize(4620, 1605), QRect(863, 0, 2895, 375), QRect(143, 480, 4335, 495), QRect(143, 1080, 1935, 495),
        QRect(2543, 1080, 1935, 495), true };
}
} // namespace

frmPASS4::frmPASS4(SharedState &state, std::function<void()> hideFinishButton, QWidget *parent)
    : PasswordDialog(
        design(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint, parent)
    , m_state(state)
    , m_hideFinishButton(std::move(hideFinishButton))
{
    setObjectName(QStringLiteral("frmPASS4"));
    setWindowTitle(QStringLiteral("Форма1"));
    // The caption says nothing of what the password unlocks; a screen reader says it here.
    setAccessibleDescription(QStringLiteral("Пароль учителя: проверка задания 4"));
}

void frmPASS4::openModal(
    SharedState &state, std::function<void()> hideFinishButton, QWidget *parent, std::function<void()> refusalNote)
{
    frmPASS4 dialog(state, std::move(hideFinishButton), parent);
    // Must precede exec(), which returns only once the dialog has closed.
    dialog.setRefusalNote(std::move(refusalNote));
    dialog.exec();
}

bool frmPASS4::grantsAuthoring(const QString &task4Hash, QWidget *parent)
{
    auto scratch = std::make_unique<SharedState>();
    // The hash has to be in the scratch state before the dialog checks an entry against it.
    prepareTask4Check(*scratch, task4Hash);
    openModal(*scratch, {}, parent);
    return scratch->Task4Granted;
}

void frmPASS4::Комманда1_Click()
{
    if (!enterTask4Password(m_state, entry(), m_hideFinishButton)) {
        showRefusal();
        // Skips accept(), so the dialog stays open for another try.
        return;
    }
    accept();
}

void frmPASS4::Комманда2_Click()
{
    // Leaves m_state untouched, whereas frmPass locks the translation at this point.
    reject();
}

} // namespace urok
