/*
 * Checks a freshly packaged .deb for the files it must install and the packages it must depend on.
 * Qt Test runs initTestCase first; it packages once and leaves the file listing and the Depends
 * field in members. The data-driven tests only look things up there, so Qt Test runs none of them
 * when that setup skips or fails.
 */
#include "BuildTree.h"

#include <QTemporaryDir>
#include <QTest>

// Builds the .deb from this build tree with scripts/ci/package.sh and reads it
// back with dpkg-deb.
class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void holdsTheFile_data();
    void holdsTheFile();
    void dependsOn_data();
    void dependsOn();

private:
    // Removed with its contents when the test object goes, so the package lasts as long as the
    // tests do.
    QTemporaryDir m_out;
    QString m_dpkgDeb;
    QString m_deb;
    QStringList m_contents;
    QString m_depends;
};

void TestPackage::initTestCase()
{
    m_dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
    if (m_dpkgDeb.isEmpty())
        QSKIP("dpkg-deb is not installed: the .deb can be neither built nor read");
    QVERIFY(m_out.isValid());

    const ProcessRun build = runProcess(buildtree::sourceDirectory() + QStringLiteral("/scripts/ci/package.sh"),
        { buildtree::directory(), m_out.path() }, QProcessEnvironment::systemEnvironment(), 120000);
    QVERIFY2(build.status == 0, qPrintable(build.out + build.err));
    // The path is the last line the script prints. Trimming comes first, or the final newline
    // would make that last section empty: "done\n/tmp/a/x.deb\n" gives "/tmp/a/x.deb".
    m_deb = build.out.trimmed().section(u'\n', -1);
    QVERIFY2(m_deb.startsWith(m_out.path()) && m_deb.endsWith(QStringLiteral(".deb")) && QFileInfo(m_deb).isFile(),
        qPrintable(build.out));

    // Five columns come before the path, parted by runs of spaces. Taking field 5 to the end keeps
    // a name with a space, such as "passive voice.htm", whole.
    const ProcessRun list = runProcess(m_dpkgDeb, { QStringLiteral("--contents"), m_deb });
    QVERIFY2(list.status == 0, qPrintable(list.err));
    // "-rw-r--r-- root/root 2627 2026-01-01 00:00 ./usr/share/urok/lessons/sample/tt.dll"
    for (const QString &line : list.out.split(u'\n', Qt::SkipEmptyParts))
        m_contents << line.section(u' ', 5, -1, QString::SectionSkipEmpty);

    const ProcessRun fields = runProcess(m_dpkgDeb, { QStringLiteral("--field"), m_deb, QStringLiteral("Depends") });
    QVERIFY2(fields.status == 0, qPrintable(fields.err));
    m_depends = fields.out.trimmed();
}

void TestPackage::holdsTheFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("program") << "./usr/bin/urok";
    QTest::newRow("lesson text") << "./usr/share/urok/lessons/sample/tt.dll";
    QTest::newRow("grammar table") << "./usr/share/urok/lessons/sample/passive voice.htm";
    QTest::newRow("answer key") << "./usr/share/urok/lessons/sample/flag5.dll";
    QTest::newRow("desktop entry") << "./usr/share/applications/io.github.urok.urok.desktop";
    QTest::newRow("metainfo") << "./usr/share/metainfo/io.github.urok.urok.metainfo.xml";
    QTest::newRow("scalable icon") << "./usr/share/icons/hicolor/scalable/apps/urok.svg";
    QTest::newRow("64 px icon") << "./usr/share/icons/hicolor/64x64/apps/urok.png";
    QTest::newRow("teacher's guide") << "./usr/share/doc/urok/ru/teacher-guide.md";
}

void TestPackage::holdsTheFile()
{
    QFETCH(QString, path);
    // Whole paths are compared, so a row needs the leading "./" that dpkg-deb prints.
    QVERIFY2(m_contents.contains(path), qPrintable(m_contents.join(u'\n')));
}

void TestPackage::dependsOn_data()
{
    QTest::addColumn<QString>("package");
    for (const char *name : { "libqt6core6", "libqt6gui6", "libqt6widgets6", "qt6-base-abi", "libsodium23", "zlib1g",
             "libfontconfig1", "qt6-qpa-plugins", "qt6-translations-l10n", "fonts-liberation", "fonts-dejavu-core" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestPackage::dependsOn()
{
    QFETCH(QString, package);
    QStringList names;
    // Only the name is kept: " zlib1g (>= 1.2)" becomes "zlib1g". Versions go unchecked, and of
    // alternatives "a | b" only "a" counts.
    for (const QString &entry : m_depends.split(u',', Qt::SkipEmptyParts))
        names << entry.trimmed().section(u' ', 0, 0);
    QVERIFY2(names.contains(package), qPrintable(m_depends));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
