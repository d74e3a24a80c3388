/*
 * Checks readWholeFile, regularFileStatus and writeFileAtomically against real files in a
 * temporary folder. In the table tests a row names a Kind, rowPath turns the row's tag into a
 * path, make puts that kind of thing there, and the call under test follows. The remaining tests
 * set up harder conditions: size bounds, a full disk, file modes, and a link swapped in during the
 * save. One folder serves the whole suite and is not emptied between rows, so the file names have
 * to differ. Unix and Windows have different kinds and rows, chosen at compile time.
 */
#include "io/FileAccess.h"

#include "support/FileLimits.h"
#include "support/LessonFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include "support/LinkSwapper.h"

#include <sys/stat.h>
#include <sys/types.h>
#else
#include "support/SpecialFiles.h"
#endif

using namespace urok;

// A scoped enum has int as its underlying type unless told otherwise, so this declaration is
// enough for rowPath to take a Kind before the values are listed.
enum class Kind;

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
    void aLinkSwappedInIsNeverWrittenThrough();

private:
    // Shared by all the tests, and files of earlier rows stay in it. Tests that count entries
    // therefore filter by their own file's name.
    QTemporaryDir m_dir;
    // A file name made of a row's tag, which may hold a slash.
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name).replace(u'/', u'_')); }
    // The current row's file.
    QString rowPath(Kind kind, const char *suffix = "") const;
};

// Says what make() leaves at the path before the call under test. A value added here needs a case
// there, and a row in read_data or write_data to be used.
enum class Kind {
    Regular,
    Missing,
    Folder,
    Large,
    LongPath,
#ifdef Q_OS_UNIX
    Fifo,
    LinkToRegular,
    LinkToDevice,
    Dangling,
    // Also reached through a link, like LinkToDevice; that one leads to /dev/zero and this one to
    // /dev/null.
    Device,
#else
    Locked, // held open by another handle that shares nothing
    ReadOnly, // the read-only attribute
    Reserved, // a device's reserved name (NUL, CON, COM1) as the file name
#endif
};

#ifdef Q_OS_WIN
// The locks of Windows rows, held to the end of the suite.
static std::vector<std::unique_ptr<FileLock>> locks;
#endif

// Must run after rowPath and before the call under test. A check that fails in here marks the test
// as failed but returns only from this function, so the calling test goes on to its own checks.
static void make(const QString &dirPath, const QString &path, Kind kind)
{
    switch (kind) {
    case Kind::Regular:
        // The CRLF is deliberate input: a read that translated line ends would return "abc\n" and
        // fail the byte comparison.
        writeFile(path, "abc\r\n");
        break;
    case Kind::Missing:
        break;
    case Kind::Folder:
        QVERIFY(QDir(dirPath).mkdir(QFileInfo(path).fileName()));
        break;
    // The parent folders must exist before the file can be written. The read and write rows share
    // them, which works because mkpath also succeeds when the folders are already there.
    case Kind::LongPath:
        // Past the 260 characters of MAX_PATH.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(QFileInfo(path).absoluteFilePath().size() > 300);
        writeFile(path, "abc\r\n");
        break;
#ifdef Q_OS_UNIX
    case Kind::Fifo:
        // Nothing ever opens the other end, so an ordinary blocking open for reading would hang
        // the test here instead of failing it.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Kind::LinkToRegular:
        // The target stands beside the link under a fixed suffix, and write() uses that same
        // suffix to check that the target was left alone.
        writeFile(path + QStringLiteral(".target"), "abc\r\n");
        QVERIFY(QFile::link(path + QStringLiteral(".target"), path));
        break;
    case Kind::LinkToDevice:
        // /dev/zero never reaches an end, so a reader that followed the link and read until the
        // end of file would not stop.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case Kind::Dangling:
        // The ".nowhere" file is never created here; write() later checks that saving did not
        // create it through the link.
        QVERIFY(QFile::link(path + QStringLiteral(".nowhere"), path));
        break;
    case Kind::Device:
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        break;
#else
    case Kind::Locked:
        // The lock goes into the static list because it must outlive this function: a local one
        // would be released before the call under test ran.
        locks.push_back(std::make_unique<FileLock>(path));
        QVERIFY(locks.back()->isValid());
        break;
    case Kind::ReadOnly:
        writeFile(path, "abc\r\n");
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        break;
    // Nothing is created, because the name itself stands for a device, whatever folder it is put
    // in.
    case Kind::Reserved:
        break;
#endif
    case Kind::Large:
        // One byte past the bound is the smallest size that must be refused.
        writeFile(path, QByteArray(MaxLineFileBytes + 1, 'a'));
        break;
    }
}

