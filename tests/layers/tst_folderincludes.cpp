// The folders of src/ stand on floors, and a file includes its own folder
// and the floors below it, never its own floor or one above: io/ and state/
// nothing; the core none of the windows; widgets/ none of the windows that
// use it; the task and page windows not the main window's shell/. Every
// folder of src/ must have a floor, so a new folder fails here until it is
// given one, and a back edge fails here, not in review.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

// The floors, from the ground up: one row a folder. The numbers leave room,
// so that a folder between two floors is one row too.
const struct
{
    const char *folder;
    int floor;
} floors[] = {
    { "io", 0 },
    { "state", 0 },
    { "teacher", 5 }, // the passwords and settings, which the tasks ask
    { "reading", 10 },
    { "pages", 10 },
    { "exercises", 10 },
    { "console", 20 }, // the console commands, the last of the core
    { "editor", 25 }, // the lesson editor's model, above the console commands it reuses
    { "widgets", 30 }, // the floor of the windows
    { "teacher/ui", 40 }, // the password dialogs, the teacher's settings
    { "exercises/ui", 40 },
    { "pages/ui", 40 },
    { "editor/ui", 45 }, // «Редактор урока», above the password dialogs it reuses
    { "shell", 50 },
};

// Headers the build writes, at the top of its tree; they include nothing.
const char *const generatedHeaders[] = { "Version.h" };

QString sourceRoot()
{
    return QDir::cleanPath(QStringLiteral(UROK_FIXTURES "/../../src"));
}

std::optional<int> floorOf(const QString &folder)
{
    for (const auto &row : floors) {
        if (folder == QLatin1String(row.folder))
            return row.floor;
    }
    return std::nullopt;
}

// Every folder of src/ that holds a source file, relative to src/.
QStringList sourceFolders()
{
    QStringList found;
    QDirIterator it(
        sourceRoot(), { QStringLiteral("*.h"), QStringLiteral("*.cpp") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString folder = QDir(sourceRoot()).relativeFilePath(QFileInfo(it.next()).path());
        if (folder != u'.' && !found.contains(folder))
            found << folder;
    }
    return found;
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
    // Every folder found and every folder given a floor: a folder without a
    // floor fails its row, and so does a floor whose folder is gone.
    QStringList folders = sourceFolders();
    QVERIFY2(!folders.isEmpty(), qPrintable(sourceRoot() + QStringLiteral(" holds no sources")));
    for (const auto &row : floors) {
        if (!folders.contains(QLatin1String(row.folder)))
            folders << QLatin1String(row.folder);
    }
    std::sort(folders.begin(), folders.end());
    for (const QString &folder : folders)
        QTest::newRow(qPrintable(folder)) << folder;
}

void TestFolderIncludes::noBackEdges()
{
    QFETCH(QString, folder);
    const std::optional<int> floor = floorOf(folder);
    QVERIFY2(floor, qPrintable(QStringLiteral("src/%1 stands on no floor: give it a row in `floors`").arg(folder)));
    const QStringList includes = includesOf(folder);
    QVERIFY2(!includes.isEmpty(), qPrintable(sourceRoot() + u'/' + folder + QStringLiteral(" includes nothing")));
    QStringList backEdges;
    for (const QString &line : includes) {
        const QString included = line.section(QStringLiteral(": "), 1);
        const qsizetype slash = included.lastIndexOf(u'/');
        if (slash < 0) {
            if (std::find(std::begin(generatedHeaders), std::end(generatedHeaders), included)
                == std::end(generatedHeaders))
                backEdges << line + QStringLiteral(" (not in a folder)");
            continue;
        }
        const QString target = included.left(slash);
        const std::optional<int> targetFloor = floorOf(target);
        if (!targetFloor)
            backEdges << line + QStringLiteral(" (a folder on no floor)");
        else if (target != folder && *targetFloor >= *floor)
            backEdges << line;
    }
    QVERIFY2(backEdges.isEmpty(), qPrintable(backEdges.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestFolderIncludes)
#include "tst_folderincludes.moc"
