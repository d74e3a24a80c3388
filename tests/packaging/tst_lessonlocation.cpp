/*
 * Checks which directory locateLessonDirectory picks and what lessonNotFoundMessage makes of a
 * failed search. The order of the search is tested with functions that answer from lists, so the
 * paths in those rows need not exist; the remaining searches use real directories. The link
 * between the two calls is LessonLocation: the directory chosen, the directories tried, whether
 * the text was found, and the names lost in the encoding.
 */
#include "io/FileAccess.h"
#include "io/LessonLocation.h"

#include "support/InstalledTree.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace urok;
using namespace Qt::StringLiterals;

// Lets a LessonLocation be a column of a test table, which stores its values as QVariant. The
// macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(urok::LessonLocation)

// Which lesson directory a run uses, and what it says when there is none.
class TestLessonLocation : public QObject
{
    Q_OBJECT

private slots:
    void lookUpOrder_data();
    void lookUpOrder();
    void looksAtTheDisc();
    void besideTheProgram_data();
    void besideTheProgram();
    void notFoundMessage_data();
    void notFoundMessage();
    void folderNameNotInTheEncoding();
};

// The rows follow one order: a directory given as an option is the only one tried; without one the
// program's directory comes first and the installed sample second. When nothing is found, the
// directory is still the one the message should speak of.
void TestLessonLocation::lookUpOrder_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("program"); // the executable's directory
    QTest::addColumn<QStringList>("holding"); // the directories that hold tt.dll
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QStringList>("tried");
    QTest::addColumn<bool>("found");
    // These decide whether the search may go on to the sample: lesson files beside the program
    // stop it there even when tt.dll is missing.
    QTest::addColumn<QStringList>("partial"); // those that hold lesson files other than tt.dll only

    // The sample's path is relative to the program's directory. It is cleaned because the expected
    // paths are compared as plain strings, in which an unresolved ".." would count as a
    // difference.
    const auto sampleOf = [](const QString &program) {
        return QDir::cleanPath(program + u'/' + QString::fromLatin1(InstalledSampleLessonPath));
    };
    // On Windows absolutePath adds the current drive to such a path; on Unix it leaves it as it
    // is. The expected values so match on both.
    const QString bin = QDir(QStringLiteral("/opt/urok/bin")).absolutePath();
    const QString sample = sampleOf(bin);
    const QString mine = QDir(QStringLiteral("/home/t/lesson7")).absolutePath();

    // All three directories hold the text, yet only the named one may be tried.
    QTest::newRow("option holding") << mine << bin << QStringList { mine, bin, sample } << mine << QStringList { mine }
                                    << true << QStringList {};
    // A named lesson without its text is an error, not a reason to open another.
    QTest::newRow("option without text") << mine << bin << QStringList { bin, sample } << mine << QStringList { mine }
                                         << false << QStringList {};
    // The slash is gone from the result: "/home/t/lesson7/" is looked up and reported as
    // "/home/t/lesson7".
    QTest::newRow("option with trailing slash")
        << mine + "/" << bin << QStringList { mine } << mine << QStringList { mine } << true << QStringList {};
    // A relative name is resolved against the working directory, not the program's, and is
    // reported in full even when nothing is there.
    QTest::newRow("relative option") << "lesson7" << bin << QStringList {}
                                     << QDir::current().absoluteFilePath("lesson7")
                                     << QStringList { QDir::current().absoluteFilePath("lesson7") } << false
                                     << QStringList {};
    // The sample holds the text too, but the search ends at the program's directory, so the sample
    // is not in the list of those tried.
    QTest::newRow("beside the program") << QString() << bin << QStringList { bin, sample } << bin << QStringList { bin }
                                        << true << QStringList {};
    // The program's directory is tried first and stays in the list, although the lesson is found
    // in the second.
    QTest::newRow("installed sample") << QString() << bin << QStringList { sample } << sample
                                      << QStringList { bin, sample } << true << QStringList {};
    // Both are tried in vain, and the directory falls back to the program's, not to the last one
    // tried.
    QTest::newRow("nowhere") << QString() << bin << QStringList {} << bin << QStringList { bin, sample } << false
                             << QStringList {};
    // A spoilt lesson beside the program is no installed copy.
    QTest::newRow("lesson files beside the program, no text")
        << QString() << bin << QStringList { sample } << bin << QStringList { bin } << false << QStringList { bin };
    // The sample would do, but a named lesson is not replaced by it, whatever other files lie in
    // either directory.
    QTest::newRow("named lesson with files, no text")
        << mine << bin << QStringList { sample } << mine << QStringList { mine } << false << QStringList { mine, bin };

    // Cyrillic names with spaces, as teachers name their folders.
    const QString russian = QDir(u"/home/учитель/Мои уроки/урок 7"_s).absolutePath();
    QTest::newRow("Cyrillic option with spaces") << russian + "/" << bin << QStringList { russian } << russian
                                                 << QStringList { russian } << true << QStringList {};
    const QString russianBin = QDir(u"/opt/Программы/урок"_s).absolutePath();
    QTest::newRow("Cyrillic program folder")
        << QString() << russianBin << QStringList { sampleOf(russianBin) } << sampleOf(russianBin)
        << QStringList { russianBin, sampleOf(russianBin) } << true << QStringList {};