void tst_FileAccess::read_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    // Every refusal row expects empty bytes: a failed read has to clear the caller's buffer, not
    // leave it as it was.
    QTest::addColumn<QByteArray>("bytes");
    const int ok = int(FileResult::Code::Ok);
    const int unreadable = int(FileResult::Code::Unreadable);
    QTest::newRow("regular file") << Kind::Regular << ok << QString() << QByteArray("abc\r\n");
    QTest::newRow("path past 260 characters") << Kind::LongPath << ok << QString() << QByteArray("abc\r\n");
    QTest::newRow("missing") << Kind::Missing << int(FileResult::Code::Missing) << QStringLiteral("файл не найден")
                             << QByteArray();
    QTest::newRow("folder") << Kind::Folder << unreadable << QStringLiteral("это папка, а не файл") << QByteArray();
    QTest::newRow("over 4 MB") << Kind::Large << unreadable << QStringLiteral("файл больше 4 МБ") << QByteArray();
#ifdef Q_OS_UNIX
    QTest::newRow("link to a regular file") << Kind::LinkToRegular << ok << QString() << QByteArray("abc\r\n");
    // Reading follows links, so a link to nothing counts as a missing file. Saving to the same
    // link is refused for being a link; see write_data.
    QTest::newRow("dangling link") << Kind::Dangling << int(FileResult::Code::Missing)
                                   << QStringLiteral("файл не найден") << QByteArray();
    QTest::newRow("FIFO: refused, never blocks")
        << Kind::Fifo << unreadable << QStringLiteral("не обычный файл") << QByteArray();
    QTest::newRow("link to /dev/zero") << Kind::LinkToDevice << unreadable << QStringLiteral("не обычный файл")
                                       << QByteArray();
    QTest::newRow("link to /dev/null") << Kind::Device << unreadable << QStringLiteral("не обычный файл")
                                       << QByteArray();
#else
    QTest::newRow("held open by another program")
        << Kind::Locked << unreadable << QStringLiteral("файл не открывается (…)") << QByteArray();
    QTest::newRow("read-only") << Kind::ReadOnly << ok << QString() << QByteArray("abc\r\n");
    // Devices, whatever the folder: CON would wait for the keyboard.
    for (const char *name : { "NUL", "CON", "COM1", "nul.dll" })
        QTest::newRow(name) << Kind::Reserved << unreadable << QStringLiteral("не обычный файл") << QByteArray();
#endif
}

// A reason as expected; "(…)" at its end stands for the system's own words.
static bool sameReason(const QString &got, const QString &expected)
{
    if (!expected.endsWith(u"(…)"))
        return got == expected;
    // Chopping two characters drops "…)" and keeps the opening bracket: "файл не открывается (…)"
    // becomes the prefix "файл не открывается (". Whatever stands between it and the final ")" is
    // accepted, since the system's words vary.
    return got.startsWith(expected.chopped(2)) && got.endsWith(u')');
}

// Uses the tag of the running row, so it is meaningful only inside a table-driven test.
QString tst_FileAccess::rowPath(Kind kind, const char *suffix) const
{
    // Three names of 100 characters, two slashes and ".dll" make 306 characters before the
    // temporary folder is added, which is past 260. Each single name stays well under the usual
    // limit of 255, so only the whole path is long.
    if (kind == Kind::LongPath)
        return m_dir.filePath(QString(100, u'd') + u'/' + QString(100, u'e') + u'/' + QString(100, u'f')
            + QStringLiteral(".dll") + QString::fromLatin1(suffix));
#ifdef Q_OS_WIN
    // The tag is itself the reserved name and is used bare; a suffix would change the name being
    // tested.
    if (kind == Kind::Reserved)
        return m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
#endif
    // For example, the row "link to /dev/null" with the suffix ".w" gives the file "link to
    // _dev_null.w".
    return path(QTest::currentDataTag()) + QString::fromLatin1(suffix);
}

