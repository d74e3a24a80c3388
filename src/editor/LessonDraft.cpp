/*
 * Holds a lesson's text, title, answer keys, card lists and pages in memory between reading its
 * folder and writing it back. Loading fills the working values and a saved copy of each, the
 * setters change the working values, and a change to the text carries every key along with it. One
 * function encodes a file and compares it with what was read; the list of changed files, saving
 * and copying all rest on its answer. After a successful write the working values become the saved
 * ones, so the next save writes only what changed since.
 */
#include "editor/LessonDraft.h"

#include "editor/KeyRealign.h"

#include "console/ConsoleText.h"
#include "console/TeacherText.h"
#include "exercises/AnswerKey.h"
#include "exercises/GrammarHunt.h"
#include "io/FileAccess.h"
#include "io/LessonFileNames.h"
#include "reading/LessonText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace urok {

namespace {

using namespace Qt::Literals::StringLiterals;

int listIndex(CardList list)
{
    // Added to QuestionFile this gives the list's file, so the order here must match the order of
    // the two file indexes.
    return list == CardList::Questions ? 0 : 1;
}

int pageIndex(DraftPage page)
{
    return page == DraftPage::Dictionary ? 0 : 1;
}

bool validCategory(int category)
{
    // Categories count from 1 and the key arrays from 0; callers test here before they subtract 1.
    return category >= 1 && category <= 5;
}

// The text as a teacher would have typed it: a paragraph a line, its words
// parted by spaces, an empty line between paragraphs.
QString teacherTextOf(const QStringList &lines)
{
    return lessonTextParagraphs(lines).join(u"\n\n"_s);
}

KeyMarks sized(KeyMarks marks, int wordCount)
{
    // One entry more than there are words, because label 0 stands before the first: 3 words give 4
    // entries. Missing entries become unmarked and surplus ones are cut off.
    marks.resize(qMax(0, wordCount + 1), false);
    return marks;
}

// The UTF-16 offset of `column` (from 1) in `line`.
qsizetype offsetOfColumn(QStringView line, int column)
{
    // A surrogate pair counts as one column but takes two units. In a letter, a pair and a letter,
    // column 3 is at offset 3: the low half at offset 2 is passed over. A column past the end
    // gives the line's length.
    int seen = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i].isLowSurrogate())
            continue;
        if (++seen == column)
            return i;
    }
    return line.size();
}

// `start` is where the line begins in the whole text, so that the offset reported is one into that
// text; the column stays relative to the line.
void addBadCharacters(QList<DraftProblem> &problems, DraftPart part, int row, QStringView line, qsizetype start = 0)
{
    for (const BadCharacter &bad : badCharacters(line))
        problems.append({ part, row, bad.column, start + bad.offset, bad.what });
}

QString joinedNames(const QStringList &names)
{
    return names.join(u", "_s);
}

// A file of a copy: its name, its bytes and the draft's file it is, if any.
struct CopiedFile
{
    QString name;
    QByteArray bytes;
    // Stays -1 for files that only pass through; after a copy the draft's own files are found
    // again by this index.
    int index = -1;
};

} // namespace

QString DraftProblem::place() const
{
    // Column 0 means the problem concerns the whole part or row, so no character is named.
    const QString at = column > 0 ? u", знак %1"_s.arg(column) : QString();
    switch (part) {
    case DraftPart::Title:
        return u"заголовок"_s + at;
    case DraftPart::Text:
        return row > 0 ? u"текст, строка %1"_s.arg(row) + at : u"текст"_s;
    case DraftPart::Questions:
        // Row 0 is the list's heading; its items count from 1.
        return (row > 0 ? u"вопросы, вопрос %1"_s.arg(row) : u"вопросы, заголовок"_s) + at;
    case DraftPart::Sentences:
        return (row > 0 ? u"предложения, предложение %1"_s.arg(row) : u"предложения, заголовок"_s) + at;
    case DraftPart::Key:
        return u"ключ %1"_s.arg(row);
    case DraftPart::Dictionary:
        return u"словарь"_s;
    case DraftPart::Translation:
        return u"перевод"_s;
    }
    return {};
}

