#pragma once

#include "exercises/Cards.h"
#include "io/FileAccess.h"
#include "io/LineFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace urok {

// A lesson as the editor holds it while the teacher works on it: every file
// the editor's sections edit, read once, changed by plain setters and
// written back by save(), which writes only the files whose bytes change.
//
//   LessonDraft draft = LessonDraft::load(dir);   // missing files: empty parts
//   draft.setText(typed);                         // the keys follow the text
//   if (!draft.problems().isEmpty()) ...          // mark them in the sections
//   const DraftSaveResult saved = draft.folderWritable() ? draft.save() : draft.saveCopyTo(other);
//
// A file left as loaded keeps its bytes; a file that is written keeps its
// encoding and line ends (LineFileFormat), a new one is Windows-1251 with
// CR LF. The pages are bytes here: what they say is the pages' own affair.
//
// When the text changes, the keys follow it word by word (editor/
// KeyRealign.h): a word still there keeps its mark, a removed or changed
// word loses it, a new word has none; droppedMarks() counts the marks lost
// since the key was marked, loaded or saved.

// The parts of a lesson, as the editor's sections show them.
enum class DraftPart { Title, Text, Questions, Sentences, Key, Dictionary, Translation };

// The two pages the editor writes.
enum class DraftPage { Dictionary, Translation };

// A question or sentence list: the header line and items 1 to 15, item n in
// slot n - 1, as the cards read them.
struct DraftList
{
    QString header;
    CardItems items {};

    bool operator==(const DraftList &other) const { return header == other.header && items == other.items; }
    bool operator!=(const DraftList &other) const { return !(*this == other); }
};

// A key's marks: one flag for each word label 0 to WordCount (label 1 is the
// title, label k line k of tt.dll), true where the word is of the category.
using KeyMarks = QList<bool>;

// Something a part holds that its file cannot: a character Windows-1251
// lacks or a control character, a word "#", a text too long for tt.dll.
struct DraftProblem
{
    DraftPart part = DraftPart::Text;
    // The title: 1. The text: its line as typed, from 1. A list: 0 for the
    // header, n for item n. 0 with the text: the text as a whole.
    int row = 0;
    // From 1, a pair of surrogates counting once; 0 when the problem has no
    // single place.
    int column = 0;
    // In UTF-16 units from 0, in what the setter was given: the whole text
    // for the text, the line for the title, the header or an item.
    qsizetype offset = 0;
    QString reason;

    // Where it is, in Russian: "текст, строка 3, знак 7".
    QString place() const;
};

// What save() or saveCopyTo() did.
struct DraftSaveResult
{
    enum class Code {
        Saved, // everything that changed is written (maybe nothing)
        Refused, // a part to be written holds a problem: nothing written
        ReadOnly, // the lesson folder cannot be written: nothing written
        Failed, // a file could not be written
    };

    Code code = Code::Saved;
    // A Russian sentence for the window; empty when saved.
    QString reason;
    // The file that could not be written (Failed).
    QString failedFile;
    // The names of the files written, in order; after a failure, those
    // written before it, which are whole.
    QStringList written;
    // What refused the save (Refused).
    QList<DraftProblem> problems;
    // saveCopyTo: the lesson's files that were not copied, each with its
    // reason (they could not be read).
    QList<FileResult> notCopied;

    bool ok() const { return code == Code::Saved; }
};

class LessonDraft final
{
public:
    // Reads tt.dll, the five keys, the two lists and the two pages of
    // `lessonDir`. A missing file is an empty part (a new lesson); a file
    // that is there but cannot be read is an empty part as well, named in
    // readFailures() with the reason, and save() leaves it alone unless its
    // part is set.
    static LessonDraft load(const QString &lessonDir);

    QString folder() const { return m_folder; }
    const QList<FileResult> &readFailures() const { return m_readFailures; }
    // Whether files can be written in the folder now: false on a read-only
    // share, where the window offers «Сохранить копию как…».
    bool folderWritable() const;

