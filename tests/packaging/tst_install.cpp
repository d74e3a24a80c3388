/*
 * Installs the build tree once into a temporary directory and checks what arrived there: the files
 * byte for byte, the icon, the desktop entry, and the program itself, run as a separate process.
 * Qt Test runs initTestCase before the other slots, and they depend on it: it fills the temporary
 * directory and finds the source directory, from which the rows and the expected bytes are read.
 * The runs get temporary working or configuration directories where the caller's own could change
 * the result.
 */
#include "BuildTree.h"

#include "support/Files.h"

#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

// Installs the build tree into a temporary DESTDIR, as a package build or an
// administrator would, and runs what was installed.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installsTheFiles_data();
    void installsTheFiles();
    void iconIs64Pixels();
    void runsOnTheInstalledSampleLesson();
    void desktopEntryStartsTheInstalledProgram_data();
    void desktopEntryStartsTheInstalledProgram();
    void newLessonTakesTheInstalledGrammarPages();
    void validates_data();
    void validates();

private:
    // DESTDIR goes in front of the prefix, so with --prefix /usr the program "bin/urok" lies at
    // <temporary directory>/usr/bin/urok.
    QString installed(const QString &relative) const { return m_destDir.path() + QStringLiteral("/usr/") + relative; }

    // A member, so that the installed tree outlives initTestCase and serves every slot; it is
    // deleted together with the test object.
    QTemporaryDir m_destDir;
    // The top of the source tree, set by initTestCase; the expected files are read from under it.
    QString m_source;
};

// A failure here makes Qt Test skip the remaining slots, so they may take the installed tree for
// granted.
void TestInstall::initTestCase()
{
    QVERIFY(m_destDir.isValid());
    m_source = buildtree::sourceDirectory();
    // With an empty value the later paths would start at the root of the file system, as in
    // "/docs/ru".
    QVERIFY2(!m_source.isEmpty(), "no CMakeCache.txt above the executable");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // CMake puts DESTDIR before the absolute install paths. Without it, the prefix /usr below
    // would mean the machine's real /usr.
    env.insert(QStringLiteral("DESTDIR"), m_destDir.path());
    // The CMake named in the cache, the one this tree is configured with, which need not be the
    // first in PATH.
    const ProcessRun run = runProcess(buildtree::cacheValue(QStringLiteral("CMAKE_COMMAND")),
        { QStringLiteral("--install"), buildtree::directory(), QStringLiteral("--prefix"), QStringLiteral("/usr") },
        env);
    QVERIFY2(run.status == 0, qPrintable(run.out + run.err));
}

// In each row the first path is relative to the installed /usr and the second to the source
// directory. The rows for the guide and the sample are made from directory listings, so a new file
// there is expected in the installation without a change here.
void TestInstall::installsTheFiles_data()
{
    QTest::addColumn<QString>("installedPath");
    QTest::addColumn<QString>("sourcePath"); // its bytes must arrive unchanged

    const QString appId = QStringLiteral("io.github.urok.urok");
    QTest::newRow("desktop entry") << "share/applications/" + appId + ".desktop"
                                   << "packaging/" + appId + ".desktop";
    QTest::newRow("metainfo") << "share/metainfo/" + appId + ".metainfo.xml"
                              << "packaging/" + appId + ".metainfo.xml";
    QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/urok.svg"
                                   << "packaging/urok.svg";
    QTest::newRow("64 px icon") << "share/icons/hicolor/64x64/apps/urok.png"
                                << "packaging/urok.png";
    QTest::newRow("readme") << "share/doc/urok/README.md"
                            << "README.md";

    // Every page of the teacher's guide, in Russian.
    const QStringList guide
        = QDir(m_source + QStringLiteral("/docs/ru")).entryList({ QStringLiteral("*.md") }, QDir::Files);
    // A missing directory gives an empty list, which would add no rows and let the test pass
    // without looking at the guide. One page known to exist rules that out.
    QVERIFY(guide.contains(QStringLiteral("teacher-guide.md")));
    for (const QString &name : guide)
        QTest::newRow(qPrintable(QStringLiteral("guide: ") + name)) << "share/doc/urok/ru/" + name << "docs/ru/" + name;

    // Every file of the sample lesson, the Windows-1251 bytes and the names
    // with spaces ("passive voice.htm") included.
    const QDir sample(QStringLiteral(UROK_SAMPLE_LESSON));
    const QStringList files = sample.entryList(QDir::Files);
    // The same guard for the sample. The names are listed from UROK_SAMPLE_LESSON but the bytes
    // are compared with lessons/sample in the source directory, so both must hold the same names.
    QVERIFY(files.contains(QStringLiteral("tt.dll")));
    for (const QString &name : files)
        QTest::newRow(qPrintable(QStringLiteral("sample: ") + name))
            << "share/urok/lessons/sample/" + name << "lessons/sample/" + name;
}