// Reads all files first, then the text, then the keys, since a key's length depends on the number
// of words. A file that is missing or cannot be read does not stop the load: the failure is kept
// and the rest of the lesson is still filled in.
LessonDraft LessonDraft::load(const QString &lessonDir)
{
    // Ten names looked up ignoring case: the folder listed once.
    const FolderListings listings;
    LessonDraft draft;
    draft.m_folder = lessonDir;
    for (int i = 0; i < FileCount; ++i) {
        FileState &file = draft.m_files[size_t(i)];
        if (i == TextFile)
            file.name = QString::fromLatin1(LessonTextFileName);
        else if (i < QuestionFile)
            file.name = answerKeyFileName(i - FirstKeyFile + 1);
        else
            file.name = QString::fromLatin1(i == QuestionFile ? QuestionFileName
                    : i == SentenceFile                       ? SentenceFileName
                    : i == DictionaryFile                     ? DictionaryPage
                                                              : TranslationPage);
        file.path = lessonFilePath(lessonDir, file.name);
        const FileResult read
            = readWholeFile(file.path, file.bytes, i >= DictionaryFile ? MaxPageBytes : MaxLineFileBytes);
        // A missing file is no failure. Its name and path are already set, so a part filled in
        // later can be written there.
        if (read.code == FileResult::Code::Missing)
            continue;
        file.present = true;
        if (!read.ok()) {
            // This flag keeps the file from being overwritten until a setter gives its part a new
            // value.
            file.unreadable = true;
            draft.m_readFailures << read;
            continue;
        }
        if (i < DictionaryFile)
            file.format = lineFileFormatOf(file.bytes);
    }

    FileState &text = draft.m_files[TextFile];
    if (text.present && !text.unreadable) {
        auto state = std::make_unique<SharedState>();
        FileResult read = readLessonText(text.bytes, *state);
        if (read.ok()) {
            for (int k = 0; k < state->WordCount; ++k)
                draft.m_lines << state->Words[size_t(k)];
        } else {
            // The parser saw only bytes, so the path is filled in here; written() later finds a
            // file's failures by that path.
            read.path = text.path;
            // Bytes that were read but did not parse are treated like a file that could not be
            // read: the draft starts without lines and the file on disk is left alone.
            text.unreadable = true;
            text.bytes.clear();
            draft.m_readFailures.prepend(read);
        }
    }
    // wantedBytes() compares the lines with this copy, not with the file's bytes, so a file that
    // would merely be encoded differently is not rewritten.
    draft.m_savedLines = draft.m_lines;
    draft.m_title = draft.m_lines.value(0);
    draft.m_text = teacherTextOf(draft.m_lines);

    for (int c = 1; c <= KeyCount; ++c) {
        const FileState &file = draft.m_files[size_t(FirstKeyFile + c - 1)];
        Key &key = draft.m_keys[size_t(c - 1)];
        key.header = huntCategoryName(c);
        // Starts with every word unmarked, which is what a missing or unreadable key file leaves.
        key.marks = sized({}, draft.wordCount());
        if (file.present && !file.unreadable) {
            LineReader header(file.bytes);
            if (!header.atEnd())
                key.header = header.next();
            auto entries = std::make_unique<AnswerKeyEntries>();
            readAnswerKey(file.bytes, *entries);
            // Stops at the shorter of the two: entries beyond the last word are ignored, and words
            // without an entry stay unmarked.
            for (qsizetype k = 0; k < key.marks.size() && k < qsizetype(entries->size()); ++k)
                key.marks[k] = entries->at(size_t(k)) == u"1";
        }
        // The pair followText() aligns from: the marks and the very lines they were set on. They
        // must change together, or marks would be carried to the wrong words.
        key.markedLines = draft.m_lines;
        key.markedMarks = key.marks;
    }
    // Taken after the marks were fitted to the text, so a key file of another length does not
    // count as changed merely by being loaded.
    draft.m_savedKeys = draft.m_keys;

    for (const CardList list : { CardList::Questions, CardList::Sentences }) {
        const int l = listIndex(list);
        const FileState &file = draft.m_files[size_t(QuestionFile + l)];
        if (file.present && !file.unreadable) {
            LineReader header(file.bytes);
            if (!header.atEnd())
                draft.m_lists[size_t(l)].header = header.next();
            readCardItems(file.bytes, draft.m_lists[size_t(l)].items);
        }
    }
    draft.m_savedLists = draft.m_lists;

    for (int p = 0; p < 2; ++p)
        draft.m_pages[size_t(p)] = draft.m_files[size_t(DictionaryFile + p)].bytes;
    return draft;
}

