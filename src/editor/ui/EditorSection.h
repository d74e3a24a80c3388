#pragma once

#include "editor/LessonDraft.h"

#include <QWidget>

namespace urok {

// A section of «Редактор урока»: one part of the lesson, shown from the
// draft and written back into it as the teacher edits. The window owns the
// draft and every section; a section edits the draft through its setters
// and says so with edited(), and shows the draft again on reload() (after a
// load, a save or an edit in another section that changes what it shows:
// the text, for the keys and the translation).
class EditorSection : public QWidget
{
    Q_OBJECT

public:
    EditorSection(LessonDraft *draft, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_draft(draft)
    {
    }

    // The section's name in the window's list («Текст», «Словарь», ...).
    virtual QString sectionTitle() const = 0;

    // Shows the draft's part as it now is.
    virtual void reload() = 0;

    // Puts the teacher at line `line` of `file`, one of the section's (as
    // the lesson check names them); a section whose files have no lines to
    // point at is shown as it is.
    virtual void showLine(const QString &file, int line)
    {
        Q_UNUSED(file);
        Q_UNUSED(line);
    }

signals:
    void edited();

protected:
    LessonDraft *draft() const { return m_draft; }

private:
    LessonDraft *m_draft;
};

} // namespace urok
