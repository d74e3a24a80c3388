#pragma once

namespace urok {

// Parses the command line, sets up Qt and runs the lesson.
int runApplication(int argc, char *argv[]);

} // namespace urok
