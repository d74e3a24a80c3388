#include "shell/Application.h"

#include <QApplication>

namespace urok {

int runApplication(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return 0;
}

} // namespace urok