#ifdef Q_OS_WIN
    // As Explorer and cmd.exe give them: backslashes, drive letters, shares.
    QTest::newRow("drive letter, backslashes")
        << u"D:\\Уроки\\урок 7\\"_s << bin << QStringList { u"D:/Уроки/урок 7"_s } << u"D:/Уроки/урок 7"_s
        << QStringList { u"D:/Уроки/урок 7"_s } << true << QStringList {};
    // Here the final slash has to stay: "E:" without it means the current directory of that drive,
    // not its root.
    QTest::newRow("drive root") << u"E:\\"_s << bin << QStringList { u"E:/"_s } << u"E:/"_s << QStringList { u"E:/"_s }
                                << true << QStringList {};
    // Backslashes become slashes, but the two at the start of a share's name must both survive the
    // cleaning.
    QTest::newRow("UNC share") << u"\\\\server\\уроки\\урок 7"_s << bin << QStringList { u"//server/уроки/урок 7"_s }
                               << u"//server/уроки/урок 7"_s << QStringList { u"//server/уроки/урок 7"_s } << true
                               << QStringList {};
    QTest::newRow("program on a share, lesson beside it")
        << QString() << u"//server/уроки/урок 7"_s << QStringList { u"//server/уроки/урок 7"_s }
        << u"//server/уроки/урок 7"_s << QStringList { u"//server/уроки/урок 7"_s } << true << QStringList {};
    // On Windows the sample is a folder directly inside the program's own.
    QTest::newRow("program in Program Files, its sample")
        << QString() << u"C:/Program Files/urok"_s << QStringList { u"C:/Program Files/urok/sample"_s }
        << u"C:/Program Files/urok/sample"_s
        << QStringList { u"C:/Program Files/urok"_s, u"C:/Program Files/urok/sample"_s } << true << QStringList {};
#endif
}

// Replaces the disc with two functions. The first says whether a directory holds tt.dll and notes
// each question; the second says whether it holds any lesson file, which is also true of those
// with tt.dll.
void TestLessonLocation::lookUpOrder()
{
    QFETCH(QString, option);
    QFETCH(QString, program);
    QFETCH(QStringList, holding);
    QFETCH(QString, directory);
    QFETCH(QStringList, tried);
    QFETCH(bool, found);
    QFETCH(QStringList, partial);

    QStringList asked;
    const QSet<QString> holds(holding.cbegin(), holding.cend());
    const LessonLocation location = locateLessonDirectory(
        option, program,
        [&](const QString &dir) {
            // Kept in the order of the calls, repeats included, so a directory asked about twice
            // would also fail the comparison with the list of those tried.
            asked << dir;
            return holds.contains(dir);
        },
        [&](const QString &dir) { return holds.contains(dir) || partial.contains(dir); });
    QCOMPARE(location.directory, directory);
    QCOMPARE(location.tried, tried);
    QCOMPARE(location.found, found);
    QCOMPARE(asked, tried); // nothing is looked at past the first that holds the text
}

