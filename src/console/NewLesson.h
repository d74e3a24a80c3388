#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

namespace urok {

// Every line a template of a new lesson asks its author to replace starts
// with this, in the lists and in the pages; the lesson check looks for it.
inline QString unfilledTemplateMarker()
{
    return QStringLiteral("Заполните:");
}

// One file of a new lesson, as it is to be written.
struct NewLessonFile
{
    QString name;
    QByteArray bytes;
};

// A new lesson made in memory from a teacher's text, or why it cannot be.
struct NewLessonPlan
{
    QString refusal; // empty when the lesson can be made
    QList<NewLessonFile> files; // in the order they are written
    QString title;
    int lines = 0; // of tt.dll, which is WordCount
    int words = 0;
    int paragraphs = 0;

    bool ok() const { return refusal.isEmpty(); }
};

// A teacher's text as the new lesson reads it: by the rule every line file
// is read by (textEncodingOf), the BOM dropped.
QString decodeTeacherText(QByteArrayView bytes);

// Builds every file of a new lesson from the text's bytes: tt.dll, the five
// keys, the two lists, the dictionary and translation templates and the
// grammar pages given (copied as they are).
NewLessonPlan planNewLesson(QByteArrayView text, const QList<NewLessonFile> &grammarPages);

// The same from a document's paragraphs (readDocumentText): each one with
// words is a paragraph of the lesson, the first its title; a refusal names
// the paragraph by its number among those and its first words.
NewLessonPlan planNewLessonFromDocument(const QStringList &paragraphs, const QList<NewLessonFile> &grammarPages);

// What --new-lesson did.
struct NewLessonOutcome
{
    enum class Code { Created, Refused, WriteFailed };

    Code code = Code::Refused;
    QString message; // Russian; for Created, the summary
    QString directory; // absolute
    NewLessonPlan plan;
};

// Makes the lesson in `directory` from the text file, a plain text or an
// .odt or .docx document, with the grammar pages of the lesson in
// `sampleDir`. Refuses, writing nothing, a directory whose parent is missing
// or that already holds any lesson file, a document of another kind (.doc,
// .rtf, .pdf: saying how to save it as one it reads) or one that cannot be
// read, and every text the plan refuses. A failed write removes whatever
// this run wrote, the directory too when this run made it.
NewLessonOutcome createNewLesson(const QString &directory, const QString &textFile, const QString &sampleDir);

// The next steps printed after a lesson was made.
QString newLessonNextSteps(const NewLessonOutcome &outcome);

// `urok --new-lesson DIR TEXTFILE`: the summary and the next steps on `out`.
// Returns 0 when made, 2 when refused and 1 when a write failed, with the
// reason on `errors`.
int runNewLesson(
    const QString &directory, const QString &textFile, const QString &sampleDir, QTextStream &out, QTextStream &errors);

} // namespace urok
