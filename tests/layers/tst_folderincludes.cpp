// The folders of src/ include one another in one direction only: io/ nothing
// above it; teacher/ (passwords and settings) io/ and state/ alone, so the
// tasks may ask it and it never asks them; widgets/ none of the windows that
// use it; the task, password and page windows not the main window's shell/.
// A back edge fails here, not in review.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {

QString sourceRoot()
{
    return QDir::cleanPath(QStringLiteral(UROK_FIXTURES "/../../src"));
}

// Every `#include "..."` of every file in `folder` (not its subfolders), as
// "file: included"; but a file's own meta-object code (X.cpp: X.moc), which
// the build makes from the file itself.
QStringList includesOf(const QString &folder)
{
    static const QRegularExpression include(
        QStringLiteral(R"(^\s*#\s*include\s*"([^"]+)\")"), QRegularExpression::MultilineOption);
    QStringList found;
    const QDir dir(sourceRoot() + u'/' + folder);
    const QStringList files = dir.entryList({ QStringLiteral("*.h"), QStringLiteral("*.cpp") }, QDir::Files);
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return { QStringLiteral("unreadable: ") + file.fileName() };
        const QString text = QString::fromUtf8(file.readAll());
        const QString ownMoc = QFileInfo(name).completeBaseName() + QStringLiteral(".moc");
        for (auto it = include.globalMatch(text); it.hasNext();) {
            const QString included = it.next().captured(1);
            if (!(name.endsWith(QLatin1String(".cpp")) && included == ownMoc))
                found << folder + u'/' + name + QStringLiteral(": ") + included;
        }
    }
    return found;
}

} // namespace

class TestFolderIncludes : public QObject
{
    Q_OBJECT

private slots:
    void noBackEdges_data();
    void noBackEdges();
};

void TestFolderIncludes::noBackEdges_data()
{
    QTest::addColumn<QString>("folder");
    // What an include of this folder may name; anything else is a back edge.
    QTest::addColumn<QString>("allowed");
    QTest::newRow("io") << "io"
                        << R"(^io/)";
    QTest::newRow("teacher") << "teacher"
                             << R"(^(io/|state/|teacher/(?!ui/)))";
    QTest::newRow("widgets") << "widgets"
                             << R"(^(?!shell/|[a-z]+/ui/)[a-z]+/)";
    QTest::newRow("exercises/ui") << "exercises/ui"
                                  << R"(^(?!shell/)[a-z]+/)";
    QTest::newRow("teacher/ui") << "teacher/ui"
                                << R"(^(?!shell/|exercises/)[a-z]+/)";
    QTest::newRow("pages/ui") << "pages/ui"
                              << R"(^(?!shell/)[a-z]+/)";
}

void TestFolderIncludes::noBackEdges()
{
    QFETCH(QString, folder);
    QFETCH(QString, allowed);
    const QStringList includes = includesOf(folder);
    QVERIFY2(!includes.isEmpty(), qPrintable(sourceRoot() + u'/' + folder + QStringLiteral(" includes nothing")));
    const QRegularExpression rule(allowed);
    QStringList backEdges;
    for (const QString &line : includes) {
        const QString included = line.section(QStringLiteral(": "), 1);
        if (!rule.match(included).hasMatch())
            backEdges << line;
    }
    QVERIFY2(backEdges.isEmpty(), qPrintable(backEdges.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestFolderIncludes)
#include "tst_folderincludes.moc"
