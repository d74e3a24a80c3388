#pragma once

#include "io/FileAccess.h"
#include "io/LineFile.h"
#include "state/SharedState.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace urok {

using AnswerKeyEntries = std::array<QString, SharedState::AnswerKeySize>;
using MarkFlags = std::array<bool, SharedState::MarkedSize>;

// "flag<category>.dll" in the lesson directory.
QString answerKeyPath(const QString &lessonDir, int category);

// Reads the entries of a key file's bytes into `answerKey`: line 1 is the
// header and skipped; line k + 2 is entry k. Blank lines still count as a
// position but store nothing, and entries not in the file keep their values.
// Returns false when the bytes hold not even a header line.
bool readAnswerKey(QByteArrayView bytes, AnswerKeyEntries &answerKey);

// Reads the key file of `category` from the lesson directory. A missing,
// unreadable or empty file leaves `answerKey` as it was; the result names
// the file either way.
FileResult LoadAnswerKey(AnswerKeyEntries &answerKey, const QString &lessonDir, int category);

// Entries 0 to `wordCount` become "1" where the label is marked, else "0".
void CollectMarks(const MarkFlags &marked, int wordCount, AnswerKeyEntries &answerKey);

// The file's bytes: the header, then entries 0 to `wordCount`, one a line, in
// `format` (Windows-1251 with CR LF unless told otherwise).
QByteArray answerKeyBytes(
    const QString &header, const AnswerKeyEntries &answerKey, int wordCount, const LineFileFormat &format = {});

// Collects the marks, writes them as the key file of `category` ("1" to
// "5") and, once written, leaves them in `answerKey`. A key file that is
// there keeps its encoding (its BOM too) and its line end; a new one is
// Windows-1251 with CR LF. The write is atomic:
// on failure an existing file stays whole and `answerKey` unchanged. Any
// other category text is refused and nothing is written (the result then
// names "flag?.dll").
FileResult SaveAnswerKey(const QString &lessonDir, const QString &category, const QString &header,
    const MarkFlags &marked, int wordCount, AnswerKeyEntries &answerKey);

} // namespace urok
