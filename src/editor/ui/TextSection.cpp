/*
 * Edits the lesson's title and text, writing each change to the shared draft and then showing the
 * word count and the problems the draft reports. Text taken from a file goes the same way: it is
 * parsed, stored in the draft, and reload then fills the fields from there. While reload fills
 * them, m_showing keeps the text editor's change signal from writing back to the draft. Each entry
 * in the problem list carries its place as one number, zero or more for the text and negative for
 * the title.
 */
#include "editor/ui/TextSection.h"

#include "console/ConsoleText.h"
#include "console/NewLesson.h"
#include "io/DocumentText.h"
#include "io/FileAccess.h"
#include "state/SharedState.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace urok {

namespace {

// The words of tt.dll: every line but the title and the paragraph marks.
int textWords(const QStringList &lines)
{
    // Index 0 is the title, so counting starts at 1: the lines title, "a", "#", "b" give 2, and an
    // empty list gives 0.
    int words = 0;
    for (qsizetype i = 1; i < lines.size(); ++i)
        words += lines.at(i) == u"#"_s ? 0 : 1;
    return words;
}

// A teacher's text file as title and text, paragraphs parted by empty
// lines: the first line (or paragraph) with words is the title.
struct TakenText
{
    QString title;
    QString text;
    // When this is not empty the file was not taken, and the title and text are not to be used.
    QString refusal;
};

TakenText takenFrom(const QString &path)
{
    TakenText taken;
    const QString name = QDir::toNativeSeparators(path);
    QByteArray bytes;
    // Read under the document limit, because the kind of file is known only from its bytes; the
    // limit for plain text is applied further down, once the file proves not to be a document.
    const FileResult read = readWholeFile(path, bytes, MaxDocumentBytes);
    if (!read.ok()) {
        taken.refusal = u"Файл %1 не читается: %2."_s.arg(printable(name), read.reason);
        return taken;
    }
    const DocumentText document = readDocumentText(bytes);
    QStringList paragraphs;
    switch (document.code) {
    case DocumentText::Code::Foreign:
        taken.refusal = printable(name) + u" — "_s + document.reason + u'.';
        return taken;
    case DocumentText::Code::Unreadable:
        taken.refusal = printable(name) + u": "_s + document.reason + u'.';
        return taken;
    case DocumentText::Code::Ok:
        paragraphs = document.paragraphs;
        break;
    case DocumentText::Code::NotADocument:
        if (bytes.size() > MaxLineFileBytes) {
            // Called for the reason it words under the plain text limit, which goes into the
            // message.
            const FileResult plain = regularFileStatus(path, MaxLineFileBytes);
            taken.refusal = u"Файл %1 не читается: %2."_s.arg(printable(name), plain.reason);
            return taken;
        }
        // A plain text already parts its paragraphs by empty lines.
        paragraphs = decodeTeacherText(bytes).split(u'\n');
        for (QString &line : paragraphs) {
            // Splitting at the line feed leaves the carriage return of a Windows line ending on
            // each line.
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
        break;
    }
    qsizetype first = 0;
    while (first < paragraphs.size() && paragraphs.at(first).trimmed().isEmpty())
        ++first;
    // Reached when every line is blank, and also when there are no lines at all.
    if (first == paragraphs.size()) {
        taken.refusal = u"В файле %1 нет текста."_s.arg(printable(name));
        return taken;
    }
    // Inner runs of whitespace become one space, so that a tab or a double space in the file does
    // not reach the title.
    taken.title = paragraphs.at(first).simplified();
    QStringList rest = paragraphs.mid(first + 1);
    if (document.ok()) {
        // A document's paragraphs are the lesson's: an empty line between.
        rest.removeIf([](const QString &p) { return p.trimmed().isEmpty(); });
        taken.text = rest.join(u"\n\n"_s);
    } else {
        // Only the blank lines before the first paragraph go; later ones part the paragraphs and
        // must stay. After the title, the lines "", "a", "b", "", "c" become "a\nb\n\nc".
        while (!rest.isEmpty() && rest.constFirst().trimmed().isEmpty())
            rest.removeFirst();
        taken.text = rest.join(u'\n');
    }
    return taken;
}

} // namespace

TextSection::TextSection(LessonDraft *draft, QWidget *parent)
    : EditorSection(draft, parent)
    , m_title(new QLineEdit(this))
    , m_text(new QPlainTextEdit(this))
    , m_count(new QLabel(this))
    , m_problems(new QListWidget(this))
    , m_fromFile(new QPushButton(u"Взять текст из &файла…"_s, this))
{
    setObjectName(u"textSection"_s);
    m_title->setObjectName(u"title"_s);
    m_text->setObjectName(u"text"_s);
    m_count->setObjectName(u"count"_s);
    m_problems->setObjectName(u"problems"_s);
    m_fromFile->setObjectName(u"fromFile"_s);
    // A word processor's paste brings its formatting: only the text stays.
    m_text->setTabChangesFocus(true);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_problems->setVisible(false);
    m_problems->setMaximumHeight(fontMetrics().lineSpacing() * 5);

    auto *titleLabel = new QLabel(u"&Заголовок:"_s, this);
    titleLabel->setBuddy(m_title);
    auto *textLabel = new QLabel(u"&Текст (абзацы разделяются пустой строкой):"_s, this);
    textLabel->setBuddy(m_text);

    auto *layout = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(m_title, 1);
    layout->addLayout(titleRow);
    auto *textRow = new QHBoxLayout;
    textRow->addWidget(textLabel, 1);
    textRow->addWidget(m_fromFile);
    layout->addLayout(textRow);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_count);
    layout->addWidget(m_problems);
    setTabOrder(m_title, m_fromFile);
    setTabOrder(m_fromFile, m_text);
    setTabOrder(m_text, m_problems);