// Takes one tree through several states with the default checks of locateLessonDirectory: no text
// at all, text in the sample only, a dangling link beside the program where links exist, and at
// last a real copy beside it. Each state builds on the one before, so the steps cannot be
// reordered.
void TestLessonLocation::looksAtTheDisc()
{
    // An installed tree (<prefix>/bin and <prefix>/share/urok/lessons/sample;
    // on Windows the unpacked zip's folder and its sample), under a folder
    // whose name has Cyrillic letters and spaces.
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QString bin = QDir(prefix.path()).filePath(u"Мои программы/урок 7/bin"_s);
    const QString sample = QDir::cleanPath(bin + u'/' + QString::fromLatin1(InstalledSampleLessonPath));
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(sample));
    const QDir root(QDir::cleanPath(bin + u"/.."_s));

    // Both directories exist but are empty, and that alone does not make either of them a lesson.
    QCOMPARE(locateLessonDirectory({}, bin).found, false);

    // Opening the file for writing creates it, and it stays empty: the search asks only whether
    // the text is there, not what it says.
    QFile sampleText(sample + QStringLiteral("/tt.dll"));
    QVERIFY(sampleText.open(QIODevice::WriteOnly));
    sampleText.close();
    LessonLocation location = locateLessonDirectory({}, bin);
    QCOMPARE(location.directory, sample);
    QVERIFY(location.found);

#ifdef Q_OS_UNIX
    // A dangling link is no lesson text, and no installed copy either: the
    // run names it rather than opening the sample.
    // (On Windows QFile::link makes a shortcut, a file of its own.)
    QVERIFY(QFile::link(root.filePath(QStringLiteral("gone")), bin + QStringLiteral("/tt.dll")));
    // The sample still holds its text at this point, so falling through the broken link to it
    // would show up as the wrong directory.
    location = locateLessonDirectory({}, bin);
    QCOMPARE(location.directory, bin);
    QVERIFY(!location.found);
    // The name has to be free again for the copy below, since QFile::copy does not overwrite.
    QVERIFY(QFile::remove(bin + QStringLiteral("/tt.dll")));
#endif

    // A lesson copied beside the program wins over the sample.
    QVERIFY(QFile::copy(sampleText.fileName(), bin + QStringLiteral("/tt.dll")));
    location = locateLessonDirectory({}, bin);
    QCOMPARE(location.directory, bin);
    QVERIFY(location.found);
}

// The rows tell files of the program from files of a lesson. One lesson file next to the program
// is enough to keep the sample from opening.
void TestLessonLocation::besideTheProgram_data()
{
    QTest::addColumn<QStringList>("files"); // beside the program, no tt.dll among them
    QTest::addColumn<bool>("sample"); // whether the sample opens
    // A DLL is not a lesson file by its extension alone: Qt6Core.dll here does not count, while
    // vop.dll in the next row does.
    QTest::newRow("an installed copy") << QStringList { "urok", "urok.exe", "Qt6Core.dll", "README.txt" } << true;
    QTest::newRow("a question list") << QStringList { "urok", "vop.dll" } << false;
    // Names are matched without regard to case, even where the file system distinguishes it.
    QTest::newRow("a key in capitals") << QStringList { "FLAG3.DLL" } << false;
    QTest::newRow("a page") << QStringList { "Passive Voice.htm" } << false;
    QTest::newRow("the lesson's settings") << QStringList { "urok.ini" } << false;
}

void TestLessonLocation::besideTheProgram()
{
    QFETCH(QStringList, files);
    QFETCH(bool, sample);
    InstalledTree tree;
    QVERIFY(tree.place(files));
    const QString &bin = tree.bin;
    const QString &sampleDir = tree.sampleDir;

    const LessonLocation location = locateLessonDirectory({}, bin);
    QCOMPARE(location.found, sample);
    QCOMPARE(location.directory, sample ? sampleDir : bin);
    // The message must name the text missing beside the program and leave out the sample, which
    // was not tried.
    if (!sample) {
        const QString message = lessonNotFoundMessage(location);
        QVERIFY2(message.contains(QDir::toNativeSeparators(bin + QStringLiteral("/tt.dll")))
                && !message.contains(QDir::toNativeSeparators(sampleDir)),
            qPrintable(message));
    }
}

