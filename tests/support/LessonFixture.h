#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "io/TextCodec.h"

#include "support/Files.h"
#include "support/SampleLesson.h"

// A lesson directory in a temporary folder, written as the program expects:
// Windows-1251 with CR LF.
class LessonFixture
{
public:
    LessonFixture() = default;

    QString path() const { return m_dir.path(); }
    bool isValid() const { return m_dir.isValid(); }

    bool writeBytes(const QString &name, const QByteArray &bytes) const
    {
        return ::writeBytes(m_dir.filePath(name), bytes);
    }

    bool writeLines(const QString &name, const QStringList &lines) const
    {
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += urok::encodeCp1251(line) + "\r\n";
        return writeBytes(name, bytes);
    }

    // A text of `words` words after a title, for scrolling.
    static QStringList longText(int words)
    {
        QStringList lines { QStringLiteral("A Long Title") };
        for (int i = 0; i < words; ++i)
            lines << QStringLiteral("word%1").arg(i);
        return lines;
    }

private:
    QTemporaryDir m_dir;
};
