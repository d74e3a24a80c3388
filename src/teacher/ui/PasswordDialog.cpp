#include "teacher/ui/PasswordDialog.h"

#include "widgets/AboveAll.h"
#include "widgets/Fonts.h"
#include "widgets/ScreenCentre.h"
#include "widgets/Twips.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace urok {

namespace {
QRect inPixels(const QRect &twips)
{
    return twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
}

// What one edit put into `before` to give `after`: `after` without the
// longest start and end it shares with `before`.
QString insertedInto(const QString &before, const QString &after)
{
    const qsizetype limit = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < limit && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < limit - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return after.mid(head, after.size() - head - tail);
}

// Whether a key pressed in the text box changes its text.
bool editsText(const QKeyEvent *key)
{
    if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut)
        || key->matches(QKeySequence::DeleteStartOfWord) || key->matches(QKeySequence::DeleteEndOfWord)
        || key->matches(QKeySequence::DeleteEndOfLine) || key->matches(QKeySequence::DeleteCompleteLine))
        return true;
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        return true;
    const QString text = key->text();
    return !text.isEmpty() && text.front().isPrint() && !(key->modifiers() & Qt::ControlModifier);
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
    txt1->setAccessibleName(QStringLiteral("Пароль"));
    // Typing after a refusal must not append to the message behind the
    // dots: a key that edits clears the box first (the filter), and an edit
    // by the mouse (a paste from the menu, a drop) keeps only what it put in.
    txt1->installEventFilter(this);
    connect(txt1, &QLineEdit::textEdited, this, [this](const QString &edited) {
        if (!m_refusalShown)
            return;
        m_refusalShown = false;
        txt1->setEchoMode(QLineEdit::Password);
        txt1->setText(insertedInto(RefusalText, edited));
    });

    Комманда1 = makeButton(this, "Комманда1", QStringLiteral("ок"), design.ok);
    Комманда2 = makeButton(this, "Комманда2", QStringLiteral("Выход"), design.exit);
    connect(Комманда1, &QPushButton::clicked, this, [this] { Комманда1_Click(); });
    connect(Комманда2, &QPushButton::clicked, this, [this] { Комманда2_Click(); });

    if (design.exitBeforeOk) {
        setTabOrder(txt1, Комманда2);
        setTabOrder(Комманда2, Комманда1);
    } else {
        setTabOrder(txt1, Комманда1);
        setTabOrder(Комманда1, Комманда2);
    }
    txt1->setFocus();

    centreOnScreen(this, parent ? parent->screen() : nullptr);

    Form_Load();
}

void PasswordDialog::Form_Load()
{
    txt1->clear();
}

QString PasswordDialog::entry() const
{
    return txt1->text();
}

void PasswordDialog::showRefusal()
{
    txt1->setEchoMode(QLineEdit::Normal);
    txt1->setText(RefusalText);
    m_refusalShown = true;
    // "ок" pressed by the mouse holds the focus, where typing would go astray.
    txt1->setFocus();
    txt1->selectAll();
    if (m_refusalNote)
        m_refusalNote();
}

void PasswordDialog::clearRefusal()
{
    m_refusalShown = false;
    txt1->setEchoMode(QLineEdit::Password);
    txt1->clear();
}

bool PasswordDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txt1 && m_refusalShown) {
        if (event->type() == QEvent::KeyPress && editsText(static_cast<QKeyEvent *>(event)))
            clearRefusal();
        else if (event->type() == QEvent::InputMethod
            && !static_cast<QInputMethodEvent *>(event)->commitString().isEmpty())
            clearRefusal();
    }
    return QDialog::eventFilter(watched, event);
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
