/*
 * Collects the findings of one lesson check and holds the tests its files have in common. A read
 * goes through the reader handed in with LessonFiles, and its verdict as a picture is stored by
 * resolved path, for pictureRead to answer from later. readRequired joins pathOf, read and
 * requireRead, so a failed read is already a finding when the caller gets nullopt. checkLineFile
 * tests the encoding on the raw bytes and the line ends on the decoded text; checkCp1251 is a
 * separate test for bytes read as Windows-1251.
 */
#include "console/LessonCheckRun.h"

#include "console/ConsoleText.h"
#include "io/LineFile.h"
#include "io/TextCodec.h"
#include "io/TextEncoding.h"
#include "pages/PageBounds.h"
#include "pages/PageLinks.h"

#include <QDir>
#include <QStringDecoder>

namespace urok {

using namespace Qt::Literals::StringLiterals;

namespace {

// firstOther is written only when the answer is false; for ASCII bytes it keeps the caller's
// value.
bool isAscii(QByteArrayView bytes, qsizetype *firstOther = nullptr)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a byte such as 0xE0 is negative and would pass for ASCII without
        // the cast.
        if (uchar(bytes[i]) >= 0x80) {
            if (firstOther)
                *firstOther = i;
            return false;
        }
    }
    return true;
}

QString hexByte(uchar byte)
{
    return QString::number(byte, 16).toUpper().rightJustified(2, u'0');
}

// What no editor puts in a text on purpose: C0 and C1 controls and DEL, but
// tabs and line ends (a lone CR is a line-end fault of its own).
bool isControl(char16_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return false;
    // The upper range stops before 0xA0, the no-break space, which is ordinary text.
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

} // namespace

QString andMore(qsizetype count, QStringView what)
{
    return count > 1 ? u" (всего %1: %2)"_s.arg(what).arg(count) : QString();
}

int lineAt(QStringView text, qsizetype at)
{
    return int(text.first(at).count(u'\n')) + 1;
}

int lineAtByte(QByteArrayView bytes, qsizetype at)
{
    return int(bytes.first(at).count('\n')) + 1;
}

QString LessonCheckRun::nameOf(const QString &path) const
{
    return QDir(m_dir).relativeFilePath(path);
}

QString LessonCheckRun::pathOf(const QString &name) const
{
    return lessonFilePath(m_dir, name);
}

void LessonCheckRun::add(LessonFinding::Severity severity, const QString &file, int line, const QString &message)
{
    // File name and message both pass through printable() here, so callers hand them in raw.
    m_findings.append({ printable(file), line, severity, printable(message) });
}

void LessonCheckRun::error(const QString &file, int line, const QString &message)
{
    add(LessonFinding::Severity::Error, file, line, message);
}

void LessonCheckRun::warning(const QString &file, int line, const QString &message)
{
    add(LessonFinding::Severity::Warning, file, line, message);
}

void LessonCheckRun::info(const QString &file, int line, const QString &message)
{
    add(LessonFinding::Severity::Info, file, line, message);
}

// A page may name a line file, urok.ini or another page as its picture,
// under any spelling that reaches it.
FileResult LessonCheckRun::read(const QString &path, QByteArray &bytes, qint64 maxBytes)
{
    const FileResult result = m_files.read(path, bytes, maxBytes);
    // The verdict is made now, while the bytes are at hand. A failed read is stored as nullopt,
    // which keeps it distinct from a file that has no entry.
    m_pictures.insert(resolvedFilePath(path), result.ok() ? std::optional(pagePicture(bytes)) : std::nullopt);
    return result;
}

const std::optional<PagePicture> *LessonCheckRun::pictureRead(const QString &path) const
{
    const auto known = m_pictures.constFind(resolvedFilePath(path));
    // The pointer leads into the hash itself, and an insert by read() may move the entries.
    return known == m_pictures.cend() ? nullptr : &*known;
}

std::optional<QByteArray> LessonCheckRun::readRequired(const QString &name, const QString &role, qint64 maxBytes)
{
    QByteArray bytes;
    // A file that reads well but is empty comes back as an empty array, not as nullopt, so callers
    // must handle it themselves.
    if (!requireRead(name, role, read(pathOf(name), bytes, maxBytes)))
        return std::nullopt;
    return bytes;
}

