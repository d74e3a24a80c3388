#include "teacher/SettingsFile.h"

#include "support/Files.h"
#include "support/LinkSwapper.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace urok;
using namespace Qt::Literals::StringLiterals;

// Writing the teacher's settings files, where the writer alone does not
// decide everything: the system file's mode.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void aSystemFileSwappedForALinkIsNeverWrittenThrough();
};

// The system file is made readable by every account; that mode must reach
// the file written, never one a link put at its name points to.
void TestSettingsFile::aSystemFileSwappedForALinkIsNeverWrittenThrough()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QVERIFY(dir.isValid() && elsewhere.isValid());
    const QString outside = elsewhere.filePath(u"secret.ini"_s);
    writeFile(outside, "[mine]\nsecret=1\n");
    QVERIFY(QFile::setPermissions(outside, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QByteArray target = QFile::encodeName(outside);
    struct stat before
    {
    };
    QCOMPARE(stat(target.constData(), &before), 0);

    const SettingsTarget system { dir.filePath(u"urok.ini"_s), true, {}, false };
    writeFile(system.file, "[display]\n");
    SettingsChange change;
    int written = 0;
    int swaps = 0;
    {
        LinkSwapper swapper(system.file, outside);
        // Until a thousand saves got past the check, whatever the load.
        for (int round = 0; round < 300000 && written < 1000; ++round) {
            change.marksNotOnlyByColour = round % 2 == 0;
            // Written, though the swap may have taken it away before it was
            // read back.
            const QString problem = writeSettingsChange(system, "[display]\n", change);
            if (problem.isEmpty() || problem.contains(u"после записи"_s))
                ++written;
        }
        swaps = swapper.stop();
    }
    struct stat after
    {
    };
    QCOMPARE(lstat(target.constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(readFile(outside), QByteArray("[mine]\nsecret=1\n"));
    QVERIFY2(written == 1000 && swaps > 100, qPrintable(u"%1 written, %2 swaps"_s.arg(written).arg(swaps)));
#else
    QSKIP("a link to swap in takes rights a test on Windows has not");
#endif
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
