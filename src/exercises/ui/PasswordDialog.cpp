/*
 * Builds a fixed-size password window from measures given in twips: a prompt, a masked field and
 * two buttons whose clicks go to the two click handlers. entry() hands out the field's text, and
 * showRefusal() writes the refusal into that same field. The field's echo mode ties these
 * together: masked at first, readable for a refusal, masked again at the next edit.
 */
#include "exercises/ui/PasswordDialog.h"

#include "shell/AboveAll.h"
#include "shell/Fonts.h"
#include "state/Twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace urok {

namespace {
QRect inPixels(const QRect &twips)
{
    return twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QRect &twips)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setFont(designFont(QStringLiteral("MS Sans Serif"), 13.5));
    button->setGeometry(inPixels(twips));
    // In a dialog a push button becomes the default while focused; these
    // buttons never are.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
} // namespace

PasswordDialog::PasswordDialog(const Design &design, Qt::WindowFlags flags, QWidget *parent)
    : QDialog(parent, flags)
{
    makeAnswerable(this);
    setFixedSize(twipsSize(design.client.width(), design.client.height()));

    Метка1 = new QLabel(QStringLiteral("Введите пароль"), this);
    Метка1->setObjectName(QStringLiteral("Метка1"));
    Метка1->setFont(designFont(QStringLiteral("Verdana"), 14.25, true));
    Метка1->setAlignment(Qt::AlignCenter);
    QPalette palette = Метка1->palette();
    palette.setColor(QPalette::WindowText, QColor(64, 64, 64));
    Метка1->setPalette(palette);
    Метка1->setGeometry(inPixels(design.label));

    txt1 = new QLineEdit(this);
    txt1->setObjectName(QStringLiteral("txt1"));
    txt1->setFont(designFont(QStringLiteral("MS Sans Serif"), 13.5));
    txt1->setGeometry(inPixels(design.text));
    txt1->setEchoMode(QLineEdit::Password);
    // The refusal is shown readable; whatever is typed next is masked again.
    connect(txt1, &QLineEdit::textEdited, this, [this] { txt1->setEchoMode(QLineEdit::Password); });

    Комманда1 = makeButton(this, "Комманда1", QStringLiteral("ок"), design.ok);
    Комманда2 = makeButton(this, "Комманда2", QStringLiteral("Выход"), design.exit);
    connect(Комманда1, &QPushButton::clicked, this, [this] { Комманда1_Click(); });
    connect(Комманда2, &QPushButton::clicked, this, [this] { Комманда2_Click(); });

    // Each call puts its second widget right after its first, so the second call must start from
    // the widget that ended the first.
    if (design.exitBeforeOk) {
        setTabOrder(txt1, Комманда2);
        setTabOrder(Комманда2, Комманда1);
    } else {
        setTabOrder(txt1, Комманда1);
        setTabOrder(Комманда1, Комманда2);
    }
    txt1->setFocus();

    // Relies on the fixed size set above. On an available area of 1920x1040 at 0,0 a 400x200
    // dialog goes to (959,519) - (199,99) = (760,420). Without a screen the position is left to
    // the window system.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Form_Load();
}

void PasswordDialog::Form_Load()
{
    txt1->clear();
}

// The text as it stands, spaces included; after a refusal this is the refusal text until the field
// is changed.
QString PasswordDialog::entry() const
{
    return txt1->text();
}

// setText() does not emit textEdited, so the masking connected in the constructor does not hide
// the refusal at once.
void PasswordDialog::showRefusal()
{
    txt1->setEchoMode(QLineEdit::Normal);
    txt1->setText(RefusalText);
}

void PasswordDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would press a default button on Enter and close on Escape.
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace urok