bool LessonCheckRun::requireRead(const QString &name, const QString &role, const FileResult &result)
{
    if (result.code == FileResult::Code::Missing)
        error(name, 0, u"нет файла (%1)"_s.arg(role));
    else if (!result.ok())
        error(name, 0, u"файл не читается: %1"_s.arg(result.reason));
    return result.ok();
}

QList<LessonFinding> LessonCheckRun::takeFindingsFrom(qsizetype index)
{
    // The caller notes the number of findings before the early part runs and passes it as index:
    // with 3 before and 5 after, the last 2 are returned and 3 stay.
    QList<LessonFinding> taken = m_findings.mid(index);
    m_findings.resize(index);
    return taken;
}

void LessonCheckRun::addFindings(const QList<LessonFinding> &findings, const QString &file)
{
    for (LessonFinding finding : findings) {
        // Only the file name is replaced. The message went through printable() when add() stored
        // it, so the finding is appended directly.
        finding.file = printable(file);
        m_findings.append(finding);
    }
}

int lineCount(QByteArrayView bytes)
{
    int n = 0;
    for (LineReader reader(bytes); !reader.atEnd(); reader.nextRaw())
        ++n;
    return n;
}

void LessonCheckRun::checkLineFile(const QString &file, QByteArrayView bytes)
{
    checkLineFileEncoding(file, bytes);
    checkLineEnds(file, decodeTextFile(bytes));
}

// Gives at most one error for each kind of fault, placed at its first occurrence, with the total
// in the message.
void LessonCheckRun::checkLineEnds(const QString &file, QStringView text)
{
    int firstLf = 0, firstCr = 0;
    qsizetype lfs = 0, crs = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            if (lfs++ == 0)
                firstLf = lineAt(text, i);
        } else if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) {
            if (crs++ == 0)
                firstCr = lineAt(text, i);
        }
    }
    if (lfs > 0)
        error(file, firstLf, u"строка кончается одиночным LF, а нужно CR LF"_s + andMore(lfs, u"таких строк"));
    if (crs > 0)
        error(file, firstCr,
            u"одиночный CR вместо CR LF: программа не считает его концом строки и оставляет в тексте"_s
                + andMore(crs, u"одиночных CR"));
}

namespace {

// A file saved in UTF-8 with a stray byte or two is read as Windows-1251
// whole; real Windows-1251 text has next to no UTF-8 sequences. Returns
// whether the file looks so.
bool warnOfMisreadUtf8(LessonCheckRun &run, const QString &file, QByteArrayView bytes)
{
    // Each valid multi-byte sequence is stepped over whole; a byte that starts none counts as
    // stray and the scan resumes at the very next byte. D0 98 E9 41 gives one sequence and one
    // stray byte.
    qsizetype sequences = 0, stray = 0, firstStray = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        if (uchar(bytes[i]) < 0x80) {
            ++i;
        } else if (const qsizetype length = utf8SequenceLength(bytes, i); length > 0) {
            ++sequences;
            i += length;
        } else {
            if (stray++ == 0)
                firstStray = i;
            ++i;
        }
    }
    if (stray == 0)
        return false;
    const QString strayByte = hexByte(uchar(bytes[firstStray]));
    // The mark is itself a valid sequence, so this case is settled before the counts are compared.
    if (bytes.startsWith(Utf8Bom)) {
        run.warning(file, 1,
            u"файл начинается с метки UTF-8 (BOM), но дальше он не в UTF-8 (байт 0x%1 в строке %2): прочитан как "
            u"Windows-1251, и метка стала лишними символами «п»ї» в начале первой строки; сохраните файл без "
            u"метки или целиком в UTF-8"_s.arg(strayByte)
                .arg(lineAtByte(bytes, firstStray)));
        return false;
    }
    // Stray bytes must not outnumber the sequences: 3 sequences with 1 stray byte warn, 1 sequence
    // with 2 stray bytes does not.
    if (sequences == 0 || sequences < stray)
        return false;
    run.warning(file, lineAtByte(bytes, firstStray),
        u"файл почти весь в UTF-8, но байт 0x%1 в нём не UTF-8: весь файл прочитан как Windows-1251, и русские "
        u"буквы в нём будут искажены; сохраните его целиком в одной кодировке"_s.arg(strayByte)
            + andMore(stray, u"таких байтов"));
    return true;
}

