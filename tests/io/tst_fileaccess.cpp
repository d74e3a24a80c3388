#include "io/FileAccess.h"

#include "support/FileLimits.h"
#include "support/LessonFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>

using namespace urok;

// The one guarded read and the one atomic write every file of urok goes
// through: what is not a plain file is refused without blocking, sizes are
// bounded, and a failed write leaves the old file as it was.
class tst_FileAccess : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void warningLine();
    void readStopsAtTheBound();
    void write_data();
    void write();
    void writeFailsUnderAFileSizeLimit();
    void writeFailsOnAFullDisk();
    void privateFilesAreTheOwnersAlone();
    void existingFilesKeepTheirMode();

private:
    QTemporaryDir m_dir;
    // A file name made of a row's tag, which may hold a slash.
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name).replace(u'/', u'_')); }
};

enum class Kind { Regular, Missing, Folder, Fifo, LinkToRegular, LinkToDevice, Dangling, Device, Large };

static void make(const QString &dirPath, const QString &path, Kind kind)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Kind::Regular:
        writeFile(path, "abc\r\n");
        break;
    case Kind::Missing:
        break;
    case Kind::Folder:
        QVERIFY(QDir(dirPath).mkdir(QFileInfo(path).fileName()));
        break;
    case Kind::Fifo:
        QCOMPARE(mkfifo(name.constData(), 0600), 0);
        break;
    case Kind::LinkToRegular:
        writeFile(path + QStringLiteral(".target"), "abc\r\n");
        QVERIFY(QFile::link(path + QStringLiteral(".target"), path));
        break;
    case Kind::LinkToDevice:
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case Kind::Dangling:
        QVERIFY(QFile::link(path + QStringLiteral(".nowhere"), path));
        break;
    case Kind::Device:
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        break;
    case Kind::Large:
        writeFile(path, QByteArray(MaxLineFileBytes + 1, 'a'));
        break;
    }
}

void tst_FileAccess::read_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QByteArray>("bytes");
    const int ok = int(FileResult::Code::Ok);
    const int unreadable = int(FileResult::Code::Unreadable);
    QTest::newRow("regular file") << Kind::Regular << ok << QString() << QByteArray("abc\r\n");
    QTest::newRow("link to a regular file") << Kind::LinkToRegular << ok << QString() << QByteArray("abc\r\n");
    QTest::newRow("missing") << Kind::Missing << int(FileResult::Code::Missing) << QStringLiteral("файл не найден")
                             << QByteArray();
    QTest::newRow("dangling link") << Kind::Dangling << int(FileResult::Code::Missing)
                                   << QStringLiteral("файл не найден") << QByteArray();
    QTest::newRow("folder") << Kind::Folder << unreadable << QStringLiteral("это папка, а не файл") << QByteArray();
    QTest::newRow("FIFO: refused, never blocks")
        << Kind::Fifo << unreadable << QStringLiteral("не обычный файл") << QByteArray();
    QTest::newRow("link to /dev/zero") << Kind::LinkToDevice << unreadable << QStringLiteral("не обычный файл")
                                       << QByteArray();
    QTest::newRow("link to /dev/null") << Kind::Device << unreadable << QStringLiteral("не обычный файл")
                                       << QByteArray();
    QTest::newRow("over 4 MB") << Kind::Large << unreadable << QStringLiteral("файл больше 4 МБ") << QByteArray();
}

void tst_FileAccess::read()
{
    QFETCH(Kind, kind);
    QFETCH(int, code);
    QFETCH(QString, reason);
    QFETCH(QByteArray, bytes);
    const QString file = path(QTest::currentDataTag());
    make(m_dir.path(), file, kind);
    QByteArray got = "stale";
    const FileResult result = readWholeFile(file, got);
    QCOMPARE(int(result.code), code);
    QCOMPARE(result.reason, reason);
    QCOMPARE(got, bytes);
    // The result names its file, and its warning line names the file first.
    QCOMPARE(result.path, file);
    QCOMPARE(result.warningLine(), result.ok() ? QString() : file + QStringLiteral(": ") + reason);
    // Looking costs no read and says the same.
    const FileResult status = regularFileStatus(file, MaxLineFileBytes);
    QCOMPARE(int(status.code), code);
    QCOMPARE(status.reason, reason);
    QCOMPARE(status.path, file);
}

void tst_FileAccess::warningLine()
{
    const FileResult failure = FileResult::failure(
        FileResult::Code::Invalid, QStringLiteral("файл пуст"), QStringLiteral("/lesson/flag1.dll"));
    QCOMPARE(failure.warningLine(), QStringLiteral("/lesson/flag1.dll: файл пуст"));
    QCOMPARE(failure.warningLine(u"файл ответов не прочитан"),
        QStringLiteral("/lesson/flag1.dll: файл ответов не прочитан: файл пуст"));
    QVERIFY(FileResult::success(QStringLiteral("/lesson/flag1.dll")).warningLine(u"не прочитан").isEmpty());
}

