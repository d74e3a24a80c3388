#pragma once

#include "io/LessonLocation.h"

#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// An installed tree in a temporary folder: the program's folder bin/ with
// the given files beside the program, and a sample lesson where the program
// finds it, holding its lesson text.
struct InstalledTree
{
    QTemporaryDir prefix;
    QString bin = QDir(prefix.path()).filePath(QStringLiteral("bin"));
    QString sampleDir = QDir::cleanPath(bin + u'/' + QString::fromLatin1(urok::InstalledSampleLessonPath));

    // False when the tree could not be made.
    bool place(const QStringList &besideTheProgram)
    {
        if (!prefix.isValid() || !QDir().mkpath(bin) || !QDir().mkpath(sampleDir))
            return false;
        for (const QString &name : besideTheProgram) {
            if (!writeBytes(QDir(bin).filePath(name), "x\r\n"))
                return false;
        }
        return writeBytes(QDir(sampleDir).filePath(QStringLiteral("tt.dll")), "Sample\r\nword\r\n");
    }
};
