#pragma once

// Reading and writing whole files in tests, where the program's own guarded
// access is what is under test and must not be used to check itself.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// The bytes of `path`; empty when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `bytes` to `path` in place of what it held; false when that failed,
// for helpers that leave the verdict to their caller.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes `bytes` to `path`; a failure fails the running test.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}