void tst_FileAccess::readStopsAtTheBound()
{
    const QString file = path("bound");
    writeFile(file, QByteArray(100, 'x'));
    QByteArray got;
    QVERIFY(readWholeFile(file, got, 100).ok());
    QCOMPARE(got.size(), 100);
    const FileResult over = readWholeFile(file, got, 99);
    QCOMPARE(over.code, FileResult::Code::Unreadable);
    QCOMPARE(over.reason, QStringLiteral("файл больше 99 байт"));
    QVERIFY(got.isEmpty());
    QCOMPARE(readWholeFile(file, got, 16 * 1024 * 1024).ok(), true);
    QCOMPARE(byteSizeText(16 * 1024 * 1024), QStringLiteral("16 МБ"));
}

void tst_FileAccess::write_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("reason");
    QTest::newRow("new file") << Kind::Missing << true << QString();
    QTest::newRow("existing file") << Kind::Regular << true << QString();
    QTest::newRow("link to a file outside")
        << Kind::LinkToRegular << false << QStringLiteral("это ссылка, а не обычный файл");
    QTest::newRow("dangling link") << Kind::Dangling << false << QStringLiteral("это ссылка, а не обычный файл");
    QTest::newRow("link to /dev/null") << Kind::Device << false << QStringLiteral("это ссылка, а не обычный файл");
    QTest::newRow("folder") << Kind::Folder << false << QStringLiteral("это папка, а не файл");
    QTest::newRow("FIFO") << Kind::Fifo << false << QStringLiteral("не обычный файл");
}

void tst_FileAccess::write()
{
    QFETCH(Kind, kind);
    QFETCH(bool, written);
    QFETCH(QString, reason);
    const QString file = path(QTest::currentDataTag()) + QStringLiteral(".w");
    make(m_dir.path(), file, kind);
    const QFileInfo before(file);
    const FileResult result = writeFileAtomically(file, "new\r\n");
    QCOMPARE(result.ok(), written);
    QCOMPARE(result.path, file);
    if (written) {
        QByteArray got;
        QVERIFY(readWholeFile(file, got).ok());
        QCOMPARE(got, QByteArray("new\r\n"));
        return;
    }
    QCOMPARE(result.code, FileResult::Code::Unwritable);
    QCOMPARE(result.reason, reason);
    // Whatever stood there stands as it was, and nothing was made beside or behind it.
    const QFileInfo after(file);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    if (kind == Kind::LinkToRegular) {
        QByteArray target;
        QVERIFY(readWholeFile(file + QStringLiteral(".target"), target).ok());
        QCOMPARE(target, QByteArray("abc\r\n"));
    }
    if (kind == Kind::Dangling)
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".nowhere")));
    if (kind == Kind::Device)
        QVERIFY(!QFileInfo(QStringLiteral("/dev/null")).isFile());
}

void tst_FileAccess::writeFailsUnderAFileSizeLimit()
{
    const QString file = path("limited.dll");
    writeFile(file, "old\r\n");
    FileResult result;
    {
        FileSizeLimit limit(100);
        QVERIFY(limit.ok());
        result = writeFileAtomically(file, QByteArray(1000, 'x'));
    }
    QVERIFY(!result.ok());
    QCOMPARE(result.code, FileResult::Code::Unwritable);
    QVERIFY(result.reason.startsWith(QStringLiteral("ошибка записи")));
    QByteArray got;
    QVERIFY(readWholeFile(file, got).ok());
    QCOMPARE(got, QByteArray("old\r\n"));
    // No temporary copy is left behind.
    QCOMPARE(QDir(m_dir.path()).entryList({ QStringLiteral("limited.dll*") }, QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("limited.dll") });
}

void tst_FileAccess::writeFailsOnAFullDisk()
{
    SmallDisk disk;
    if (!disk.isMounted())
        QSKIP("needs root and a mountable tmpfs");
    const QString file = QDir(disk.path()).filePath(QStringLiteral("flag3.dll"));
    writeFile(file, "old\r\n");
    disk.fill();
    const FileResult result = writeFileAtomically(file, QByteArray(64 * 1024, 'x'));
    QVERIFY(!result.ok());
    QByteArray got;
    QVERIFY(readWholeFile(file, got).ok());
    QCOMPARE(got, QByteArray("old\r\n"));
}

void tst_FileAccess::privateFilesAreTheOwnersAlone()
{
    const mode_t old = umask(0);
    const QString file = path("settings.ini");
    const FileResult result = writeFileAtomically(file, "[passwords]\n", FileMode::Private);
    umask(old);
    QVERIFY(result.ok());
    struct stat st
    {
    };
    QCOMPARE(stat(QFile::encodeName(file).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
}

void tst_FileAccess::existingFilesKeepTheirMode()
{
    const QString file = path("shared.dll");
    writeFile(file, "old\r\n");
    QVERIFY(QFile::setPermissions(
        file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(writeFileAtomically(file, "new\r\n").ok());
    struct stat st
    {
    };
    QCOMPARE(stat(QFile::encodeName(file).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0644));
}

QTEST_GUILESS_MAIN(tst_FileAccess)
#include "tst_fileaccess.moc"
