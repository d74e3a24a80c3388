#include "console/PageCheck.h"

#include "console/ConsoleText.h"
#include "io/LessonFileNames.h"
#include "io/TextCodec.h"
#include "pages/PageBounds.h"
#include "pages/PageHtml.h"
#include "pages/PageLinks.h"
#include "pages/PagePictures.h"
#include "pages/PageResources.h"
#include "pages/PageScanner.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <iterator>
#include <limits>
#include <utility>

namespace urok {

namespace {

using namespace Qt::Literals::StringLiterals;

// Why a linked file cannot be shown: "файла нет", or the reader's reason
// ("не обычный файл", "файл больше 16 МБ").
QString absence(const FileResult &status)
{
    return status.code == FileResult::Code::Missing ? u"файла нет"_s : status.reason;
}

class PageChecker
{
public:
    explicit PageChecker(LessonCheckRun &run)
        : m_run(run)
        , m_dir(run.dir())
        , m_files(run.files())
    {
    }

    void run()
    {
        const struct
        {
            const char *name;
            QString role;
        } pages[] = {
            { DictionaryPage, u"словарь новых слов, окно «Словарь»"_s },
            { TranslationPage, u"верный перевод текста, окно «Верный перевод текста»"_s },
            { InfinitivePage, u"таблица грамматики, кнопка «Infinitive»"_s },
            { GerundPage, u"таблица грамматики, кнопка «Gerund»"_s },
            { ParticiplePage, u"таблица грамматики, кнопка «Participle»"_s },
            { PassiveVoicePage, u"таблица грамматики, кнопка «Passive Voice»"_s },
            { ActiveVoicePage, u"таблица грамматики, кнопка «Active Voice»"_s },
        };
        QStringList queue;
        // By the file they reach, so that a page linked under two names
        // (a link to it, another spelling) is read once.
        QSet<QString> seen;
        for (const auto &page : pages) {
            queue << m_run.pathOf(QString::fromLatin1(page.name));
            m_listedPages.insert(resolvedFilePath(queue.constLast()), queue.constLast());
            seen.insert(resolvedFilePath(queue.constLast()));
        }
        // Pages of the lesson that these link to are lesson pages too.
        for (qsizetype i = 0; i < queue.size(); ++i) {
            const QString path = queue.at(i);
            const QString name = m_run.nameOf(path);
            const QString role
                = i < qsizetype(std::size(pages)) ? pages[i].role : u"страница, на которую ведёт ссылка"_s;
            // Read already when an earlier page named it as a picture.
            const auto early = m_started.find(resolvedFilePath(path));
            PageStart start;
            if (early != m_started.end()) {
                start = std::move(*early);
                m_started.erase(early);
            } else {
                start = startPage(m_run.pathOf(name), path);
            }
            if (!m_run.requireRead(name, role, start.read))
                continue;
            m_run.addFindings(start.bytesFindings, name);
            checkPictures(name, path, start.pictures);
            m_run.addFindings(start.referenceFindings, name);
            for (const QString &target : std::as_const(start.linked)) {
                const QString file = resolvedFilePath(target);
                if (!seen.contains(file)) {
                    seen.insert(file);
                    queue << target;
                }
            }
        }
    }

private:
    // A page as far as its bytes alone tell: read, and checked but for its
    // pictures, whose sizes are judged at its turn. A page that an earlier
    // page names as a picture is read then, once, and waits with this
    // rather than its bytes.
    struct PageStart
    {
        FileResult read;
        QList<LessonFinding> bytesFindings; // charset, bytes and layout bounds
        QList<PageReference> pictures;
        QList<LessonFinding> referenceFindings; // links, pictures and style sheets
        QStringList linked; // the lesson pages it links to, in order
    };

