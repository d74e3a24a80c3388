#pragma once

#include "editor/ui/EditorSection.h"

#include <QPointer>

class QVBoxLayout;

namespace urok {

class TeacherSettingsDialog;

// «Пароли»: the teacher's settings window for this lesson, inside the editor:
// its fields, its rules and its way of storing the passwords (as hashes,
// through the settings file's writer). A save or a refusal leaves the
// fields empty again, showing the file as it now stands.
class PasswordsSection final : public EditorSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PasswordsSection)

public:
    explicit PasswordsSection(LessonDraft *draft, QWidget *parent = nullptr);

    static QString title() { return QStringLiteral("Пароли"); }
    QString sectionTitle() const override { return title(); }
    // Shows the settings of the draft's folder again (after «Сохранить копию
    // как…» that is another folder).
    void reload() override;

    // The settings window shown now.
    TeacherSettingsDialog *settings() const;

private:
    void embedSettings();

    QVBoxLayout *m_layout = nullptr;
    QPointer<TeacherSettingsDialog> m_settings;
};

} // namespace urok
