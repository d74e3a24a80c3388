#pragma once

#include "editor/ui/EditorSection.h"

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace urok {

// «Текст»: the title and the text as the teacher writes it, paragraphs
// parted by empty lines. Every character tt.dll cannot hold is underlined
// where it stands and listed with its reason, before any save.
class TextSection final : public EditorSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextSection)

public:
    explicit TextSection(LessonDraft *draft, QWidget *parent = nullptr);

    QString sectionTitle() const override;
    void reload() override;
    // Line 1 of tt.dll is the title, line k the word of label k: the title
    // field or that word of the text is selected.
    void showLine(const QString &file, int line) override;

    // Asks for the file «Взять текст из файла…» reads; tests answer it.
    using ChooseFile = std::function<QString(QWidget *parent)>;
    void setChooseFile(ChooseFile choose) { m_chooseFile = std::move(choose); }

    // Takes the title and the text from a .txt (UTF-8 or Windows-1251),
    // .odt or .docx file, as a new lesson takes them; a file that cannot be
    // read is said in a message and changes nothing.
    bool takeTextFrom(const QString &path);

private:
    void titleEdited();
    void textEdited();
    void showCount();
    void showProblems();

    QLineEdit *m_title;
    QPlainTextEdit *m_text;
    QLabel *m_count;
    QListWidget *m_problems;
    QPushButton *m_fromFile;
    ChooseFile m_chooseFile;
    bool m_showing = false;
};

} // namespace urok