void TestInstall::installsTheFiles()
{
    QFETCH(QString, installedPath);
    QFETCH(QString, sourcePath);
    // Checked before the contents, so that a missing file is reported by its path and not as a
    // difference in bytes.
    QVERIFY2(QFileInfo(installed(installedPath)).isFile(), qPrintable(installedPath));
    QCOMPARE(readFile(installed(installedPath)), readFile(m_source + u'/' + sourcePath));
}

void TestInstall::iconIs64Pixels()
{
    // If the file is missing or is not a readable image, QImage is null and its size is 0x0, so
    // the comparison of sizes fails too.
    const QImage icon(installed(QStringLiteral("share/icons/hicolor/64x64/apps/urok.png")));
    QCOMPARE(icon.size(), QSize(64, 64));
    // This looks at the pixel format only: the image can carry transparency, whether or not some
    // pixel uses it.
    QVERIFY(icon.hasAlphaChannel());
}

void TestInstall::runsOnTheInstalledSampleLesson()
{
    const QString executable = installed(QStringLiteral("bin/urok"));
    QVERIFY(QFileInfo(executable).isExecutable());
    // Nothing beside the installed program is a lesson: it must find the
    // sample through its own location, DESTDIR and all.
    QVERIFY(!QFileInfo::exists(installed(QStringLiteral("bin/tt.dll"))));

    QTemporaryDir elsewhere; // the working directory plays no part
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform needs no display, so the windows can be created on a build machine
    // without one.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const ProcessRun run
        = runProcess(executable, { QStringLiteral("--exit-when-shown") }, env, 30000, elsewhere.path());
    QVERIFY2(run.status == 0, qPrintable(QStringLiteral("status %1: %2").arg(run.status).arg(run.err)));
    // Status 0 is not enough: a message with the program's own prefix fails the run as well, while
    // other output on stderr is let through.
    QVERIFY2(!run.err.contains(u"urok:"), qPrintable(run.err));
}

void TestInstall::desktopEntryStartsTheInstalledProgram_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("folder"); // what %f stands for
    QTest::addColumn<bool>("remembers"); // whether the run keeps the lesson as the last one; else it writes nothing
    // With no folder the test ends after checking the entry's text, so the last column is not read
    // for this row.
    QTest::newRow("menu entry") << "Desktop Entry"
                                << "urok --choose-lesson %f" << QString() << true;
    QTest::newRow("a folder opened with urok")
        << "Desktop Entry"
        << "urok --choose-lesson %f" << installed(QStringLiteral("share/urok/lessons/sample")) << true;
    // The actions are groups of their own in the entry, each with its own Exec line; none of the
    // three may leave a trace in the configuration.
    QTest::newRow("action «Урок-образец»") << "Desktop Action sample-lesson"
                                           << "urok --sample-lesson" << QString() << false;
    QTest::newRow("action «Настройки учителя»") << "Desktop Action teacher-settings"
                                                << "urok --teacher-settings" << QString() << false;
    // No last lesson in a fresh configuration: the folder dialog comes up.
    QTest::newRow("action «Редактор урока»") << "Desktop Action edit-lesson"
                                             << "urok --edit-lesson" << QString() << false;
}

