#pragma once

#include "editor/ui/EditorSection.h"
#include "reading/WordFlow.h"
#include "state/SharedState.h"
#include "teacher/TeacherPasswords.h"
#include "widgets/WordLabel.h"

#include <QHash>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace urok {

// The lesson text as the main window flows it (the same labels, the same
// flow), one key's marks blue, for marking: a click or Space and Enter on the
// keyboard's word marks and unmarks it, the arrows, Home and End move that
// word as they do in the main window. It grows downwards as tall as its
// text; a scroll area around it scrolls.
class KeyTextView final : public QWidget, public WordClicks
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyTextView)

public:
    explicit KeyTextView(QWidget *parent = nullptr);
    ~KeyTextView() override;

    // `lines`: tt.dll's lines, the title first; `marks` one per label.
    void setText(const QStringList &lines);
    void setMarks(const KeyMarks &marks);
    const KeyMarks &marks() const { return m_marks; }

    // Flows the text again for `width` pixels.
    void layOutFor(int width);

    const std::vector<WordLabel *> &labels() const { return m_text; }
    int focusWord() const { return m_focusWord; }
    // Label `label` becomes the keyboard's word, with the focus.
    void showWord(int label);

signals:
    void marksChanged();
    // The keyboard's word moved to `rect` (this widget's coordinates).
    void focusWordMoved(const QRect &rect);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void wordClicked(int index) override;
    void toggle(int index);
    void showMark(int index);
    void setFocusWord(int index);
    float measureCaption(const QString &caption);

    std::unique_ptr<SharedState> m_state;
    WordLabelModel m_model;
    QHash<QString, float> m_widths;
    std::vector<WordLabel *> m_text;
    KeyMarks m_marks;
    int m_laidOutWidth = -1;
    int m_focusWord = -1;
};

// «Ключи»: the five grammar categories, each with the count of words its key
// marks; the chosen one's marks on the flowed text, put into the draft by
// «Сохранить ключ». Closed until the Task 4 password is given, which is asked
// when the section is first shown, as --author asks it.
class KeysSection final : public EditorSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeysSection)

public:
    // The password is looked up as a run on the draft's folder would.
    explicit KeysSection(LessonDraft *draft, QWidget *parent = nullptr);
    KeysSection(LessonDraft *draft, PasswordSettings passwords, QWidget *parent = nullptr);

    static QString title() { return QStringLiteral("Ключи"); }
    QString sectionTitle() const override { return title(); }
    void reload() override;
    // Line 1 of flagN.dll is the header, line k + 2 the entry of label k:
    // that key is chosen and the word of that label is the keyboard's.
    void showLine(const QString &file, int line) override;

    bool isOpen() const { return m_open; }

    // The categories whose marks were changed here but not yet put into the
    // draft with «Сохранить ключ».
    QList<int> unsavedKeys() const;
    // The category shown, 1 to 5.
    int category() const { return m_category; }
    void chooseCategory(int category);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void askPassword();
    void saveKey_Click();
    void showCounts();
    void showDropped();

    // Where the password is looked up; by default the settings of the
    // draft's folder as it is when the password is asked (the window loads
    // the lesson after it makes its sections, and «Пароли» may change it).
    std::optional<PasswordSettings> m_passwords;
    bool m_asked = false;
    bool m_open = false;
    int m_category = 1;
    // The marks as the teacher is making them, per category, until saved.
    std::array<KeyMarks, 5> m_working;

    QStackedWidget *m_pages = nullptr;
    QLabel *m_lockNote = nullptr;
    QPushButton *m_unlock = nullptr;
    QListWidget *m_categories = nullptr;
    QScrollArea *m_scroll = nullptr;
    KeyTextView *m_view = nullptr;
    QLabel *m_dropped = nullptr;
    QPushButton *m_saveKey = nullptr;
};

} // namespace urok