void tst_FileAccess::read()
{
    QFETCH(Kind, kind);
    QFETCH(int, code);
    QFETCH(QString, reason);
    QFETCH(QByteArray, bytes);
    const QString file = rowPath(kind);
    make(m_dir.path(), file, kind);
    // Starts with junk so that a read which fails without clearing the buffer, or appends to it,
    // is noticed.
    QByteArray got = "stale";
    const FileResult result = readWholeFile(file, got);
    QCOMPARE(int(result.code), code);
    QVERIFY2(sameReason(result.reason, reason), qPrintable(result.reason));
    QCOMPARE(got, bytes);
    // The result names its file, and its warning line names the file first.
    QCOMPARE(result.path, file);
    // A successful result has no warning line at all, not even the file's name.
    QCOMPARE(result.warningLine(),
        result.ok() ? QString() : QDir::toNativeSeparators(file) + QStringLiteral(": ") + result.reason);
    // Looking costs no read and says the same, but of a lock, which only
    // opening meets.
    const FileResult status = regularFileStatus(file, MaxLineFileBytes);
#ifdef Q_OS_WIN
    if (kind == Kind::Locked)
        return;
#endif
    QCOMPARE(int(status.code), code);
    // Compared exactly, without sameReason: the one read row with "(…)" in its reason is the
    // locked file, which has already returned above.
    QCOMPARE(status.reason, reason);
    QCOMPARE(status.path, file);
}

void tst_FileAccess::warningLine()
{
    // The arguments are the code, then the reason, then the path, although the warning line prints
    // the path first.
    const FileResult failure = FileResult::failure(
        FileResult::Code::Invalid, QStringLiteral("файл пуст"), QStringLiteral("/lesson/flag1.dll"));
    const QString name = QDir::toNativeSeparators(QStringLiteral("/lesson/flag1.dll"));
    QCOMPARE(failure.warningLine(), name + QStringLiteral(": файл пуст"));
    // The optional text goes between the file and the reason, so the line reads from what was
    // being done to why it failed.
    QCOMPARE(failure.warningLine(u"файл ответов не прочитан"),
        name + QStringLiteral(": файл ответов не прочитан: файл пуст"));
    // Success gives no line even when the caller supplies such a text, so callers need not test
    // ok() first.
    QVERIFY(FileResult::success(QStringLiteral("/lesson/flag1.dll")).warningLine(u"не прочитан").isEmpty());
}

void tst_FileAccess::readStopsAtTheBound()
{
    const QString file = path("bound");
    writeFile(file, QByteArray(100, 'x'));
    QByteArray got;
    // The bound is inclusive: 100 bytes pass a bound of 100, and a bound of 99 refuses them and
    // empties the buffer that the first read had filled.
    QVERIFY(readWholeFile(file, got, 100).ok());
    QCOMPARE(got.size(), 100);
    const FileResult over = readWholeFile(file, got, 99);
    QCOMPARE(over.code, FileResult::Code::Unreadable);
    QCOMPARE(over.reason, QStringLiteral("файл больше 99 байт"));
    QVERIFY(got.isEmpty());
    // A caller may allow more than the 4 MB at which the call without a bound stops.
    QCOMPARE(readWholeFile(file, got, 16 * 1024 * 1024).ok(), true);
    // Whole megabytes are written in МБ, while a small bound such as the 99 above is given in
    // bytes.
    QCOMPARE(byteSizeText(16 * 1024 * 1024), QStringLiteral("16 МБ"));
}

void tst_FileAccess::write_data()
{
    QTest::addColumn<Kind>("kind");
    // There is no code column here: every refused save must give Unwritable, which write() checks
    // for all rows.
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("reason");
    QTest::newRow("new file") << Kind::Missing << true << QString();
    QTest::newRow("existing file") << Kind::Regular << true << QString();
    QTest::newRow("path past 260 characters") << Kind::LongPath << true << QString();
    QTest::newRow("folder") << Kind::Folder << false << QStringLiteral("это папка, а не файл");
#ifdef Q_OS_UNIX
    // Unlike a read, a save does not follow the link, even to a plain file; otherwise it would
    // change something outside the folder.
    QTest::newRow("link to a file outside")
        << Kind::LinkToRegular << false << QStringLiteral("это ссылка, а не обычный файл");
    QTest::newRow("dangling link") << Kind::Dangling << false << QStringLiteral("это ссылка, а не обычный файл");
    QTest::newRow("link to /dev/null") << Kind::Device << false << QStringLiteral("это ссылка, а не обычный файл");
    QTest::newRow("FIFO") << Kind::Fifo << false << QStringLiteral("не обычный файл");
#else
    QTest::newRow("held open by another program") << Kind::Locked << false << QStringLiteral("файл не сохраняется (…)");
    QTest::newRow("read-only") << Kind::ReadOnly << false << QStringLiteral("файл не создаётся (…)");
    // "nul.dll" is in the list because an extension does not turn a reserved device name into an
    // ordinary file name.
    for (const char *name : { "NUL", "CON", "COM1", "nul.dll" })
        QTest::newRow(name) << Kind::Reserved << false << QStringLiteral("не обычный файл");
#endif
}