bool LessonDraft::folderWritable() const
{
    // Asked before a save writes anything, so that a read-only folder is reported as such and not
    // as one file's failure.
    const QFileInfo info(m_folder);
    if (!info.isDir())
        return false;
#ifdef Q_OS_UNIX
    // As the process is now: AT_EACCESS asks with its effective rights, and
    // a read-only mount says so whatever the modes.
    const QByteArray name = QFile::encodeName(m_folder);
    struct statvfs fs
    {
    };
    // If statvfs itself fails, the decision is left to the access check below.
    if (::statvfs(name.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
        return false;
    // Creating a file in a directory needs both the right to write it and the right to search it.
    return ::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) == 0;
#else
    return info.isWritable();
#endif
}

void LessonDraft::setLines(const QStringList &lines)
{
    if (lines == m_lines)
        return;
    m_lines = lines;
    // Marks the text as given by the teacher, which lets it replace a file that could not be read.
    m_files[TextFile].set = true;
    // Must come after the new lines are stored, because the keys are aligned to m_lines.
    followText();
}

void LessonDraft::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    // The title is kept as typed, while the first line gets it trimmed. A space typed at its end
    // therefore changes m_title but not the lines, and setLines() returns early.
    m_title = title;
    QStringList lines = m_lines;
    const QString line = trimSpaces(title);
    // A blank title adds no line to an empty lesson, but where lines exist the first is emptied
    // rather than removed, so the words after it keep their labels.
    if (lines.isEmpty() && !line.isEmpty())
        lines << line;
    else if (!lines.isEmpty())
        lines[0] = line;
    setLines(lines);
}

void LessonDraft::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    const QList<QStringList> paragraphs = textParagraphs(teacherTextLines(text));
    // The title comes from the first line when there is one; the typed title serves only a draft
    // that has no lines yet.
    const QString title = m_lines.value(0, trimSpaces(m_title));
    // With neither title nor words there are no lines at all, rather than one empty line, so
    // clearing a new lesson brings it back to its unchanged state.
    setLines(paragraphs.isEmpty() && title.isEmpty() ? QStringList() : lessonTextLines(title, paragraphs));
}

// Each key is carried over from the text it was marked on, word by word.
void LessonDraft::followText()
{
    for (Key &key : m_keys) {
        // Aligned from the marked text every time, not from the last result: a word changed from
        // "cat" to "cut" loses its mark, and gets it back when it is "cat" again. For that reason
        // markedLines and markedMarks stay untouched here.
        const RealignedKey carried = realignedMarks(key.markedLines, m_lines, key.markedMarks);
        key.marks = sized(carried.marks, wordCount());
        key.dropped = carried.dropped;
    }
}

DraftList LessonDraft::list(CardList list) const
{
    return m_lists[size_t(listIndex(list))];
}

void LessonDraft::setList(CardList list, const DraftList &value)
{
    DraftList trimmed = value;
    // Only the items are trimmed; the heading is compared and kept as given.
    for (QString &item : trimmed.items)
        item = trimSpaces(item);
    const int l = listIndex(list);
    if (trimmed == m_lists[size_t(l)])
        return;
    m_lists[size_t(l)] = trimmed;
    m_files[size_t(QuestionFile + l)].set = true;
}

KeyMarks LessonDraft::keyMarks(int category) const
{
    return validCategory(category) ? m_keys[size_t(category - 1)].marks : KeyMarks();
}

void LessonDraft::setKeyMarks(int category, const KeyMarks &marks)
{
    if (!validCategory(category))
        return;
    Key &key = m_keys[size_t(category - 1)];
    // Fitted before the comparison, so a list that differs only by unmarked entries at its end
    // counts as equal.
    const KeyMarks fitted = sized(marks, wordCount());
    // Setting the same marks again leaves the alignment base and the dropped count alone, so marks
    // lost to an edit can still come back.
    if (fitted == key.marks)
        return;
    key.marks = fitted;
    // Marks set by hand start a new base: what earlier edits dropped is forgotten and the count
    // begins again at 0.
    key.markedLines = m_lines;
    key.markedMarks = fitted;
    key.dropped = 0;
    m_files[size_t(FirstKeyFile + category - 1)].set = true;
}

