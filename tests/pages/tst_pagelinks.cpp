/*
 * Checks what is decided about an address found on a lesson page: a link shows a page, jumps to a
 * place, opens in the browser or is ignored, while a picture or style sheet is a local file,
 * embedded data or something elsewhere. One folder tree is built in a temporary directory before
 * the first test, and the tables name files in it. Their rows hold placeholders for the folders,
 * which each test slot replaces with real paths before it calls the function under test. The slots
 * leave the tree as it is, so they don't depend on each other's order.
 */
#include "pages/PageLinks.h"
#include "pages/PageResources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#else
#include <windows.h>
#endif

using namespace urok;
using namespace Qt::StringLiterals;

// Makes the two enums known to Qt's meta-type system, which table columns rely on. The macro
// specialises a Qt template, so it has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(PageLink::Action)
Q_DECLARE_METATYPE(PageResource::Source)

// Links are decided against a lesson directory that holds a few pages, a
// program and a folder, beside a folder outside the lesson.
class PageLinksTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the first test; if a check in it fails, the tests are
    // not run.
    void initTestCase();
    void decidesLinks_data();
    void decidesLinks();
    void translationOnlyInItsOwnWindow_data();
    void translationOnlyInItsOwnWindow();
    void decidesResources_data();
    void decidesResources();

private:
    // Removes the whole tree when the test object is destroyed. The two paths below lie inside it
    // and are empty until initTestCase() has run.
    QTemporaryDir m_root;
    QString m_lesson;
    QString m_outside;
};

void PageLinksTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    QDir root(m_root.path());
    // mkpath() makes missing parents too, so this one call creates the lesson folder and its
    // subfolder.
    QVERIFY(root.mkpath(u"lesson/slovar1_files"_s));
    QVERIFY(root.mkpath(u"outside"_s));
    m_lesson = root.filePath(u"lesson"_s);
    m_outside = root.filePath(u"outside"_s);
    for (const QString &name : { u"lesson/slovar1.htm"_s, u"lesson/gerund.htm"_s, u"lesson/passive voice.htm"_s,
             u"lesson/slovar1_files/notes.html"_s, u"lesson/slovar1_files/image001.png"_s, u"lesson/run.bat"_s,
             u"lesson/urok.exe"_s, u"outside/other.htm"_s, u"lesson/Infinitive.HTM"_s }) {
        // The files stay empty, so what the tests expect rests on where a file lies and what it is
        // called, not on its contents. Each one is closed when it goes out of scope.
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
#ifdef Q_OS_UNIX
    // A link inside the lesson that leads out of it (Windows: symbolic links
    // need a privilege there, and Qt makes .lnk shortcuts instead).
    QVERIFY(QFile::link(m_outside, root.filePath(u"lesson/escape"_s)));
    // The target comes first and the new name second. alias.htm looks like a page of the lesson by
    // its path, and only following the link shows that it lies outside.
    QVERIFY(QFile::link(root.filePath(u"outside/other.htm"_s), root.filePath(u"lesson/alias.htm"_s)));
#endif
    // The translation, under other names that reach it, and a page of the
    // same name that is not it.
    for (const QString &name : { u"lesson/translate.htm"_s, u"lesson/slovar1_files/translate.htm"_s }) {
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
#ifdef Q_OS_UNIX
    // A symbolic link: resolving the path of perevod.htm leads to translate.htm.
    QVERIFY(QFile::link(root.filePath(u"lesson/translate.htm"_s), root.filePath(u"lesson/perevod.htm"_s)));
    // A hard link is a second name for the same file, with no target to follow. The resolved path
    // stays hard.htm, so comparing paths can't reveal the translation; the files themselves have
    // to be compared. link() returns 0 on success.
    QCOMPARE(::link(QFile::encodeName(root.filePath(u"lesson/translate.htm"_s)).constData(),
                 QFile::encodeName(root.filePath(u"lesson/hard.htm"_s)).constData()),
        0);
#else
    // NTFS has hard links too.
    QVERIFY(CreateHardLinkW(QDir::toNativeSeparators(root.filePath(u"lesson/hard.htm"_s)).toStdWString().c_str(),
        QDir::toNativeSeparators(root.filePath(u"lesson/translate.htm"_s)).toStdWString().c_str(), nullptr));
#endif
}

void PageLinksTest::decidesLinks_data()
{
    using A = PageLink::Action;
    QTest::addColumn<QString>("href"); // "$L" and "$O" stand for the two folders
    QTest::addColumn<PageLink::Action>("action");
    QTest::addColumn<QString>("page"); // relative to the lesson
    QTest::addColumn<QString>("anchor");

    QTest::newRow("page beside") << u"gerund.htm"_s << A::ShowPage << u"gerund.htm"_s << QString();
    QTest::newRow("name with an encoded space")
        << u"passive%20voice.htm"_s << A::ShowPage << u"passive voice.htm"_s << QString();
    // QUrl accepts a plain space by default and treats it like %20, so this row and the one before
    // must end at the same file.
    QTest::newRow("name with a plain space")
        << u"passive voice.htm"_s << A::ShowPage << u"passive voice.htm"_s << QString();
    QTest::newRow("page in a subfolder") << u"slovar1_files/notes.html"_s << A::ShowPage
                                         << u"slovar1_files/notes.html"_s << QString();
    QTest::newRow("page and place") << u"gerund.htm#forms"_s << A::ShowPage << u"gerund.htm"_s << u"forms"_s;
    // Lessons are made on Windows, which ignores the case of names.
    QTest::newRow("name in another case") << u"GERUND.htm"_s << A::ShowPage << u"gerund.htm"_s << QString();
    // The expected name is the one on disk, Infinitive.HTM, not the spelling of the link.
    QTest::newRow("the folder spells it otherwise")
        << u"infinitive.htm"_s << A::ShowPage << u"Infinitive.HTM"_s << QString();
    // A page that does not exist is still a page to show; its absence plays no part in this
    // decision.
    QTest::newRow("missing page of the lesson") << u"missing.htm"_s << A::ShowPage << u"missing.htm"_s << QString();
    QTest::newRow("file URL into the lesson")
        << u"file://$L/gerund.htm"_s << A::ShowPage << u"gerund.htm"_s << QString();
    // The path leaves the lesson and comes back, so it has to be judged after the .. is worked
    // out, not by how it begins.
    QTest::newRow("round trip out and back")
        << u"../lesson/gerund.htm"_s << A::ShowPage << u"gerund.htm"_s << QString();
    QTest::newRow("place on this page") << u"#top"_s << A::ShowAnchor << QString() << u"top"_s;
    // Naming the current page together with a place gives the same result as the bare #top: a
    // jump, with no page set.
    QTest::newRow("this page by name, with a place") << u"slovar1.htm#top"_s << A::ShowAnchor << QString() << u"top"_s;

    QTest::newRow("http") << u"http://example.com/words"_s << A::OpenInBrowser << QString() << QString();
    QTest::newRow("https, upper case") << u"HTTPS://example.com"_s << A::OpenInBrowser << QString() << QString();

    // The scheme alone is not enough for the browser: this address has no host to go to.
    QTest::newRow("http without a host") << u"http:words.htm"_s << A::Ignore << QString() << QString();
    QTest::newRow("page outside the lesson") << u"../outside/other.htm"_s << A::Ignore << QString() << QString();
    QTest::newRow("file URL outside") << u"file://$O/other.htm"_s << A::Ignore << QString() << QString();
#ifdef Q_OS_UNIX
    // Read as text, the path stays within the lesson; the folder link on the way takes it to the
    // outside folder.
    QTest::newRow("through a folder link out") << u"escape/other.htm"_s << A::Ignore << QString() << QString();
    QTest::newRow("through a file link out") << u"alias.htm"_s << A::Ignore << QString() << QString();
#endif
    QTest::newRow("the lesson folder itself") << u"../lesson"_s << A::Ignore << QString() << QString();
    // This file and the next two exist inside the lesson but are not pages, so lying in the right
    // folder is not enough.
    QTest::newRow("a program") << u"urok.exe"_s << A::Ignore << QString() << QString();
    QTest::newRow("a batch file") << u"run.bat"_s << A::Ignore << QString() << QString();
    QTest::newRow("a picture") << u"slovar1_files/image001.png"_s << A::Ignore << QString() << QString();
    QTest::newRow("network share") << u"file://server/share/page.htm"_s << A::Ignore << QString() << QString();
    // QUrl reads the drive letter as a scheme named "c", so the address counts as one of an
    // unknown kind.
    QTest::newRow("drive path") << u"C:/Windows/notepad.exe"_s << A::Ignore << QString() << QString();
    QTest::newRow("mailto") << u"mailto:teacher@example.com"_s << A::Ignore << QString() << QString();
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << A::Ignore << QString() << QString();
    QTest::newRow("ftp") << u"ftp://example.com/page.htm"_s << A::Ignore << QString() << QString();
    QTest::newRow("data") << u"data:text/html,<b>x</b>"_s << A::Ignore << QString() << QString();
    QTest::newRow("empty") << QString() << A::Ignore << QString() << QString();
}

void PageLinksTest::decidesLinks()
{
    QFETCH(QString, href);
    QFETCH(PageLink::Action, action);
    QFETCH(QString, page);
    QFETCH(QString, anchor);

#ifdef Q_OS_WIN
    // A file URL of a drive's path: file:///C:/...
    href.replace(u"file://$"_s, u"file:///$"_s);
#endif
    href.replace(u"$L"_s, m_lesson).replace(u"$O"_s, m_outside);
    const QString current = QDir(m_lesson).filePath(u"slovar1.htm"_s);
    const PageLink link = resolvePageLink(QUrl(href), current, m_lesson);

    QCOMPARE(link.action, action);
    QCOMPARE(link.anchor, anchor);
    // Absolute paths are compared because missing.htm has no canonical one: canonicalFilePath()
    // returns an empty string for a file that does not exist. For the other actions the page must
    // be empty, so no stale path is left behind.
    if (action == PageLink::Action::ShowPage)
        QCOMPARE(QFileInfo(link.page).absoluteFilePath(), QFileInfo(QDir(m_lesson).filePath(page)).absoluteFilePath());
    else
        QVERIFY(link.page.isEmpty());
    // The address is filled in for the browser alone; a caller can't find one on an ignored link.
    if (action == PageLink::Action::OpenInBrowser)
        QCOMPARE(link.url, QUrl(href));
    else
        QVERIFY(link.url.isEmpty());
}

// The translation page can't be reached by a link from another page, whatever name or route the
// link uses. Links within it and from it to other pages work as usual.
void PageLinksTest::translationOnlyInItsOwnWindow_data()
{
    using A = PageLink::Action;
    QTest::addColumn<QString>("from"); // the page that holds the link
    QTest::addColumn<QString>("href");
    QTest::addColumn<PageLink::Action>("action");

    const QString dictionary = u"slovar1.htm"_s;
    QTest::newRow("by name") << dictionary << u"translate.htm"_s << A::Ignore;
    QTest::newRow("with a place") << dictionary << u"translate.htm#p2"_s << A::Ignore;
    QTest::newRow("with a query") << dictionary << u"translate.htm?x=1"_s << A::Ignore;
    QTest::newRow("in capitals") << dictionary << u"TRANSLATE.HTM"_s << A::Ignore;
    QTest::newRow("round about") << dictionary << u"slovar1_files/../translate.htm"_s << A::Ignore;
    // The link is resolved against the folder of the page that holds it, so from slovar1_files the
    // .. leads back to the lesson folder.
    QTest::newRow("from a subfolder's page") << u"slovar1_files/notes.html"_s << u"../translate.htm"_s << A::Ignore;
    QTest::newRow("file URL") << dictionary << u"file://$L/translate.htm"_s << A::Ignore;
#ifdef Q_OS_UNIX
    QTest::newRow("a link to it") << dictionary << u"perevod.htm"_s << A::Ignore;
#endif
    QTest::newRow("a hard link to it") << dictionary << u"hard.htm"_s << A::Ignore;
    // Same file name, different file: the rule must go by the file itself, not by the name
    // translate.htm.
    QTest::newRow("another page of that name") << dictionary << u"slovar1_files/translate.htm"_s << A::ShowPage;
    QTest::newRow("another page") << dictionary << u"gerund.htm"_s << A::ShowPage;
    // The current page is the translation already, so this is a jump within it and not a way into
    // it.
    QTest::newRow("within the translation") << u"translate.htm"_s << u"translate.htm#p2"_s << A::ShowAnchor;
    QTest::newRow("from the translation on") << u"translate.htm"_s << u"slovar1.htm"_s << A::ShowPage;
}

void PageLinksTest::translationOnlyInItsOwnWindow()
{
    QFETCH(QString, from);
    QFETCH(QString, href);
    QFETCH(PageLink::Action, action);
#ifdef Q_OS_WIN
    // A file URL of a drive's path: file:///C:/...
    href.replace(u"file://$"_s, u"file:///$"_s);
#endif
    // No row of this table uses $O, so one placeholder is enough here.
    href.replace(u"$L"_s, m_lesson);
    const PageLink link = resolvePageLink(QUrl(href), QDir(m_lesson).filePath(from), m_lesson);
    QCOMPARE(link.action, action);
    if (action == PageLink::Action::Ignore)
        QVERIFY(link.page.isEmpty());
}

// Pictures and style sheets, as the page window loads them and the lesson
// check judges them.
void PageLinksTest::decidesResources_data()
{
    using S = PageResource::Source;
    QTest::addColumn<QString>("name"); // "$L" and "$O" stand for the two folders
    QTest::addColumn<PageResource::Source>("source");
    QTest::addColumn<QString>("file"); // LocalFile: the file read

    QTest::newRow("beside the page") << u"slovar1_files/image001.png"_s << S::LocalFile
                                     << u"$L/slovar1_files/image001.png"_s;
    QTest::newRow("query and fragment dropped")
        << u"slovar1_files/image001.png?v=2#x"_s << S::LocalFile << u"$L/slovar1_files/image001.png"_s;
    QTest::newRow("out and back") << u"../lesson/./slovar1_files/image001.png"_s << S::LocalFile
                                  << u"$L/slovar1_files/image001.png"_s;
    // LocalFile says where the file would be, not that it is there.
    QTest::newRow("a file not there") << u"nothing.png"_s << S::LocalFile << u"$L/nothing.png"_s;
#ifdef Q_OS_UNIX
    // A link that leads out of the lesson is followed here, while decidesLinks() expects it to be
    // ignored. The expected path is in the real outside folder, although x.png does not exist
    // there.
    QTest::newRow("through a folder link out") << u"escape/x.png"_s << S::LocalFile << u"$O/x.png"_s;
#endif
    // A page is accepted as well: the kind of file is not judged at this point.
    QTest::newRow("file URL") << u"file://$L/gerund.htm"_s << S::LocalFile << u"$L/gerund.htm"_s;
    // An address with an empty path resolves to the current page, and then the query is dropped.
    QTest::newRow("a query alone: the page") << u"?x=1"_s << S::LocalFile << u"$L/slovar1.htm"_s;
    // Still a local file by its scheme, but with an empty path, so there is nothing to read.
    QTest::newRow("file: naming no path") << u"file:"_s << S::LocalFile << QString();

    QTest::newRow("data") << u"data:image/png;base64,AA=="_s << S::Embedded << QString();
    QTest::newRow("data, upper case") << u"DATA:image/gif,GIF89a"_s << S::Embedded << QString();

    QTest::newRow("http") << u"http://example.com/p.png"_s << S::Elsewhere << QString();
    QTest::newRow("network share") << u"file://server/share/p.png"_s << S::Elsewhere << QString();
    QTest::newRow("ftp") << u"ftp://example.com/p.png"_s << S::Elsewhere << QString();
    QTest::newRow("drive path") << u"C:/Windows/p.png"_s << S::Elsewhere << QString();
}

void PageLinksTest::decidesResources()
{
    QFETCH(QString, name);
    QFETCH(PageResource::Source, source);
    QFETCH(QString, file);

#ifdef Q_OS_WIN
    // A file URL of a drive's path: file:///C:/...
    name.replace(u"file://$"_s, u"file:///$"_s);
#endif
    name.replace(u"$L"_s, m_lesson).replace(u"$O"_s, m_outside);
    // The result has links resolved, so the expected path must start from resolved folders too. On
    // macOS, for one, the temporary directory is itself reached through a link, and the plain
    // paths would differ.
    file.replace(u"$L"_s, QFileInfo(m_lesson).canonicalFilePath())
        .replace(u"$O"_s, QFileInfo(m_outside).canonicalFilePath());
    const QString current = QDir(m_lesson).filePath(u"slovar1.htm"_s);
    const PageResource resource = pageResource(QUrl(name), current);

    QCOMPARE(resource.source, source);
    // Embedded and Elsewhere rows expect an empty file here, so neither kind can pass for
    // something on disk.
    QCOMPARE(resource.file, file);
    // What the window reads: that file, or nothing.
    QCOMPARE(pageResourceFile(QUrl(name), current), file);
}

QTEST_GUILESS_MAIN(PageLinksTest)
#include "tst_pagelinks.moc"
