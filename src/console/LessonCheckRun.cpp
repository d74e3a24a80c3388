#include "console/LessonCheckRun.h"

#include "console/ConsoleText.h"
#include "io/TextCodec.h"

#include <QDir>
#include <QStringDecoder>

namespace urok {

using namespace Qt::Literals::StringLiterals;

namespace {

bool isAscii(QByteArrayView bytes, qsizetype *firstOther = nullptr)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (uchar(bytes[i]) >= 0x80) {
            if (firstOther)
                *firstOther = i;
            return false;
        }
    }
    return true;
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

std::optional<QByteArray> LessonCheckRun::readRequired(const QString &name, const QString &role, qint64 maxBytes)
{
    QByteArray bytes;
    const FileResult result = m_files.read(pathOf(name), bytes, maxBytes);
    if (result.code == FileResult::Code::Missing) {
        error(name, 0, u"нет файла (%1)"_s.arg(role));
        return std::nullopt;
    }
    if (!result.ok()) {
        error(name, 0, u"файл не читается: %1"_s.arg(result.reason));
        return std::nullopt;
    }
    return bytes;
}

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

// UTF-8 passes that byte by byte, yet its Russian letters show as "Р°Р±" in
// the program.
void LessonCheckRun::checkCp1251(const QString &file, QByteArrayView bytes)
{
    if (!isValidCp1251(bytes)) {
        int first = 0;
        uchar firstByte = 0;
        qsizetype count = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (!isValidCp1251(bytes.sliced(i, 1)) && count++ == 0) {
                first = lineAtByte(bytes, i);
                firstByte = uchar(bytes[i]);
            }
        }
        error(file, first,
            u"байт 0x%1 не входит в кодировку Windows-1251"_s.arg(
                QString::number(firstByte, 16).toUpper().rightJustified(2, u'0'))
                + andMore(count, u"таких байтов"));
        return;
    }
    qsizetype firstOther = 0;
    if (isAscii(bytes, &firstOther))
        return;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        error(file, lineAtByte(bytes, firstOther),
            u"файл, похоже, сохранён в UTF-8, а не в Windows-1251: русские буквы будут искажены"_s);
}

} // namespace urok
