/*
 * Splits the bytes of a lesson text into trimmed lines held in the shared state; the file loader
 * reads the file whole and passes its bytes to the same parser.
 */
#include "reading/LessonText.h"

#include "io/LineFile.h"

namespace urok {

FileResult readLessonText(QByteArrayView bytes, SharedState &state)
{
    LineReader reader(bytes);
    int n = 0;
    while (!reader.atEnd()) {
        ++n;
        const QString line = trimSpaces(reader.next());
        // Tested before the store: exactly MaxWords lines pass, and one more fails with the
        // earlier lines already written to Words.
        if (n - 1 >= SharedState::MaxWords)
            return FileResult::failure(
                FileResult::Code::Invalid, QStringLiteral("в файле больше %1 строк").arg(SharedState::MaxWords));
        state.Words[n - 1] = line;
    }
    state.WordCount = qint16(n);
    return FileResult::success();
}

FileResult loadLessonTextFile(const QString &lessonDir, SharedState &state)
{
    QByteArray bytes;
    const QString path = lessonFilePath(lessonDir, QString::fromLatin1(LessonTextFileName));
    const FileResult read = readWholeFile(path, bytes);
    if (!read.ok())
        return read;
    FileResult result = readLessonText(bytes, state);
    result.path = path;
    return result;
}

} // namespace urok
