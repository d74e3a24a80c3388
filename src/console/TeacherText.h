#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace urok {

// How a text as a teacher writes it (paragraphs parted by empty lines)
// becomes the lines of tt.dll: --new-lesson and the lesson editor read it
// alike, so that a text gives the same lesson whichever made it.

// LF, CR LF and CR each end a line.
QStringList teacherTextLines(const QString &text);

// The words of a line: what spaces and tabs part.
QStringList lineWords(const QString &line);

// The paragraphs of `lines`: runs of lines that hold words, each as its
// words in order.
QList<QStringList> textParagraphs(const QStringList &lines);

// tt.dll's lines: the title, then for each paragraph "#" and its words, one
// a line.
QStringList lessonTextLines(const QString &title, const QList<QStringList> &paragraphs);

// The other way: the paragraphs of tt.dll's `lines` after the title, each
// its words parted by spaces, as a teacher would type them.
QStringList lessonTextParagraphs(const QStringList &lines);

// A character that a lesson file cannot hold: where it is in its line, its
// column from 1 (a pair of surrogates is one) and its offset in UTF-16
// units from 0, and what is wrong with it.
struct BadCharacter
{
    int column = 0;
    qsizetype offset = 0;
    QString what;
};

// Every character of `line` that a lesson file cannot hold: a control
// character (a tab aside) or one that Windows-1251 lacks.
QList<BadCharacter> badCharacters(QStringView line);

// The column (from 1) of a word "#" in `line`, 0 when there is none. tt.dll
// has one word a line, and a line "#" is a paragraph break, never a word.
int paragraphMarkColumn(QStringView line);

// Why such a word cannot be in the text, and what to write instead.
QString paragraphMarkWord();

} // namespace urok
