#include "editor/ui/PasswordsSection.h"

#include "teacher/TeacherPasswords.h"
#include "teacher/ui/TeacherSettingsDialog.h"

#include <QDir>
#include <QPushButton>
#include <QVBoxLayout>

namespace urok {

PasswordsSection::PasswordsSection(LessonDraft *draft, QWidget *parent)
    : EditorSection(draft, parent)
{
    setObjectName(QStringLiteral("passwordsSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addStretch(1);
    embedSettings();
}

TeacherSettingsDialog *PasswordsSection::settings() const
{
    return m_settings;
}

void PasswordsSection::reload()
{
    embedSettings();
}

void PasswordsSection::embedSettings()
{
    if (m_settings)
        m_settings->deleteLater();
    TeacherSettingsPlaces places;
    places.userFile = userSettingsFilePath();
    const QString lessonDir = QDir(draft()->folder()).absolutePath();
    const PasswordSettings lookUp = PasswordSettings::forLesson(lessonDir);
    places.userLookUps = { lookUp };
    places.lessonDir = lessonDir;
    // This lesson's own urok.ini is what the editor offers first.
    places.proposeLesson = true;
    auto *settings = new TeacherSettingsDialog(places, this);
    // A window of its own no more: a part of the section.
    settings->setWindowFlags(Qt::Widget);
    // The lesson is the editor's; «Закрыть» belongs to a window.
    for (const char *name : { "chooseLesson", "close" }) {
        if (auto *button = settings->findChild<QPushButton *>(QString::fromLatin1(name)))
            button->hide();
    }
    // The dialog closes itself once saved: a fresh one shows what the file
    // now holds, with empty fields.
    connect(settings, &QDialog::finished, this,
        [this] { QMetaObject::invokeMethod(this, &PasswordsSection::embedSettings, Qt::QueuedConnection); });
    m_layout->insertWidget(0, settings);
    settings->show();
    m_settings = settings;
}

} // namespace urok
