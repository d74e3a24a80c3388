#pragma once

#include "io/FileAccess.h"
#include "io/LessonFileNames.h"
#include "state/RandomSource.h"
#include "state/SharedState.h"
#include "teacher/TeacherWarning.h"

#include <array>

namespace urok {

// The two lists behind Tasks 2 and 3. Each task shows two items of its list,
// drawn once per run.
enum class CardList { Questions, Sentences };

using CardItems = std::array<QString, SharedState::ListSize>;

// Reads a list file: line 1 is a header and is skipped unread, line n + 1
// holds item n (n = 1 to 15), trimmed of spaces. A blank line leaves its slot
// as it was but still counts; lines from 17 on are ignored. Bytes without
// even a header line are reported as Invalid, the items left untouched.
FileResult readCardItems(QByteArrayView bytes, CardItems &items);

// Read vop.dll or predloj.dll of the lesson directory. A file that is missing,
// unreadable or empty leaves the items empty; the result then says so,
// naming the file, and is otherwise empty.
TeacherWarning loadQuestionsFile(const QString &lessonDir, SharedState &state);
TeacherWarning loadSentencesFile(const QString &lessonDir, SharedState &state);

// The file name, the loader and the ranges of the two picks of a list.
QString cardFileName(CardList list);
int firstPickRange(CardList list);
int secondPickRange(CardList list);

// At the task's first showing in the run (either pick still 0): reads the
// list file, seeds `random` from the seconds since midnight and draws the two
// picks, the second again until it differs from the first. Once drawn, the
// picks stay and later calls read and draw nothing. Returns the file's
// warning, if any (only a call that read the file can have one).
TeacherWarning drawCards(CardList list, SharedState &state, const QString &lessonDir, RandomSource &random);

// The text of the item label at `position` (1 or 2): "1) " or "2) " and the
// drawn item. An empty item, or a pick not drawn yet, gives the bare prefix.
QString cardText(CardList list, const SharedState &state, int position);

} // namespace urok