// What is no text: the line shows the rest of its text, with an empty box
// in place of each of these.
void warnOfControlCharacters(
    LessonCheckRun &run, const QString &file, QStringView text, const TextEncoding &encoding, bool misreadUtf8)
{
    // The two kinds are counted apart because each has its own message; for controls the first
    // one's code is kept as well, to be named in it.
    qsizetype controls = 0, undefined = 0;
    int firstControl = 0, firstUndefined = 0;
    char16_t control = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isControl(c))
            continue;
        // Windows-1251 leaves 0x98 undefined; the program reads it as U+0098.
        // In misread UTF-8 it is half of a letter ("И" is D0 98), told of already.
        if (!encoding.isUtf8() && c == 0x98) {
            // With misreadUtf8 set the count is never touched, yet the character still ends in
            // this branch and is not taken for a control.
            if (!misreadUtf8 && undefined++ == 0)
                firstUndefined = lineAt(text, i);
        } else if (controls++ == 0) {
            firstControl = lineAt(text, i);
            control = c;
        }
    }
    if (undefined > 0)
        run.warning(file, firstUndefined,
            u"байт 0x98 не входит в кодировку Windows-1251: это не буква и не знак, на его месте программа покажет "
            u"пустой квадратик или ничего"_s
                + andMore(undefined, u"таких байтов"));
    if (controls > 0)
        run.warning(file, firstControl,
            u"управляющий символ U+%1 — это не текст: на его месте программа покажет пустой квадратик или ничего"_s.arg(
                QString::number(uint(control), 16).toUpper().rightJustified(4, u'0'))
                + andMore(controls, u"управляющих символов"));
}

} // namespace

void LessonCheckRun::checkLineFileEncoding(const QString &file, QByteArrayView bytes)
{
    // Notepad's "Unicode": read byte by byte, every other one a NUL; what
    // follows from that would only bury this.
    if (const Utf16Text utf16 = utf16Of(bytes); utf16.isUtf16()) {
        error(file, 0,
            u"файл, похоже, сохранён в кодировке %1%2 (в Блокноте — «Юникод»), а программа читает только Windows-1251 "
            u"и UTF-8: вместо текста она покажет пустые квадратики; сохраните файл заново в UTF-8 или Windows-1251"_s
                .arg(utf16.name(), utf16.bom ? u" (с меткой BOM)"_s : QString()));
        return;
    }
    const TextEncoding encoding = textEncodingOf(bytes);
    // ASCII is told apart first, because such bytes mean the same in both encodings and naming one
    // would say nothing about the text.
    if (encoding.ascii)
        info(file, 0,
            encoding.bom ? u"прочитан в кодировке UTF-8 (с меткой BOM); в файле только символы ASCII"_s
                         : u"в файле только символы ASCII: он читается одинаково в Windows-1251 и в UTF-8"_s);
    else
        info(file, 0,
            u"прочитан в кодировке %1%2"_s.arg(encoding.name(), encoding.bom ? u" (с меткой BOM)"_s : QString()));
    // This must run before the control character test, which needs the result to keep quiet about
    // 0x98. UTF-8 and ASCII files skip it.
    const bool misreadUtf8 = !encoding.isUtf8() && !encoding.ascii && warnOfMisreadUtf8(*this, file, bytes);
    warnOfControlCharacters(*this, file, decodeText(withoutBom(bytes, encoding), encoding), encoding, misreadUtf8);
}

// UTF-8 passes that byte by byte, yet its Russian letters show as "Р°Р±" in
// a page read as Windows-1251.
void LessonCheckRun::checkCp1251(const QString &file, QByteArrayView bytes)
{
    if (!isValidCp1251(bytes)) {
        int first = 0;
        uchar firstByte = 0;
        qsizetype count = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // The encoding has one byte per character, so testing slices of length 1 finds the
            // culprits. The order of the two conditions lets count grow for invalid bytes only.
            if (!isValidCp1251(bytes.sliced(i, 1)) && count++ == 0) {
                first = lineAtByte(bytes, i);
                firstByte = uchar(bytes[i]);
            }
        }
        error(file, first,
            u"байт 0x%1 не входит в кодировку Windows-1251"_s.arg(hexByte(firstByte))
                + andMore(count, u"таких байтов"));
        return;
    }
    qsizetype firstOther = 0;
    // Pure ASCII is also valid UTF-8 and would be reported below if it were not let go here.
    if (isAscii(bytes, &firstOther))
        return;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoded text is not used; decoding serves to set the error state asked for next.
    const QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        error(file, lineAtByte(bytes, firstOther),
            u"файл, похоже, сохранён в UTF-8, а не в Windows-1251: русские буквы будут искажены"_s);
}

} // namespace urok
