#pragma once

#include "support/RunProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// The build tree a test belongs to, found from the executable it was built
// with, and the values of its CMake cache.
namespace buildtree {

// The directory above the executable that holds CMakeCache.txt.
inline QString directory()
{
    QDir dir = QFileInfo(QStringLiteral(UROK_EXECUTABLE)).absoluteDir();
    while (!dir.exists(QStringLiteral("CMakeCache.txt")))
        if (!dir.cdUp())
            return {};
    return dir.absolutePath();
}

// A value from the build tree's CMakeCache.txt, such as CMAKE_COMMAND.
inline QString cacheValue(const QString &name)
{
    QFile cache(directory() + QStringLiteral("/CMakeCache.txt"));
    if (!cache.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!cache.atEnd()) {
        const QString line = QString::fromUtf8(cache.readLine()).trimmed();
        // NAME:TYPE=VALUE
        if (line.startsWith(name + u':'))
            return line.section(u'=', 1);
    }
    return {};
}

inline QString sourceDirectory()
{
    return cacheValue(QStringLiteral("CMAKE_HOME_DIRECTORY"));
}

} // namespace buildtree
