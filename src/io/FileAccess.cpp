#include "io/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace urok {

FileResult readWholeFile(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    const QFileInfo info(path);
    if (!info.exists())
        return FileResult::failure(FileResult::Code::Missing, QStringLiteral("файл не найден"));
    if (info.isDir())
        return FileResult::failure(FileResult::Code::Unreadable, QStringLiteral("это папка, а не файл"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileResult::failure(FileResult::Code::Unreadable,
                                   QStringLiteral("файл не открывается (%1)").arg(file.errorString()));
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return FileResult::failure(FileResult::Code::Unreadable,
                                   QStringLiteral("ошибка чтения (%1)").arg(file.errorString()));
    }
    return FileResult::success();
}

FileResult writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileResult::failure(FileResult::Code::Unwritable,
                                   QStringLiteral("файл не создаётся (%1)").arg(file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return FileResult::failure(FileResult::Code::Unwritable, QStringLiteral("ошибка записи (%1)").arg(why));
    }
    if (!file.commit())
        return FileResult::failure(FileResult::Code::Unwritable,
                                   QStringLiteral("файл не сохраняется (%1)").arg(file.errorString()));
    return FileResult::success();
}

QString lessonFilePath(const QString &lessonDir, const QString &fileName)
{
    return QDir(lessonDir).filePath(fileName);
}

} // namespace urok