    // `file` is the path read, `page` the one the page's names are relative to.
    PageStart startPage(const QString &file, const QString &page)
    {
        PageStart start;
        QByteArray bytes;
        start.read = m_run.read(file, bytes, MaxPageBytes);
        if (!start.read.ok())
            return start;
        const QString name = m_run.nameOf(page);
        const qsizetype first = m_run.findings().size();
        checkPageEncoding(name, bytes);
        // Line ends mean nothing in HTML: unlike a line file, a page has
        // no line-end rule.
        const QString html = decodePage(bytes);
        checkPageBounds(name, bytes);
        start.bytesFindings = m_run.takeFindingsFrom(first);
        for (const PageReference &reference : pageReferences(html)) {
            if (reference.kind == PageReference::Kind::Link) {
                const QString target = checkLink(name, page, reference);
                if (!target.isEmpty())
                    start.linked << target;
            } else {
                if (reference.kind == PageReference::Kind::Image && !reference.value.isEmpty())
                    start.pictures << reference;
                checkResource(name, page, reference);
            }
        }
        start.referenceFindings = m_run.takeFindingsFrom(first);
        return start;
    }

private:
    void checkPageEncoding(const QString &file, QByteArrayView bytes)
    {
        const QByteArray charset = declaredCharset(bytes);
        const QByteArray lower = charset.toLower();
        // Three ways lead to the Windows-1251 check at the end: no declared charset, Windows-1251
        // itself, and a charset decodeCharset does not know. A known other charset is checked
        // against itself and returns before it.
        if (charset.isEmpty()) {
            warning(
                file, 0, u"страница не объявляет кодировку (<meta charset>); программа читает её как Windows-1251"_s);
        } else if (!isCp1251Charset(charset)) {
            bool invalid = false;
            if (!decodeCharset(charset, bytes, &invalid)) {
                warning(file, 0,
                    u"объявлена неизвестная кодировка «%1»; программа читает страницу как Windows-1251"_s.arg(
                        QString::fromLatin1(charset)));
            } else {
                // Another charset, as declared: the view decodes it so.
                if (invalid) {
                    int line = 0;
                    if (!lower.startsWith("utf-16") && !lower.startsWith("utf-32")) {
                        const QList<QByteArray> lines = bytes.toByteArray().split('\n');
                        for (qsizetype i = 0; i < lines.size() && line == 0; ++i) {
                            bool lineInvalid = false;
                            decodeCharset(charset, lines.at(i), &lineInvalid);
                            if (lineInvalid)
                                line = int(i) + 1;
                        }
                    }
                    error(file, line, u"байты не в объявленной кодировке %1"_s.arg(QString::fromLatin1(charset)));
                }
                return;
            }
        }
        m_run.checkCp1251(file, bytes);
    }

    // What the page window changes to lay a page out in reasonable time:
    // tables nested too deep and sizes beyond bounds are warnings, since the
    // page still shows all its text. A page cut where it grows beyond what
    // the window lays out is a warning too: the window shows a note in its
    // place.
    void checkPageBounds(const QString &file, const QByteArray &bytes)
    {
        PageBoundsReport bounds;
        pageHtml(bytes, &bounds);
        if (bounds.flattenedTables > 0)
            warning(file, bounds.firstFlattenedLine,
                u"таблицы вложены друг в друга на %1 уровней, а окно страниц показывает не больше %2: "
                u"более глубокие показаны без рамок, текстом подряд"_s.arg(bounds.deepestTable)
                        .arg(MaxTableNesting)
                    + andMore(bounds.flattenedTables, u"таких таблиц"));
        if (bounds.leftOutElements > 0)
            warning(file, bounds.firstLeftOutLine,
                u"элементы вложены друг в друга на %1 уровней, а окно страниц показывает не больше %2: "
                u"более глубокие показаны без своего оформления, текстом подряд"_s.arg(bounds.deepestElement)
                        .arg(MaxElementDepth)
                    + andMore(bounds.leftOutElements, u"таких элементов"));
        if (bounds.clampedValues > 0)
            warning(file, bounds.firstClampedLine,
                u"«%1»: окно страниц ограничивает поля и промежутки ячеек до %2 пикселей, рамки до %3, ширину и "
                u"высоту до %4 пикселей или %5 %, размер шрифта до %6 пикселей, межстрочный интервал до %4 "
                u"пикселей или %7 %"_s.arg(bounds.firstClamped.simplified())
                        .arg(MaxCellSpacingPx)
                        .arg(MaxBorderPx)
                        .arg(MaxLengthPx)
                        .arg(MaxPercent)
                        .arg(MaxFontPx)
                        .arg(MaxLineHeightPercent)
                    + andMore(bounds.clampedValues, u"таких значений"));
        if (bounds.tagsWithLeftOutAttributes > 0)
            warning(file, bounds.firstLeftOutAttributesLine,
                u"у тега <%1> атрибутов %2, а окно страниц читает не больше %3: остальные пропущены"_s
                        .arg(bounds.firstManyAttributesTag)
                        .arg(bounds.firstAttributeCount)
                        .arg(MaxTagAttributes)
                    + andMore(bounds.tagsWithLeftOutAttributes, u"таких тегов"));
        // What is beyond the cut is not shown; the page window says so
        // where it stops.
        if (bounds.cut != PageCut::None)
            warning(file, bounds.cutLine,
                u"страница слишком велика: %1, дальше она не показана"_s.arg(pageCutReason(bounds.cut)));
    }