    m_chooseFile = [](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, u"Взять текст из файла"_s, QDir::homePath(),
            u"Тексты и документы (*.txt *.odt *.docx);;Все файлы (*)"_s);
    };
    connect(m_title, &QLineEdit::textEdited, this, &TextSection::titleEdited);
    // Unlike the title's textEdited, which fires only for the user's own edits, this signal also
    // fires on setPlainText; that is why textEdited checks m_showing and titleEdited does not.
    connect(m_text, &QPlainTextEdit::textChanged, this, &TextSection::textEdited);
    connect(m_fromFile, &QPushButton::clicked, this, [this] {
        // The member is read at the click, so a chooser set after construction is the one used. An
        // empty path means that no file was chosen.
        const QString path = m_chooseFile(this);
        if (!path.isEmpty())
            takeTextFrom(path);
    });
    // A problem listed takes the teacher to its place.
    connect(m_problems, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // Undoes the packing in showProblems. A title offset p is stored as -p - 1, so 0 becomes
        // -1 and 3 becomes -4; without the extra 1, offset 0 of the title could not be told from
        // offset 0 of the text.
        const int offset = item->data(Qt::UserRole).toInt();
        if (offset < 0) {
            m_title->setFocus();
            m_title->setCursorPosition(-offset - 1);
            return;
        }
        QTextCursor cursor(m_text->document());
        // characterCount also counts the document's closing paragraph separator, so the last
        // position a cursor can take is one less: "abc" counts 4 and allows positions 0 to 3.
        cursor.setPosition(qMin(offset, m_text->document()->characterCount() - 1));
        m_text->setTextCursor(cursor);
        m_text->setFocus();
    });
    reload();
}

QString TextSection::sectionTitle() const
{
    return u"Текст"_s;
}

void TextSection::reload()
{
    m_showing = true;
    if (m_title->text() != draft()->title())
        m_title->setText(draft()->title());
    // Only when it differs, so that a save keeps the cursor where it was.
    if (m_text->toPlainText() != draft()->text())
        m_text->setPlainText(draft()->text());
    // Cleared only after both fields are filled; the count and the problems are then refreshed
    // once, from the finished state.
    m_showing = false;
    showCount();
    showProblems();
}

bool TextSection::takeTextFrom(const QString &path)
{
    const TakenText taken = takenFrom(path);
    if (!taken.refusal.isEmpty()) {
        QMessageBox::warning(this, u"Взять текст из файла"_s, taken.refusal);
        return false;
    }
    // A refusal has returned by now, so the draft changes only when the whole file was understood.
    // reload emits nothing itself, so edited is sent once, after the fields agree with the draft.
    draft()->setTitle(taken.title);
    draft()->setText(taken.text);
    reload();
    emit edited();
    return true;
}

void TextSection::titleEdited()
{
    draft()->setTitle(m_title->text());
    showCount();
    showProblems();
    emit edited();
}

void TextSection::textEdited()
{
    if (m_showing)
        return;
    draft()->setText(m_text->toPlainText());
    showCount();
    showProblems();
    emit edited();
}