void TestLessonLocation::notFoundMessage_data()
{
    QTest::addColumn<LessonLocation>("location");
    QTest::addColumn<QStringList>("named"); // what the message must name
    LessonLocation option { QStringLiteral("/home/t/lesson7"), { QStringLiteral("/home/t/lesson7") }, false, {} };
    QTest::newRow("named by --lesson") << option
                                       << QStringList { QDir::toNativeSeparators("/home/t/lesson7/tt.dll"),
                                              "файл не найден" };
    // Two directories were tried, so the message must name both, and the option with which a
    // lesson can be given.
    LessonLocation lookedUp { QStringLiteral("/usr/bin"),
        { QStringLiteral("/usr/bin"), QStringLiteral("/usr/share/urok/lessons/sample") }, false, {} };
#ifdef Q_OS_WIN
    // Stored with slashes, but the message must show the path with backslashes: "//server" becomes
    // "\\server".
    LessonLocation share { u"//server/уроки/урок 7"_s, { u"//server/уроки/урок 7"_s }, false, {} };
    QTest::newRow("a share, as Windows spells it")
        << share << QStringList { u"\\\\server\\уроки\\урок 7\\tt.dll"_s, u"файл не найден"_s };
#endif
    QTest::newRow("looked up") << lookedUp
                               << QStringList { "tt.dll", QDir::toNativeSeparators("/usr/bin"),
                                      QDir::toNativeSeparators("/usr/share/urok/lessons/sample"), "--lesson" };
}

void TestLessonLocation::notFoundMessage()
{
    QFETCH(LessonLocation, location);
    QFETCH(QStringList, named);
    const QString message = lessonNotFoundMessage(location);
    for (const QString &part : named)
        QVERIFY2(message.contains(part), qPrintable(message + QStringLiteral(" lacks ") + part));
    QVERIFY2(!message.contains(u'\n'), "the message is one line on stderr");
}

// The folder is made with the system's own calls on raw bytes, because a QString cannot carry its
// name. Both the search and the reading of a file must then tell a name lost in the encoding from
// a folder that does not exist.
void TestLessonLocation::folderNameNotInTheEncoding()
{
#ifndef Q_OS_UNIX
    QSKIP("names on Windows are UTF-16: every folder name can be spelled");
#else
    // "урок" in Windows-1251, as a folder unpacked from an old archive has
    // it: the bytes are not UTF-8, and the name Qt reads has U+FFFD in their
    // place, so no path spelled from it reaches the folder.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The parent's path is encoded the way Qt does it for file names; the last part is added as
    // bytes and goes through no conversion.
    const QByteArray folder = QFile::encodeName(root.path()) + "/\xF3\xF0\xEE\xEA";
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    const QByteArray textPath = folder + "/tt.dll";
    FILE *file = std::fopen(textPath.constData(), "w");
    QVERIFY(file && std::fputs("Title\r\n", file) >= 0 && std::fclose(file) == 0);

    const QString option = QString::fromLocal8Bit(folder); // as the command line gives it
    // Makes sure that the conversion really lost the name; otherwise the checks below would not be
    // testing this case.
    QVERIFY(option.contains(QChar::ReplacementCharacter));
    const LessonLocation location = locateLessonDirectory(option, QStringLiteral("/opt/urok/bin"));
    QVERIFY(!location.found);
    // The path is reported as it was given, with the replacement characters in it.
    QCOMPARE(location.lostInEncoding, QStringList { option });
    const QString message = lessonNotFoundMessage(location);
    QVERIFY2(message.contains(QStringLiteral("не записывается в кодировке файловой системы"))
            && !message.contains(QStringLiteral("не найден")),
        qPrintable(message));

    QByteArray bytes;
    // Reading a file under the lost path must give the same reason, not the one for a missing
    // file.
    const FileResult read = readWholeFile(option + QStringLiteral("/tt.dll"), bytes);
    QCOMPARE(read.reason, QStringLiteral("имя файла не записывается в кодировке файловой системы"));

    // A folder that is simply not there is still "not found".
    const QString missing = QDir(root.path()).filePath(QStringLiteral("\uFFFD-none"));
    QVERIFY(locateLessonDirectory(missing, QStringLiteral("/opt/urok/bin")).lostInEncoding.isEmpty());
    QCOMPARE(readWholeFile(missing + QStringLiteral("/tt.dll"), bytes).reason, QStringLiteral("файл не найден"));

    // QTemporaryDir cannot see these names to remove them.
    QVERIFY(::unlink(textPath.constData()) == 0 && ::rmdir(folder.constData()) == 0);
#endif
}

QTEST_GUILESS_MAIN(TestLessonLocation)
#include "tst_lessonlocation.moc"