int LessonDraft::droppedMarks(int category) const
{
    return validCategory(category) ? m_keys[size_t(category - 1)].dropped : 0;
}

QByteArray LessonDraft::page(DraftPage page) const
{
    return m_pages[size_t(pageIndex(page))];
}

void LessonDraft::setPage(DraftPage page, const QByteArray &bytes)
{
    const int p = pageIndex(page);
    if (bytes == m_pages[size_t(p)])
        return;
    m_pages[size_t(p)] = bytes;
    m_files[size_t(DictionaryFile + p)].set = true;
}

// Gives the bytes file `index` should have and says whether they must be written. For an unchanged
// part these are the bytes as read, so nothing is encoded anew.
QByteArray LessonDraft::wantedBytes(int index, bool &changed) const
{
    const FileState &file = m_files[size_t(index)];
    changed = false;
    // What could not be read is not replaced unless the teacher gave it anew.
    if (file.unreadable && !file.set)
        return file.bytes;
    bool same = true;
    QByteArray bytes;
    if (index == TextFile) {
        same = m_lines == m_savedLines;
        if (!same)
            bytes = lineFileBytes(m_lines, file.format);
    } else if (index < QuestionFile) {
        const Key &key = m_keys[size_t(index - FirstKeyFile)];
        const Key &saved = m_savedKeys[size_t(index - FirstKeyFile)];
        // The lists differ in length as soon as the word count does. A text that grows from 10
        // words to 11 makes the key 12 entries instead of 11, and the key file is rewritten even
        // if no mark was lost.
        same = key.header == saved.header && key.marks == saved.marks;
        if (!same) {
            // Label 0 is not counted: 11 entries are 10 words.
            const int count = int(key.marks.size()) - 1;
            auto flags = std::make_unique<MarkFlags>();
            for (int k = 0; k <= count && k < int(flags->size()); ++k)
                (*flags)[size_t(k)] = key.marks.at(k);
            auto entries = std::make_unique<AnswerKeyEntries>();
            CollectMarks(*flags, count, *entries);
            bytes = answerKeyBytes(key.header, *entries, count, file.format);
        }
    } else if (index < DictionaryFile) {
        const DraftList &list = m_lists[size_t(index - QuestionFile)];
        same = list == m_savedLists[size_t(index - QuestionFile)];
        if (!same) {
            QStringList lines { list.header };
            for (const QString &item : list.items)
                lines << item;
            bytes = lineFileBytes(lines, file.format);
        }
    } else {
        bytes = m_pages[size_t(index - DictionaryFile)];
        // Pages are held as bytes, so the file's own bytes serve as the saved copy. An empty page
        // without a file counts as unchanged, and no file is made for it.
        same = bytes == file.bytes;
    }
    if (same)
        return file.bytes;
    // A changed value may still encode to the bytes already on disk, and then nothing is written.
    // A file that does not exist is written even when its bytes are empty.
    changed = bytes != file.bytes || !file.present;
    return bytes;
}

bool LessonDraft::writesFile(int index) const
{
    bool changed = false;
    wantedBytes(index, changed);
    return changed;
}

// Only the text and the two card lists are examined; for a key or a page the result is empty.
QList<DraftProblem> LessonDraft::problemsOf(int index) const
{
    QList<DraftProblem> problems;
    if (index == TextFile) {
        addBadCharacters(problems, DraftPart::Title, 1, m_title);
        // Runs along m_text as typed, since the offsets are to point into that text and not into
        // the split lines.
        qsizetype start = 0;
        const QStringList lines = teacherTextLines(m_text);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            addBadCharacters(problems, DraftPart::Text, int(i + 1), line, start);
            if (const int column = paragraphMarkColumn(line); column > 0)
                problems.append(
                    { DraftPart::Text, int(i + 1), column, start + offsetOfColumn(line, column), paragraphMarkWord() });
            // Past the line and the one line end after it.
            start += line.size();
            // In "ab\r\ncd" the first line ends at offset 2, where "\r\n" is found, so the second
            // starts at 4; with "\n" alone it starts at 3. Counting one unit for both would shift
            // every later offset.
            start += start + 1 < m_text.size() && m_text.at(start) == u'\r' && m_text.at(start + 1) == u'\n' ? 2 : 1;
        }
        // Row and column 0 make place() name the text as a whole, since no single character is at
        // fault.
        if (wordCount() > SharedState::MaxWords)
            problems.append({ DraftPart::Text, 0, 0, 0,
                u"из текста получилось бы %1 в tt.dll, а программа читает не больше %2; сократите текст на %3"_s
                    .arg(countOf(wordCount(), u"строка", u"строки", u"строк"))
                    .arg(SharedState::MaxWords)
                    .arg(countOf(wordCount() - SharedState::MaxWords, u"слово", u"слова", u"слов")) });
    } else if (index == QuestionFile || index == SentenceFile) {
        const DraftPart part = index == QuestionFile ? DraftPart::Questions : DraftPart::Sentences;
        const DraftList &list = m_lists[size_t(index - QuestionFile)];
        addBadCharacters(problems, part, 0, list.header);
        for (qsizetype n = 0; n < qsizetype(list.items.size()); ++n)
            addBadCharacters(problems, part, int(n + 1), list.items.at(size_t(n)));
    }
    return problems;
}