    // The title, line 1 of tt.dll.
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // The text as the teacher writes it: paragraphs parted by empty lines.
    // A loaded text shows each paragraph as one line of its words; a text
    // set stays as given, and becomes tt.dll's lines as --new-lesson makes
    // them ("#" and the words of each paragraph, one a line).
    QString text() const { return m_text; }
    void setText(const QString &text);
    // tt.dll's lines as the program reads them (Words), the title first:
    // their count is WordCount.
    const QStringList &lines() const { return m_lines; }
    int wordCount() const { return int(m_lines.size()); }

    DraftList list(CardList list) const;
    // Items are trimmed of spaces, as the cards read them.
    void setList(CardList list, const DraftList &value);

    // Category 1 to 5; marks for labels 0 to wordCount(). Marks of another
    // length are cut or filled with false to that.
    KeyMarks keyMarks(int category) const;
    void setKeyMarks(int category, const KeyMarks &marks);
    // The marks the key lost to edits of the text since it was last written.
    int droppedMarks(int category) const;

    QByteArray page(DraftPage page) const;
    void setPage(DraftPage page, const QByteArray &bytes);

    // Every problem of the title, the text and the lists, in that order.
    QList<DraftProblem> problems() const;
    // The names of the files save() would write.
    QStringList changedFiles() const;
    bool isModified() const { return !changedFiles().isEmpty(); }

    // Writes the changed files, each through writeFileAtomically, and
    // stops at the first failure. Refuses, writing nothing, when a part to
    // be written has a problem or the folder cannot be written.
    DraftSaveResult save();
    // Writes every file of the draft that has content, and copies the
    // lesson's other files (the grammar pages, urok.ini) and whatever else
    // the folder holds in plain files (the pages' pictures, in their
    // folders too; no link followed, at most 2000 files of 256 MB) as they
    // are, into `directory`, which is made when missing and must hold no
    // lesson file.
    // Once done the draft is that copy's; a failure removes what it wrote.
    DraftSaveResult saveCopyTo(const QString &directory);

private:
    // One file of the draft as the folder holds it.
    struct FileState
    {
        QString name;
        QString path;
        bool present = false; // there when read or last written
        bool unreadable = false; // there, yet not read
        bool set = false; // its part was given by a setter since
        QByteArray bytes; // as read or last written
        LineFileFormat format;
    };

    static constexpr int KeyCount = 5;
    // The files in the order they are written.
    enum FileIndex {
        TextFile,
        FirstKeyFile,
        QuestionFile = FirstKeyFile + KeyCount,
        SentenceFile,
        DictionaryFile,
        TranslationFile,
        FileCount
    };

    struct Key
    {
        QString header;
        KeyMarks marks;
        int dropped = 0;
        // The text the marks were made on, and the marks as made: every
        // edit of the text is followed from there, so that a word changed
        // and changed back keeps its mark.
        QStringList markedLines;
        KeyMarks markedMarks;
    };

    // The bytes file `index` is to hold now; `changed` when they are not
    // what the folder holds.
    QByteArray wantedBytes(int index, bool &changed) const;
    QList<DraftProblem> problemsOf(int index) const;
    void followText();
    void setLines(const QStringList &lines);
    void written(int index, const QByteArray &bytes);
    bool writesFile(int index) const;

    QString m_folder;
    QList<FileResult> m_readFailures;
    std::array<FileState, FileCount> m_files;

    QString m_title;
    QString m_text;
    QStringList m_lines;
    QStringList m_savedLines;
    std::array<Key, KeyCount> m_keys;
    std::array<Key, KeyCount> m_savedKeys;
    std::array<DraftList, 2> m_lists;
    std::array<DraftList, 2> m_savedLists;
    std::array<QByteArray, 2> m_pages;
};

} // namespace urok
