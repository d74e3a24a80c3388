#pragma once

// The lesson's reference pages are named with the other lesson files.
#include "io/LessonFileNames.h"