QList<DraftProblem> LessonDraft::problems() const
{
    // Covers parts that have not changed too, while save() looks only at the files it is about to
    // write.
    return problemsOf(TextFile) + problemsOf(QuestionFile) + problemsOf(SentenceFile);
}

QStringList LessonDraft::changedFiles() const
{
    QStringList names;
    for (int i = 0; i < FileCount; ++i) {
        if (writesFile(i))
            names << m_files[size_t(i)].name;
    }
    return names;
}

// Makes the working value of one file its saved one. The bytes must be those just stored under the
// file's path.
void LessonDraft::written(int index, const QByteArray &bytes)
{
    FileState &file = m_files[size_t(index)];
    const QString oldPath = file.path;
    m_readFailures.removeIf([&](const FileResult &failure) { return failure.path == oldPath; });
    file.present = true;
    file.unreadable = false;
    file.set = false;
    file.bytes = bytes;
    if (index == TextFile) {
        m_savedLines = m_lines;
    } else if (index < QuestionFile) {
        Key &key = m_keys[size_t(index - FirstKeyFile)];
        // The dropped count is settled by the write and the base moves to the present text. From
        // here on, undoing an earlier edit of the text no longer brings its marks back.
        key.dropped = 0;
        key.markedLines = m_lines;
        key.markedMarks = key.marks;
        m_savedKeys[size_t(index - FirstKeyFile)] = key;
    } else if (index < DictionaryFile) {
        m_savedLists[size_t(index - QuestionFile)] = m_lists[size_t(index - QuestionFile)];
    }
}

namespace {

// Needs at least one problem, as the first is quoted. With three problems the message names the
// first and adds that there are 2 more places.
DraftSaveResult refusedFor(const QList<DraftProblem> &problems)
{
    DraftSaveResult result;
    result.code = DraftSaveResult::Code::Refused;
    result.problems = problems;
    const DraftProblem &first = problems.first();
    result.reason = u"Урок не сохранён: %1 — %2"_s.arg(first.place(), first.reason);
    if (problems.size() > 1)
        result.reason += u" (и ещё %1)"_s.arg(countOf(problems.size() - 1, u"место", u"места", u"мест"));
    result.reason += u'.';
    return result;
}

} // namespace

DraftSaveResult LessonDraft::save()
{
    // All files are checked before the first is written, so a bad character in a late file cannot
    // leave the lesson half saved.
    QList<int> toWrite;
    QList<DraftProblem> problems;
    for (int i = 0; i < FileCount; ++i) {
        if (writesFile(i)) {
            toWrite << i;
            problems += problemsOf(i);
        }
    }
    DraftSaveResult result;
    // With nothing to write the result is returned as constructed, before the folder's rights are
    // even asked about.
    if (toWrite.isEmpty())
        return result;
    if (!problems.isEmpty())
        return refusedFor(problems);
    if (!folderWritable()) {
        result.code = DraftSaveResult::Code::ReadOnly;
        result.reason = u"Папку урока %1 нельзя изменить (она только для чтения): ничего не записано. Сохраните "
                        u"копию урока в другую папку."_s.arg(printable(QDir::toNativeSeparators(m_folder)));
        return result;
    }
    for (const int i : std::as_const(toWrite)) {
        bool changed = false;
        const QByteArray bytes = wantedBytes(i, changed);
        const FileState &file = m_files[size_t(i)];
        const FileResult write = writeFileAtomically(file.path, bytes);
        // Files written before the failure stay written and are already recorded as saved, so
        // another save goes on with those that remain.
        if (!write.ok()) {
            result.code = DraftSaveResult::Code::Failed;
            result.failedFile = file.name;
            result.reason = u"Файл %1 не записан: %2. "_s.arg(file.name, write.reason)
                + (result.written.isEmpty() ? u"Другие файлы не записывались."_s
                                            : u"Уже записаны: %1."_s.arg(joinedNames(result.written)));
            return result;
        }
        written(i, bytes);
        result.written << file.name;
    }
    return result;
}