    // A picture beyond the page's pixel budget, or one the window will not
    // decode, is an error, like a missing one, since it is not shown at all.
    void checkPictures(const QString &file, const QString &page, const QList<PageReference> &pictures)
    {
        PageImageBudget budget;
        QSet<QString> seen;
        for (const PageReference &reference : pictures) {
            const QString picture = pageResourceFile(QUrl(reference.value), page);
            if (picture.isEmpty() || seen.contains(picture) || !m_files.status(picture, MaxResourceBytes).ok())
                continue;
            seen.insert(picture);
            const std::optional<PagePicture> judged = judgedPicture(picture);
            if (!judged)
                continue;
            const QSize size = judged->size;
            const QString named = size.isValid()
                ? u"картинка «%1» (%2×%3)"_s.arg(reference.value).arg(size.width()).arg(size.height())
                : u"картинка «%1»"_s.arg(reference.value);
            if (!judged->ok()) {
                error(file, reference.line, u"%1 не будет показана: %2"_s.arg(named, judged->reason));
                continue;
            }
            if (budget.admit(picture, size))
                continue;
            const qint64 megapixels = MaxPagePixels / (1024 * 1024);
            error(file, reference.line,
                qint64(size.width()) * size.height() > MaxPagePixels
                    ? u"%1 не будет показана: окно страниц показывает картинки не больше %2 мегапикселей"_s.arg(named)
                          .arg(megapixels)
                    : u"%1 не будет показана: вместе с предыдущими картинки страницы больше %2 мегапикселей"_s
                          .arg(named)
                          .arg(megapixels));
        }
    }

    // What the page window would make of a picture, each file read once: a
    // file read before (on another page, as a line file, urok.ini or a page)
    // is not read again; a page read here is started for its turn. Nothing
    // when it cannot be read.
    std::optional<PagePicture> judgedPicture(const QString &picture)
    {
        static_assert(MaxPageBytes == MaxResourceBytes, "a page read as a picture is read as a page");
        if (const std::optional<PagePicture> *known = m_run.pictureRead(picture))
            return *known;
        const QString suffix = QFileInfo(picture).suffix();
        if (suffix.compare(u"htm", Qt::CaseInsensitive) == 0 || suffix.compare(u"html", Qt::CaseInsensitive) == 0) {
            const QString key = resolvedFilePath(picture);
            m_started.insert(key, startPage(picture, m_listedPages.value(key, picture)));
        } else {
            QByteArray head;
            m_run.read(picture, head, MaxResourceBytes);
        }
        const std::optional<PagePicture> *read = m_run.pictureRead(picture);
        return read ? *read : std::nullopt;
    }

