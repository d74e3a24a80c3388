#include "pages/PageLinks.h"

#include "io/LessonFileNames.h"

#include "pages/PageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#elif defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

namespace urok {

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity PathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity PathCase = Qt::CaseSensitive;
#endif

bool isPageFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(u"htm", Qt::CaseInsensitive) == 0 || suffix.compare(u"html", Qt::CaseInsensitive) == 0;
}

// Whether `path` is the lesson's translate.htm under any name that reaches
// it: another spelling of its name, a link to it, or a second hard link.
bool isTranslationPage(const QString &path, const QString &lessonDir)
{
    const QString root = QFileInfo(lessonDir).canonicalFilePath();
    const QString target = resolvedFilePath(path);
    if (root.isEmpty())
        return false;
    const QFileInfo info(target);
    if (info.fileName().compare(QLatin1String(TranslationPage), Qt::CaseInsensitive) == 0
        && QFileInfo(info.path()).canonicalFilePath() == root)
        return true;
    const QString translation = QDir(root).filePath(QLatin1String(TranslationPage));
#ifdef Q_OS_UNIX
    struct stat a
    {
    }, b {};
    if (::stat(QFile::encodeName(target).constData(), &a) == 0
        && ::stat(QFile::encodeName(translation).constData(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#elif defined(Q_OS_WIN)
    // The volume and the file's index, which every hard link shares. Opened
    // for no access at all, so that no lock of another program stands in the way.
    const auto identify = [](const QString &file, BY_HANDLE_FILE_INFORMATION &identity) {
        const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(file).utf16()), 0,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
            nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        const bool known = GetFileInformationByHandle(handle, &identity) != 0;
        CloseHandle(handle);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION a {}, b {};
    if (identify(target, a) && identify(translation, b))
        return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh
            && a.nFileIndexLow == b.nFileIndexLow;
#endif
    return target.compare(resolvedFilePath(translation), PathCase) == 0;
}

} // namespace

// Stopping at the folder alone would take a missing folder behind a
// link out of the lesson for one inside it.
QString resolvedFilePath(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString existing = absolute;
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        const QString parent = info.path();
        if (parent == existing)
            return absolute;
        rest.prepend(u'/' + info.fileName());
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return absolute;
    return canonical.endsWith(u'/') ? canonical + rest.mid(1) : canonical + rest;
}

bool isLocalFileUrl(const QUrl &url)
{
    return url.isValid() && url.isLocalFile() && url.host().isEmpty();
}

bool isInsideDirectory(const QString &path, const QString &dir)
{
    const QString root = QFileInfo(dir).canonicalFilePath();
    if (root.isEmpty())
        return false;
    const QString target = resolvedFilePath(path);
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    return target.startsWith(prefix, PathCase) && target.size() > prefix.size();
}

PageLink resolvePageLink(const QUrl &link, const QString &currentPage, const QString &lessonDir)
{
    PageLink result;
    if (!link.isValid())
        return result;

    const QString scheme = link.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        if (!link.host().isEmpty()) {
            result.action = PageLink::Action::OpenInBrowser;
            result.url = link;
        }
        return result;
    }
    if (!scheme.isEmpty() && scheme != u"file")
        return result; // mailto:, javascript:, ftp:, a drive letter read as a scheme, ...

    if (link.isRelative() && link.path().isEmpty() && !link.hasQuery()) {
        if (link.hasFragment()) {
            result.action = PageLink::Action::ShowAnchor;
            result.anchor = link.fragment();
        }
        return result;
    }

    const QUrl target = QUrl::fromLocalFile(currentPage).resolved(link);
    if (!isLocalFileUrl(target))
        return result;
    // Pages made on Windows link to names in any case: the page as the
    // folder spells it.
    const QString written = QDir::cleanPath(target.toLocalFile());
    const QString path = findLessonFile(QFileInfo(written).path(), QFileInfo(written).fileName()).path;
    if (!isPageFile(path) || !isInsideDirectory(path, lessonDir))
        return result;
    // The translation is shown by its own window only, after the teacher's
    // password; from any other page a link to it is not followed.
    if (isTranslationPage(path, lessonDir) && !isTranslationPage(currentPage, lessonDir))
        return result;

    if (link.hasFragment() && resolvedFilePath(path).compare(resolvedFilePath(currentPage), PathCase) == 0) {
        result.action = PageLink::Action::ShowAnchor;
        result.anchor = link.fragment();
        return result;
    }
    result.action = PageLink::Action::ShowPage;
    result.page = path;
    result.anchor = link.fragment();
    return result;
}

} // namespace urok
