#pragma once

#include <QDialog>

#include <QRect>
#include <QSize>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace urok {

// What frmPass and frmPASS4 share: a label, a masked text box and the two
// buttons "ок" (Комманда1) and "Выход" (Комманда2). Neither button is a
// default or cancel button, and Enter and Escape press nothing.
class PasswordDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PasswordDialog)

public:
    static inline const QString RefusalText = QStringLiteral("пароль не верен");

    // Positions and sizes in twips.
    struct Design
    {
        QSize client;
        QRect label;
        QRect text;
        QRect ok;
        QRect exit;
        bool exitBeforeOk = false; // focus order after the text box
    };

    // Called at every refusal, e.g. to say that no password is set at all.
    void setRefusalNote(std::function<void()> note) { m_refusalNote = std::move(note); }

protected:
    PasswordDialog(const Design &design, Qt::WindowFlags flags, QWidget *parent);

    // The entry as typed, for the "ок" check.
    QString entry() const;
    // Shows "пароль не верен" readable and selected in the box, which takes
    // the focus again; the next edit replaces the message and masks again.
    void showRefusal();

    virtual void Комманда1_Click() = 0;
    virtual void Комманда2_Click() = 0;

    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    // Drops the message before the first edit after a refusal.
    void clearRefusal();

    QLabel *Метка1 = nullptr;
    QLineEdit *txt1 = nullptr;
    QPushButton *Комманда1 = nullptr;
    QPushButton *Комманда2 = nullptr;
    bool m_refusalShown = false;
    std::function<void()> m_refusalNote;
};

} // namespace urok
