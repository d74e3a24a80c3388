#include "exercises/AnswerKey.h"

#include "io/LessonFileNames.h"
#include "io/LineFile.h"

#include <QtGlobal>

#include <utility>

namespace urok {

namespace {
// Labels exist from 0 to the word count; the bound keeps both arrays safe
// whatever count a caller passes.
int lastLabel(int wordCount)
{
    return qBound(-1, wordCount, int(qMin(SharedState::MarkedSize, SharedState::AnswerKeySize)) - 1);
}
} // namespace

QString answerKeyPath(const QString &lessonDir, int category)
{
    return lessonFilePath(lessonDir, answerKeyFileName(category));
}

bool readAnswerKey(QByteArrayView bytes, AnswerKeyEntries &answerKey)
{
    LineReader reader(bytes);
    if (reader.atEnd())
        return false;
    reader.nextRaw();
    for (qsizetype k = 0; !reader.atEnd(); ++k) {
        const QString entry = trimSpaces(reader.next());
        if (k >= qsizetype(answerKey.size()))
            break;
        if (!entry.isEmpty())
            answerKey[size_t(k)] = entry;
    }
    return true;
}

FileResult LoadAnswerKey(AnswerKeyEntries &answerKey, const QString &lessonDir, int category)
{
    const QString path = answerKeyPath(lessonDir, category);
    QByteArray bytes;
    const FileResult read = readWholeFile(path, bytes);
    if (read.ok() && !readAnswerKey(bytes, answerKey))
        return FileResult::failure(FileResult::Code::Invalid, QStringLiteral("файл пуст"), path);
    return read;
}

void CollectMarks(const MarkFlags &marked, int wordCount, AnswerKeyEntries &answerKey)
{
    const int last = lastLabel(wordCount);
    for (int i = 0; i <= last; ++i)
        answerKey[size_t(i)] = marked[size_t(i)] ? QStringLiteral("1") : QStringLiteral("0");
}

QByteArray answerKeyBytes(
    const QString &header, const AnswerKeyEntries &answerKey, int wordCount, const LineFileFormat &format)
{
    const int last = lastLabel(wordCount);
    QStringList lines;
    lines.reserve(last + 2);
    lines << header;
    for (int i = 0; i <= last; ++i)
        lines << answerKey[size_t(i)];
    return lineFileBytes(lines, format);
}

FileResult SaveAnswerKey(const QString &lessonDir, const QString &category, const QString &header,
    const MarkFlags &marked, int wordCount, AnswerKeyEntries &answerKey)
{
    // The category becomes part of a file name, so only the five digits pass.
    const bool known = category.size() == 1 && category.at(0) >= u'1' && category.at(0) <= u'5';
    if (!known)
        return FileResult::failure(FileResult::Code::Invalid, QStringLiteral("неизвестная категория"),
            lessonFilePath(lessonDir, QStringLiteral("flag?.dll")));
    // The marks reach the in-memory key only with the file: a failed save
    // leaves the key that the hunt evaluates against as it was.
    AnswerKeyEntries collected = answerKey;
    CollectMarks(marked, wordCount, collected);
    const QString path = answerKeyPath(lessonDir, category.at(0).digitValue());
    // A key a teacher has edited keeps the encoding and line ends their
    // editor gave it; one that cannot be read is written as a new one.
    LineFileFormat format;
    QByteArray existing;
    if (readWholeFile(path, existing).ok())
        format = lineFileFormatOf(existing);
    const FileResult result = writeFileAtomically(path, answerKeyBytes(header, collected, wordCount, format));
    if (result.ok())
        answerKey = std::move(collected);
    return result;
}

} // namespace urok
