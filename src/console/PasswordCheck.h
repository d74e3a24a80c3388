#pragma once

#include "console/LessonCheckRun.h"
#include "teacher/TeacherPasswords.h"

namespace urok {

// The lesson's urok.ini as the program reads it, read ahead of the pages,
// which may name it as a picture, so that it is read once.
PasswordFile readLessonSettings(LessonCheckRun &run);

// Its password hashes, and where a run of the lesson takes each password
// from.
void checkLessonPasswords(LessonCheckRun &run, const PasswordFile &ini);

} // namespace urok