    // Returns the lesson page a link shows, when it is there.
    QString checkLink(const QString &file, const QString &page, const PageReference &reference)
    {
        // An empty result means there is no page to add to the queue, whether the link is fine or
        // has been reported.
        const QUrl link(reference.value);
        const PageLink target = resolvePageLink(link, page, m_dir);
        switch (target.action) {
        case PageLink::Action::ShowAnchor:
        case PageLink::Action::OpenInBrowser:
            return {};
        case PageLink::Action::ShowPage: {
            // The same size limit as when the queue reads a page, so a page too large is reported
            // at the link and not queued.
            const FileResult status = m_files.status(target.page, MaxPageBytes);
            if (status.ok())
                return target.page;
            error(file, reference.line, u"ссылка на «%1»: %2"_s.arg(reference.value, absence(status)));
            return {};
        }
        // The window does nothing with such a link; the rest of the method finds out why, to give
        // a fitting message.
        case PageLink::Action::Ignore:
            break;
        }
        if (reference.value.isEmpty())
            return {};
        const QString scheme = link.scheme().toLower();
        // A relative link is taken from the page's own directory: "a/b.doc" in /lesson/x.htm is
        // /lesson/a/b.doc.
        const QUrl resolved = QUrl::fromLocalFile(page).resolved(link);
        // A link without a scheme counts as a file too. One with no path, such as a bare query, is
        // left to the general warning at the end.
        if ((scheme.isEmpty() || scheme == u"file") && !link.path().isEmpty() && isLocalFileUrl(resolved)) {
            // Never opened, so its size does not matter.
            const FileResult status
                = m_files.status(QDir::cleanPath(resolved.toLocalFile()), std::numeric_limits<qint64>::max());
            // A missing file is an error; one that exists but is not shown by the window is a
            // warning.
            if (!status.ok())
                error(file, reference.line, u"ссылка на «%1»: %2"_s.arg(reference.value, absence(status)));
            else
                warning(file, reference.line,
                    u"ссылка на «%1» не откроется: окно показывает только страницы .htm и .html из папки урока"_s.arg(
                        reference.value));
            return {};
        }
        // Other schemes, such as mailto, end here.
        warning(file, reference.line,
            u"ссылка «%1» не откроется: окно открывает только страницы урока и адреса http и https"_s.arg(
                reference.value));
        return {};
    }

    void checkResource(const QString &file, const QString &page, const PageReference &reference)
    {
        if (reference.value.isEmpty())
            return;
        // Whatever is neither a link nor a picture is named a style sheet, as run sends everything
        // but links here.
        const QString what = reference.kind == PageReference::Kind::Image ? u"картинка"_s : u"таблица стилей"_s;
        // As the view loads it.
        const PageResource resource = pageResource(QUrl(reference.value), page);
        switch (resource.source) {
        case PageResource::Source::Embedded:
            return;
        case PageResource::Source::Elsewhere:
            warning(file, reference.line,
                u"%1 «%2» не будет показана: окно страниц берёт файлы только с этого компьютера"_s.arg(
                    what, reference.value));
            return;
        case PageResource::Source::LocalFile:
            break;
        }
        const QString &path = resource.file;
        // Presence is tested first, so a file both missing and outside the lesson gets one
        // message, the error. A file found outside is only a warning, because it does show on this
        // computer.
        if (const FileResult status = m_files.status(path, MaxResourceBytes); !status.ok())
            error(file, reference.line, u"%1 «%2»: %3"_s.arg(what, reference.value, absence(status)));
        else if (!isInsideDirectory(path, m_dir))
            warning(file, reference.line,
                u"%1 «%2» лежит вне папки урока: на другом компьютере её не будет"_s.arg(what, reference.value));
    }

    void error(const QString &file, int line, const QString &message) { m_run.error(file, line, message); }
    void warning(const QString &file, int line, const QString &message) { m_run.warning(file, line, message); }

    LessonCheckRun &m_run;
    const QString &m_dir;
    const LessonFiles &m_files;
    QHash<QString, QString> m_listedPages; // the seven, by resolved path
    QHash<QString, PageStart> m_started; // pages read as pictures, waiting for their turn
};

} // namespace

void checkLessonPages(LessonCheckRun &run)
{
    PageChecker(run).run();
}

} // namespace urok