void tst_FileAccess::write()
{
    QFETCH(Kind, kind);
    QFETCH(bool, written);
    QFETCH(QString, reason);
    // The ".w" keeps these files apart from those of read(), which has rows with the same tags in
    // the same folder.
    const QString file = rowPath(kind, ".w");
    make(m_dir.path(), file, kind);
    const QFileInfo before(file);
    const FileResult result = writeFileAtomically(file, "new\r\n");
    QCOMPARE(result.ok(), written);
    QCOMPARE(result.path, file);
    // The success rows end here, having read the new bytes back through the guarded read.
    // Everything below is about refused saves.
    if (written) {
        QByteArray got;
        QVERIFY(readWholeFile(file, got).ok());
        QCOMPARE(got, QByteArray("new\r\n"));
        return;
    }
    QCOMPARE(result.code, FileResult::Code::Unwritable);
    QVERIFY2(sameReason(result.reason, reason), qPrintable(result.reason));
    // Whatever stood there stands as it was, and nothing was made beside or behind it.
    const QFileInfo after(file);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
#ifdef Q_OS_WIN
    if (kind == Kind::ReadOnly) {
        QByteArray old;
        QVERIFY(readWholeFile(file, old).ok());
        QCOMPARE(old, QByteArray("abc\r\n"));
    }
    // Nothing left beside it, of a lock or a device's name.
    QCOMPARE(
        QDir(m_dir.path())
            .entryList({ QFileInfo(file).fileName() + u'*' }, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
            .size(),
        kind == Kind::Reserved ? 0 : 1);
#else
    // The target must keep its old bytes, which shows that the refusal came before anything was
    // written through the link.
    if (kind == Kind::LinkToRegular) {
        QByteArray target;
        QVERIFY(readWholeFile(file + QStringLiteral(".target"), target).ok());
        QCOMPARE(target, QByteArray("abc\r\n"));
    }
    if (kind == Kind::Dangling)
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".nowhere")));
    // A save with enough rights could replace the device with an ordinary file of the same name;
    // this checks that /dev/null is still not one.
    if (kind == Kind::Device)
        QVERIFY(!QFileInfo(QStringLiteral("/dev/null")).isFile());
#endif
}

void tst_FileAccess::writeFailsUnderAFileSizeLimit()
{
#ifdef Q_OS_UNIX
    const QString file = path("limited.dll");
    writeFile(file, "old\r\n");
    FileResult result;
    {
        // The limit of 100 bytes makes the 1000-byte save fail partway through. It is kept in a
        // block of its own so that it ends before the checks, and the result is declared outside
        // to outlive it.
        FileSizeLimit limit(100);
        QVERIFY(limit.ok());
        result = writeFileAtomically(file, QByteArray(1000, 'x'));
    }
    QVERIFY(!result.ok());
    QCOMPARE(result.code, FileResult::Code::Unwritable);
    // Only the beginning of the reason is fixed here, so the check does not depend on the wording
    // that follows.
    QVERIFY(result.reason.startsWith(QStringLiteral("ошибка записи")));
    QByteArray got;
    QVERIFY(readWholeFile(file, got).ok());
    QCOMPARE(got, QByteArray("old\r\n"));
    // No temporary copy is left behind.
    QCOMPARE(QDir(m_dir.path()).entryList({ QStringLiteral("limited.dll*") }, QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("limited.dll") });
#else
    QSKIP("Windows has no file size limit (RLIMIT_FSIZE)");
#endif
}

void tst_FileAccess::writeFailsOnAFullDisk()
{
#ifdef Q_OS_UNIX
    SmallDisk disk;
    // Mounting needs rights that an ordinary run lacks, so the test is skipped there and does not
    // fail.
    if (!disk.isMounted())
        QSKIP("needs root and a mountable tmpfs");
    const QString file = QDir(disk.path()).filePath(QStringLiteral("flag3.dll"));
    // The old file has to be written before the disk is filled, as there would be no room for it
    // afterwards. The failed save must then leave exactly these bytes.
    writeFile(file, "old\r\n");
    disk.fill();
    const FileResult result = writeFileAtomically(file, QByteArray(64 * 1024, 'x'));
    QVERIFY(!result.ok());
    QByteArray got;
    QVERIFY(readWholeFile(file, got).ok());
    QCOMPARE(got, QByteArray("old\r\n"));
#else
    QSKIP("no small disk to fill on Windows (a tmpfs mount)");
#endif
}