void TextSection::showCount()
{
    // This figure, shown as lines, is the one held against the limit. The word count beside it
    // leaves out the title and the paragraph marks and limits nothing.
    const int lines = draft()->wordCount();
    m_count->setText(u"%1, %2 из %3"_s
                         .arg(countOf(textWords(draft()->lines()), u"слово", u"слова", u"слов"),
                             countOf(lines, u"строка", u"строки", u"строк"))
                         .arg(SharedState::MaxWords));
    // Over the limit the count is the warning.
    QPalette palette = m_count->palette();
    palette.setColor(QPalette::WindowText, lines > SharedState::MaxWords ? QColor(192, 0, 0) : QColor());
    // Exactly MaxWords is still allowed. At or under it a default palette is set, which removes
    // the red and lets the label inherit its colours again.
    m_count->setPalette(lines > SharedState::MaxWords ? palette : QPalette());
}

void TextSection::showProblems()
{
    QList<QTextEdit::ExtraSelection> marks;
    m_problems->clear();
    const QString text = m_text->toPlainText();
    for (const DraftProblem &problem : draft()->problems()) {
        if (problem.part != DraftPart::Text && problem.part != DraftPart::Title)
            continue;
        auto *item = new QListWidgetItem(problem.place() + u": "_s + problem.reason, m_problems);
        if (problem.part == DraftPart::Title) {
            item->setData(Qt::UserRole, int(-problem.offset - 1));
            continue;
        }
        item->setData(Qt::UserRole, int(problem.offset));
        // A problem with column 0 is listed and can still be activated to reach its offset, but
        // nothing is underlined for it.
        if (problem.column == 0)
            continue;
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(m_text->document());
        // Offsets count UTF-16 units, as cursor positions do. A character outside the basic plane
        // takes two of them, so one at offset 5 is marked from 5 to 7 and its pair is not split.
        const qsizetype length = problem.offset < text.size() && text.at(problem.offset).isHighSurrogate() ? 2 : 1;
        mark.cursor.setPosition(int(problem.offset));
        mark.cursor.setPosition(int(problem.offset + length), QTextCursor::KeepAnchor);
        mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.format.setUnderlineColor(QColor(192, 0, 0));
        mark.format.setBackground(QColor(255, 224, 224));
        mark.format.setToolTip(problem.reason);
        marks << mark;
    }
    // Replaces the whole former set, so marks of corrected characters vanish. Extra selections are
    // painted over the text without changing the document, so textChanged does not fire and this
    // does not call itself again.
    m_text->setExtraSelections(marks);
    m_problems->setVisible(m_problems->count() > 0);
    m_title->setToolTip(QString());
    // The title field has no underlining, so its problem is shown as a tooltip. Negative data
    // marks the title's entries; with several of them the last one's text stays.
    for (int i = 0; i < m_problems->count(); ++i) {
        if (m_problems->item(i)->data(Qt::UserRole).toInt() < 0)
            m_title->setToolTip(m_problems->item(i)->text());
    }
}

void TextSection::showLine(const QString &file, int line)
{
    Q_UNUSED(file);
    if (line <= 1) {
        m_title->setFocus(Qt::OtherFocusReason);
        m_title->selectAll();
        return;
    }
    // The text's words are the lines after the title but for the
    // paragraph marks "#"; a mark's line points at the word after it.
    const QStringList &lines = draft()->lines();
    int word = 0;
    for (int i = 1; i < qMin(line - 1, int(lines.size())); ++i)
        word += lines.at(i) != u"#" ? 1 : 0;
    static const QRegularExpression words(u"\\S+"_s);
    int seen = 0;
    // Finds the word again in the text as typed, which relies on the draft parting words at
    // whitespace as this pattern does. For a line past the end every word is passed over, so the
    // cursor stays and the editor only takes the focus.
    for (QRegularExpressionMatchIterator it = words.globalMatch(m_text->toPlainText()); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (seen++ < word)
            continue;
        QTextCursor cursor(m_text->document());
        cursor.setPosition(int(m.capturedStart()));
        cursor.setPosition(int(m.capturedEnd()), QTextCursor::KeepAnchor);
        m_text->setTextCursor(cursor);
        m_text->ensureCursorVisible();
        break;
    }
    m_text->setFocus(Qt::OtherFocusReason);
}

} // namespace urok
