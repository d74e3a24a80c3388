#pragma once

#include "teacher/SettingsFile.h"
#include "teacher/TeacherPasswords.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace urok {

// Where the settings window may write, given by the caller.
struct TeacherSettingsPlaces
{
    QString userFile; // the --settings file, else the user's configuration file
    QList<PasswordSettings> userLookUps; // whose passwords a change of userFile must be told first
    QString settingsOption; // --settings, for the look-up of a lesson chosen here
    QString lessonDir; // the lesson offered: --lesson, else the last lesson opened; empty: none
    bool proposeLesson = false; // the lesson's urok.ini is the file chosen at first
    // Asks for a lesson folder, starting in the given one; empty on Cancel.
    std::function<QString(const QString &start, QWidget *parent)> chooseLessonFolder;
};

// «Настройки учителя»: the two passwords under the rules of --set-password
// (the current one where one is set, the new one twice, all masked), the
// choice that results are shown by more than colour, and the file they go
// to. Nothing is written before «Сохранить»; a refusal or a failed write is
// said in a box, and the file is then as it was.
class TeacherSettingsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TeacherSettingsDialog)

public:
    explicit TeacherSettingsDialog(TeacherSettingsPlaces places, QWidget *parent = nullptr);

    static QString title() { return QStringLiteral("Настройки учителя"); }

    // The file «Сохранить» writes as the window now stands.
    SettingsTarget target() const;

private:
    struct PasswordFields
    {
        QLabel *rule = nullptr;
        QLabel *state = nullptr;
        QLineEdit *current = nullptr;
        QLineEdit *entered = nullptr;
        QLineEdit *repeated = nullptr;
    };

    PasswordFields &fields(PasswordKind kind) { return m_fields[kind == PasswordKind::Task4]; }
    void buildControls();
    // Whether each kind is guarded now, and what the chosen file says of the marks.
    void showTarget();
    void chooseLesson_Click();
    void save_Click();
    // A refusal: the box, then the focus on the field to correct.
    void refuse(const QString &text, QLineEdit *field);

    TeacherSettingsPlaces m_places;
    QRadioButton *storeInUser = nullptr;
    QRadioButton *storeInLesson = nullptr;
    QLabel *lessonFolder = nullptr;
    QLabel *order = nullptr;
    QPushButton *chooseLesson = nullptr;
    std::array<PasswordFields, 2> m_fields;
    QCheckBox *marksNotOnlyByColour = nullptr;
    QPushButton *save = nullptr;
    QPushButton *closeButton = nullptr;
    // What the chosen file holds, so that an untouched box writes nothing.
    std::optional<bool> m_marksInFile;
};

} // namespace urok