// Gathers every file in memory first, then writes them, and switches the draft to the new folder
// only when all are written. Files that cannot be read are listed in notCopied and do not stop the
// copy.
DraftSaveResult LessonDraft::saveCopyTo(const QString &directory)
{
    DraftSaveResult result;
    const auto fail = [&result](const QString &why) {
        result.code = DraftSaveResult::Code::Failed;
        result.reason = u"Копия урока не сохранена: "_s + why + u'.';
        return result;
    };
    const QString target = QDir::cleanPath(QDir(directory).absolutePath());
    const QString targetName = printable(QDir::toNativeSeparators(target));
    const QFileInfo info(target);
    // Canonical paths see through links to the lesson's own folder. The test for existence comes
    // first because a path that does not exist has an empty canonical form, and two empty ones
    // would be equal.
    if (info.exists() && info.canonicalFilePath() == QFileInfo(m_folder).canonicalFilePath())
        return fail(u"папка %1 — это папка самого урока"_s.arg(targetName));

    // What goes into the copy: every file of the draft with content, then
    // the lesson's other files as they are.
    QList<CopiedFile> files;
    QList<DraftProblem> problems;
    for (int i = 0; i < FileCount; ++i) {
        const FileState &file = m_files[size_t(i)];
        bool changed = false;
        const QByteArray bytes = wantedBytes(i, changed);
        // An unchanged file is copied as it was read, so its contents are not held against it.
        if (changed)
            problems += problemsOf(i);
        if (file.unreadable && !file.set) {
            const auto failure = std::find_if(m_readFailures.cbegin(), m_readFailures.cend(),
                [&](const FileResult &read) { return read.path == file.path; });
            result.notCopied << (failure != m_readFailures.cend()
                    ? *failure
                    : FileResult::failure(FileResult::Code::Unreadable, u"файл не прочитан"_s, file.path));
            continue;
        }
        if (changed || file.present)
            files.append({ file.name, bytes, i });
    }
    if (!problems.isEmpty())
        return refusedFor(problems);
    for (const QString &name : lessonFileNames()) {
        // Names the draft holds were dealt with above, including those it could not read, which
        // must not be reported twice.
        if (std::any_of(m_files.cbegin(), m_files.cend(), [&](const FileState &file) { return file.name == name; }))
            continue;
        const QString path = lessonFilePath(m_folder, name);
        QByteArray bytes;
        const FileResult read = readWholeFile(path, bytes, name.endsWith(u".htm") ? MaxPageBytes : MaxLineFileBytes);
        if (read.code == FileResult::Code::Missing)
            continue;
        if (!read.ok()) {
            result.notCopied << read;
            continue;
        }
        files.append({ name, bytes, -1 });
    }
    // And everything else the folder holds, in its folders: the pictures,
    // sheets and pages the lesson's pages show. Only plain files are copied,
    // no link is followed, and a folder of a stranger's size is not copied
    // whole.
    constexpr qsizetype MaxOtherFiles = 2000;
    constexpr qsizetype MaxOtherBytes = qsizetype(256) * 1024 * 1024;
    qsizetype otherBytes = 0;
    qsizetype others = 0;
    const QDir folder(m_folder);
    QDirIterator it(m_folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString name = folder.relativeFilePath(entry.filePath());
        // Folders are made later from the paths of the files in them, so an empty folder does not
        // appear in the copy.
        if (entry.isSymLink() || entry.isDir())
            continue;
        // Compared only at the top level: a file in a subfolder may bear the name of a lesson file
        // and is still copied.
        const bool lessonFile = !name.contains(u'/')
            && std::any_of(files.cbegin(), files.cend(), [&](const CopiedFile &copy) { return copy.name == name; });
        if (lessonFile || (!name.contains(u'/') && lessonFileNames().contains(name)))
            continue;
        const auto skip = [&](const QString &why) {
            result.notCopied << FileResult::failure(FileResult::Code::Unreadable, why, entry.filePath());
        };
        if (!entry.isFile()) {
            skip(u"не обычный файл"_s);
            continue;
        }
        // Both limits skip single files and the walk goes on. With 250 MB taken, a file of 10 MB
        // is left out while a later one of 5 MB still fits; from file 2001 on all are skipped.
        if (++others > MaxOtherFiles || otherBytes + entry.size() > MaxOtherBytes) {
            skip(u"в папке урока больше %1 файлов или %2 МБ; копируется только урок"_s.arg(MaxOtherFiles)
                     .arg(MaxOtherBytes / (1024 * 1024)));
            continue;
        }
        QByteArray bytes;
        // The limit is what remains of the total, so it holds even if the file has grown since its
        // size was taken.
        const FileResult read = readWholeFile(entry.filePath(), bytes, MaxOtherBytes - otherBytes);
        if (!read.ok()) {
            result.notCopied << read;
            continue;
        }
        otherBytes += bytes.size();
        files.append({ name, bytes, -1 });
    }

    bool made = false;
    // A link whose target is gone does not "exist", yet the name is taken; the second test sends
    // it to the refusal below instead of to mkdir.
    if (info.exists() || info.isSymLink()) {
        if (!info.isDir())
            return fail(u"%1 — не папка"_s.arg(targetName));
        if (holdsAnyLessonFile(target))
            return fail(u"в папке %1 уже есть файлы урока; копия ничего не перезаписывает, выберите пустую папку"_s.arg(
                targetName));
    } else {
        // Makes one level only: the parent folder must already be there.
        if (!QDir().mkdir(target))
            return fail(u"папка %1 не создаётся"_s.arg(targetName));
        // Remembered so that a failed copy removes the target only if it was made here.
        made = true;
    }

    QStringList writtenPaths;
    QStringList madeFolders; // inside the copy, outermost first
    for (const CopiedFile &file : std::as_const(files)) {
        const QString path = QDir(target).filePath(file.name);
        // A page's pictures may stand in folders of their own.
        for (qsizetype slash = file.name.indexOf(u'/'); slash > 0; slash = file.name.indexOf(u'/', slash + 1)) {
            // For "img/a/b.png" this gives "img" and then "img/a", each parent before its child.
            const QString sub = QDir(target).filePath(file.name.first(slash));
            // Only folders made by this copy are noted, so the clean-up leaves those that were
            // already there.
            if (!QFileInfo::exists(sub) && QDir().mkdir(sub))
                madeFolders << sub;
        }
        const FileResult write = writeFileAtomically(path, file.bytes);
        if (!write.ok()) {
            for (const QString &done : std::as_const(writtenPaths))
                QFile::remove(done);
            // Innermost first, and after the files, because rmdir removes only empty folders.
            for (auto sub = madeFolders.crbegin(); sub != madeFolders.crend(); ++sub)
                QDir().rmdir(*sub);
            if (made)
                QDir().rmdir(target);
            result.failedFile = file.name;
            return fail(
                u"файл %1 не записан: %2; записанное в папку %3 удалено"_s.arg(file.name, write.reason, targetName));
        }
        writtenPaths << path;
        result.written << file.name;
    }

    // The draft is the copy's from now on.
    m_folder = target;
    // The failures belong to paths in the old folder, which the draft no longer uses.
    m_readFailures.clear();
    for (int i = 0; i < FileCount; ++i) {
        FileState &file = m_files[size_t(i)];
        file.path = QDir(target).filePath(file.name);
        const auto copied
            = std::find_if(files.cbegin(), files.cend(), [i](const CopiedFile &copy) { return copy.index == i; });
        if (copied != files.cend()) {
            // The path was switched just above, so the draft's state and the file in the new
            // folder agree from here on.
            written(i, copied->bytes);
        } else {
            // Not in the copy: a part set later makes it a new file there.
            FileState fresh;
            // Only name and path are carried over; the old bytes and flags describe a file the new
            // folder does not have.
            fresh.name = file.name;
            fresh.path = file.path;
            file = fresh;
        }
    }
    return result;
}

} // namespace urok