void tst_FileAccess::privateFilesAreTheOwnersAlone()
{
#ifdef Q_OS_UNIX
    // With a mask of 0 the file gets just the bits the save asks for. A strict mask such as 077
    // would turn a careless 0666 into 0600 and hide the mistake.
    const mode_t old = umask(0);
    const QString file = path("settings.ini");
    const FileResult result = writeFileAtomically(file, "[passwords]\n", FileMode::Private);
    // The mask belongs to the whole process, so it is restored before the first check that could
    // leave the function.
    umask(old);
    QVERIFY(result.ok());
    struct stat st
    {
    };
    QCOMPARE(stat(QFile::encodeName(file).constData(), &st), 0);
    // st_mode also holds the file type; the mask 0777 leaves only the permission bits to compare.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
#else
    QSKIP("Windows files have no mode bits (umask, 0600)");
#endif
}

void tst_FileAccess::existingFilesKeepTheirMode()
{
#ifdef Q_OS_UNIX
    const QString file = path("shared.dll");
    writeFile(file, "old\r\n");
    // Owner read and write, group read and others read add up to 0644. This is set explicitly so
    // that the test does not depend on the umask in force when the file was made.
    QVERIFY(QFile::setPermissions(
        file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(writeFileAtomically(file, "new\r\n").ok());
    struct stat st
    {
    };
    QCOMPARE(stat(QFile::encodeName(file).constData(), &st), 0);
    // An atomic save puts a new file under the old name, so the old mode survives only if it is
    // carried over to the new file.
    QCOMPARE(st.st_mode & 0777, mode_t(0644));
#else
    QSKIP("Windows files have no mode bits (0644)");
#endif
}

// Someone who can write the folder swaps the file for a link to a file of
// theirs elsewhere, and back, over and over, while the file is saved: the
// save either refuses the link it finds or replaces the name, and what the
// link points to never changes.
void tst_FileAccess::aLinkSwappedInIsNeverWrittenThrough()
{
#ifdef Q_OS_UNIX
    // A second folder, so the link's target lies outside the one being saved into.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("outside.ini"));
    writeFile(outside, "outside\n");
    const QString file = path("swapped.ini");
    writeFile(file, "old\n");
    const QByteArray target = QFile::encodeName(outside);
    struct stat before
    {
    };
    // Taken before the swapping starts; the inode and mode are compared with the ones found
    // afterwards.
    QCOMPARE(stat(target.constData(), &before), 0);

    LinkSwapper swapper(file, outside);
    // The loop goes on until both counts reach 1000. It gives up after 300000 rounds, and stops at
    // once if the outside file's text changes.
    int written = 0;
    int refused = 0;
    // Until each happened a thousand times, whatever the load.
    for (int round = 0; round < 300000 && (written < 1000 || refused < 1000) && readFile(outside) == "outside\n";
         ++round) {
        // Private mode matters here: if the save set its mode through the link, the outside file's
        // st_mode would change and the check below would show it.
        const FileResult result = writeFileAtomically(file, "saved\n", FileMode::Private);
        if (result.ok())
            ++written;
        else if (result.reason == QStringLiteral("это ссылка, а не обычный файл"))
            ++refused;
        else
            QFAIL(qPrintable(result.reason));
    }
    // The swapping must end before the files are examined, so that nothing moves under the checks.
    const int swaps = swapper.stop();
    QCOMPARE(readFile(outside), QByteArray("outside\n"));
    // Neither replaced nor made private.
    struct stat after
    {
    };
    // lstat does not follow links, so the check would also notice if the outside file had itself
    // been replaced by a link.
    QCOMPARE(lstat(target.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    // Both kinds were met, or the race was not run.
    QVERIFY2(written >= 1000 && refused >= 1000 && swaps > 100,
        qPrintable(QStringLiteral("%1 saved, %2 refused, %3 swaps").arg(written).arg(refused).arg(swaps)));
    // No copy is left beside it.
    QFile::remove(file);
    // QDir::System makes the listing include broken links and special files. The expression then
    // keeps only names with exactly eight letters or digits after "swapped.ini.", so files with
    // other endings are not counted as leftover copies.
    QCOMPARE(QDir(m_dir.path())
                 .entryList({ QStringLiteral("swapped.ini.*") }, QDir::AllEntries | QDir::System | QDir::Hidden)
                 .filter(QRegularExpression(QStringLiteral("^swapped\\.ini\\.[A-Za-z0-9]{8}$"))),
        QStringList());
#else
    QSKIP("a link to swap in takes rights a test on Windows has not");
#endif
}

// A core application is enough here, as the tests touch only files.
QTEST_GUILESS_MAIN(tst_FileAccess)
#include "tst_fileaccess.moc"
