#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace urok {

// The two pages the lesson editor writes, slovar1.htm and translate.htm, as
// values, and the way back from a page's bytes.
//
//   PageBytes out = dictionaryPageBytes(page);   // refusals, or the bytes
//   DictionaryReading in = readDictionaryPage(bytes);
//   if (in.origin == PageOrigin::Foreign) ...    // ask before replacing it
//
// The pages are written as the sample lesson's are: Windows-1251 with CR LF,
// the charset declared, the page's title, a heading and the table or the
// paragraphs. A page is the editor's own when writing what was read of it
// gives its bytes again, so replacing it loses nothing; the sample's
// translation is such a page. Every other page (a word processor's, one
// written or edited by hand, the sample's dictionary with its transcriptions
// and three tables) is foreign and must not be replaced without asking.

// One row of the dictionary.
struct DictionaryRow
{
    QString english;
    QString russian;
    QString note; // may be empty

    bool operator==(const DictionaryRow &other) const
    {
        return english == other.english && russian == other.russian && note == other.note;
    }
};

// io/LessonFileNames.h names the two files DictionaryPage and TranslationPage
// as well, and a header included before this one hides these types: every use
// below says "struct", so that the order of includes does not matter.

// slovar1.htm: the lesson's title (tt.dll's first line) in the heading, and
// the rows.
struct DictionaryPage
{
    QString title;
    QList<DictionaryRow> rows;
};

// translate.htm: the Russian title in the heading, and one Russian paragraph
// for each paragraph of the text, in its order (an empty one stays in its
// place). The English beside it is the lesson text's own.
struct TranslationPage
{
    QString title;
    QStringList paragraphs;
};

// Where a character that cannot be written stands.
enum class PageField { Title, English, Russian, Note, Paragraph };

struct PageRefusal
{
    int row = 0; // a row or paragraph, from 1; 0 for the title
    PageField field = PageField::Title;
    int position = 0; // the character in its field, from 1
    QString reason; // Russian, the place named first
};

// A page's bytes, or every character that keeps it from being written.
struct PageBytes
{
    QByteArray bytes; // empty when refused
    QList<PageRefusal> refusals;

    bool ok() const { return refusals.isEmpty(); }
};

// Each text is checked character by character: control characters (line
// breaks among them: a cell or a paragraph is one line) are refused. Nothing
// else is changed: "&", "<" and ">" are escaped, a no-break space is written
// as "&nbsp;", what Windows-1251 lacks (a transcription's "ˈ", "é") as a
// numeric reference such as "&#712;", as the sample's dictionary writes it;
// spaces stay as typed.
PageBytes dictionaryPageBytes(const struct DictionaryPage &page);
PageBytes translationPageBytes(const struct TranslationPage &page);

// The refusals alone, for marking them while the teacher types.
QList<PageRefusal> dictionaryRefusals(const struct DictionaryPage &page);
QList<PageRefusal> translationRefusals(const struct TranslationPage &page);

enum class PageOrigin {
    Editor, // the editor's own (or no bytes at all): its rows are the page
    Unfilled, // a new lesson's page left as made: nothing in it is the teacher's
    Foreign, // anything else: replace it only when the teacher says so
};

// What a page is, and what could be taken from it. For a foreign page the
// rows are what its tables (or paragraphs) hold, spaces collapsed, as a
// start for the editor's table should the teacher replace it.
struct DictionaryReading
{
    PageOrigin origin = PageOrigin::Editor;
    struct DictionaryPage page;
    QString reason; // Russian, why a page is foreign; empty otherwise
};

struct TranslationReading
{
    PageOrigin origin = PageOrigin::Editor;
    struct TranslationPage page;
    QString reason;
};

// The page's bytes as they are in the lesson folder (read with
// readWholeFile and MaxPageBytes); decoded as pages are.
DictionaryReading readDictionaryPage(QByteArrayView bytes);
TranslationReading readTranslationPage(QByteArrayView bytes);

} // namespace urok
