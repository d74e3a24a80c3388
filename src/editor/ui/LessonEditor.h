#pragma once

#include "editor/LessonDraft.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace urok {

class DictionarySection;
class EditorSection;
class KeysSection;
class TranslationSection;

// «Редактор урока»: the lesson's sections listed on the left, the one chosen
// on the right, and the commands that save the lesson or make a new one. The
// window owns the draft the sections edit.
class LessonEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LessonEditor)

public:
    // `sampleDir`: the lesson whose grammar pages a new lesson takes.
    explicit LessonEditor(const QString &lessonDir, const QString &sampleDir = QString(), QWidget *parent = nullptr);

    // Lists `section` after those already there; the window owns it.
    void addSection(EditorSection *section);
    QList<EditorSection *> sections() const { return m_sections; }
    void showSection(int index);

    LessonDraft &draft() { return m_draft; }
    // Whether the folder opened for reading only.
    bool readOnly() const { return m_readOnly; }

    // «Сохранить» (or «Сохранить копию как…» on a folder that cannot be
    // written): true when everything is written.
    bool save();
    // Opens the lesson in `lessonDir` in place of this one, which the
    // teacher is first asked to save when changed; false when they cancel.
    bool openLesson(const QString &lessonDir);
    // «Новый урок…».
    void newLesson();

    // The dialogs that ask for a folder or a file; tests answer them.
    using ChoosePath = std::function<QString(QWidget *parent, const QString &title, const QString &start)>;
    void setChooseFolder(ChoosePath choose) { m_chooseFolder = std::move(choose); }
    void setChooseFile(ChoosePath choose) { m_chooseFile = std::move(choose); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QStringList pendingInSections() const;
    void addLessonSections();
    // Every section filled from the new draft at once, or each when it is
    // next shown.
    enum class Fill : quint8 { Now, WhenShown };
    void loadDraft(const QString &lessonDir, Fill fill = Fill::Now);
    void sectionEdited(EditorSection *section);
    void reloadAll();
    void showFolder();
    bool saveCopy();
    // Asks to save a changed lesson: false when the teacher cancels.
    bool settleChanges();
    bool confirmDroppedMarks();

    LessonDraft m_draft;
    QString m_sampleDir;
    bool m_readOnly = false;
    QList<EditorSection *> m_sections;
    DictionarySection *m_dictionary = nullptr;
    TranslationSection *m_translation = nullptr;
    KeysSection *m_keys = nullptr;
    QList<bool> m_stale;
    QListWidget *m_list;
    QStackedWidget *m_stack;
    QLabel *m_readOnlyNotice;
    QPushButton *m_save;
    QPushButton *m_newLesson;
    ChoosePath m_chooseFolder;
    ChoosePath m_chooseFile;
};

} // namespace urok