// First checks the text of the entry, then starts the installed program with the arguments of the
// row's Exec line and looks at what it wrote to its configuration.
void TestInstall::desktopEntryStartsTheInstalledProgram()
{
    QFETCH(QString, group);
    QFETCH(QString, exec);
    QFETCH(QString, folder);
    QFETCH(bool, remembers);
    // The entry's groups, read as the desktop reads them.
    const QString entry
        = QString::fromUtf8(readFile(installed(QStringLiteral("share/applications/io.github.urok.urok.desktop"))));
    // Group name, then key, then value. "[Desktop Action edit-lesson]" sets the current group, and
    // "Exec=urok --edit-lesson" below it is stored there under "Exec". The split is at the first
    // "=", so a value may contain more of them.
    QMap<QString, QMap<QString, QString>> groups;
    QString current;
    for (const QString &line : entry.split(u'\n')) {
        if (line.startsWith(u'[') && line.endsWith(u']'))
            current = line.mid(1, line.size() - 2);
        else if (line.contains(u'='))
            groups[current].insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    QCOMPARE(groups.value(group).value(QStringLiteral("Exec")), exec);
    // A handler of inode/directory becomes, on some desktops, the way every
    // folder opens: the entry claims no type, and a folder reaches it only
    // when handed over on purpose (dropped on it, or opened with it).
    QVERIFY(!groups.value(QStringLiteral("Desktop Entry")).contains(QStringLiteral("MimeType")));
    // Each name in this list refers to a group "Desktop Action <name>", so the names here and the
    // groups checked below must agree.
    QCOMPARE(groups.value(QStringLiteral("Desktop Entry")).value(QStringLiteral("Actions")),
        QStringLiteral("sample-lesson;teacher-settings;edit-lesson;"));
    QCOMPARE(groups.value(QStringLiteral("Desktop Action sample-lesson")).value(QStringLiteral("Name[ru]")),
        QStringLiteral("Урок-образец"));
    QCOMPARE(groups.value(QStringLiteral("Desktop Action teacher-settings")).value(QStringLiteral("Name[ru]")),
        QStringLiteral("Настройки учителя"));
    QCOMPARE(groups.value(QStringLiteral("Desktop Action edit-lesson")).value(QStringLiteral("Name[ru]")),
        QStringLiteral("Редактор урока"));
    if (exec.contains(u"%f") && folder.isEmpty())
        return; // the folder dialog, driven in shell_tst_lessonchooser

    // Drops the leading "urok", since the installed executable is started by its full path. "urok
    // --choose-lesson %f" leaves "--choose-lesson" and "%f"; the folder is put in after the split,
    // so spaces in its path cannot break it into several arguments.
    QStringList arguments = exec.split(u' ').mid(1);
    arguments.replaceInStrings(QStringLiteral("%f"), folder);
    QTemporaryDir elsewhere, config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An empty configuration of its own: the run neither sees a last lesson of the user who runs
    // the test nor changes that user's settings.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const ProcessRun run = runProcess(installed(QStringLiteral("bin/urok")),
        arguments << QStringLiteral("--exit-when-shown"), env, 30000, elsewhere.path());
    QVERIFY2(run.status == 0 && run.out == u"shown\n",
        qPrintable(QStringLiteral("status %1: %2").arg(run.status).arg(run.err)));
    if (!remembers) {
        // Hidden entries are listed too, so that a dot file counts as something written.
        QStringList written = QDir(config.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // The folder dialog that came up keeps Qt's own history there.
        if (group == u"Desktop Action edit-lesson")
            written.removeAll(QStringLiteral("QtProject.conf"));
        QCOMPARE(written, QStringList());
        return;
    }
    // The installed sample, wherever the prefix: the last lesson opened.
    const QString state = QString::fromUtf8(readFile(config.filePath(QStringLiteral("urok/state.ini"))));
    // Only the end of the path is compared, as the part before /usr is the temporary directory and
    // differs from run to run.
    QVERIFY2(state.contains(QStringLiteral("/usr/share/urok/lessons/sample")), qPrintable(state));
}

void TestInstall::newLessonTakesTheInstalledGrammarPages()
{
    QTemporaryDir work;
    const QString text = work.filePath(QStringLiteral("text.txt"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("A Title\n\nSome words.\n");
    // Closing writes out the buffered text; the program started below would otherwise find an
    // empty or partial file.
    file.close();
    // Only the path is made here, not the directory: the program is given a lesson that does not
    // exist yet.
    const QString lesson = work.filePath(QStringLiteral("lesson"));
    const ProcessRun run = runProcess(installed(QStringLiteral("bin/urok")),
        { QStringLiteral("--new-lesson"), lesson, text }, environmentWithoutDisplay());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // The pages must equal the installed sample's, byte for byte; one of the names has a space in
    // it.
    for (const char *page : { "infinitive.htm", "passive voice.htm" })
        QCOMPARE(readFile(QDir(lesson).filePath(QString::fromLatin1(page))),
            readFile(installed(QStringLiteral("share/urok/lessons/sample/") + QString::fromLatin1(page))));
}

void TestInstall::validates_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    // The directory above usr, because validate-tree expects the root of a file system and looks
    // for usr/share below it.
    const QString root = m_destDir.path();
    QTest::newRow("desktop entry") << "desktop-file-validate"
                                   << QStringList { root + "/usr/share/applications/io.github.urok.urok.desktop" };
    QTest::newRow("metainfo") << "appstreamcli"
                              << QStringList { "validate", "--no-net",
                                     root + "/usr/share/metainfo/io.github.urok.urok.metainfo.xml" };
    // The tree as a whole: the metainfo's launchable names an installed desktop entry.
    QTest::newRow("installed tree") << "appstreamcli" << QStringList { "validate-tree", "--no-net", root };
}

void TestInstall::validates()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    // The validators are optional: without one its rows are skipped, not failed.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        QSKIP(qPrintable(tool + QStringLiteral(" is not installed (scripts/install-deps.sh installs it)")));
    const ProcessRun run = runProcess(program, arguments);
    // Both streams are joined, so that the search for warnings does not depend on which one a tool
    // prints to.
    const QString output = run.out + run.err;
    QVERIFY2(run.status == 0, qPrintable(output));
    // desktop-file-validate passes warnings with status 0
    QVERIFY2(!output.contains(u"warning:", Qt::CaseInsensitive), qPrintable(output));
}

// No GUI application is needed here: QImage works without one, and the installed program runs in
// its own process.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
