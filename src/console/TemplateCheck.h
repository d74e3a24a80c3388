#pragma once

#include "console/LessonCheckRun.h"
#include <QByteArray>
#include <QHash>
#include <QString>

namespace urok {

// What --new-lesson wrote for the author to replace and is still there, in
// the lists and the two pages: `templates` holds their bytes as read, by
// path.
void checkUnfilledTemplates(LessonCheckRun &run, const QHash<QString, QByteArray> &templates);

} // namespace urok
