#pragma once

// Feeds arbitrary bytes to each reader of outside input and checks what the
// reader promises, whatever the bytes. Shared by the fuzz targets (which abort
// on a broken promise) and the regression tests (which feed every kept input
// again), so a fault found once stays found.
//
// Each check returns an empty string when every promise held, else what broke.

#include "console/LessonCheck.h"
#include "exercises/AnswerKey.h"
#include "exercises/Cards.h"
#include "exercises/GrammarHunt.h"
#include "io/FileAccess.h"
#include "io/TextCodec.h"
#include "pages/PageHtml.h"
#include "pages/PageLinks.h"
#include "pages/WordPages.h"
#include "reading/LessonText.h"
#include "reading/WordFlow.h"
#include "state/SharedState.h"
#include "teacher/TeacherPasswords.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

namespace robustness {

// A line file's encoding as the format defines it, judged with Qt's decoder
// rather than the program's rule: UTF-8 when the bytes after an optional BOM
// decode without error and either have the BOM or are not plain ASCII.
struct ModelText
{
    QByteArray body; // without the BOM of a UTF-8 file
    bool utf8 = false;
};

inline ModelText modelText(QByteArrayView bytes)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView body = bom ? bytes.sliced(3) : bytes;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(body); // the decoder works only when its result is taken
    const bool ascii = std::all_of(body.begin(), body.end(), [](char c) { return uchar(c) < 0x80; });
    if (!decoder.hasError() && (bom || !ascii))
        return { body.toByteArray(), true };
    return { bytes.toByteArray(), false };
}

// A line file as the format defines it, split without the line reader: LF
// ends a line, a CR just before it belongs to the line end, any other CR to
// the line; a final line end opens no further line.
inline QByteArrayList modelLines(QByteArrayView bytes)
{
    QByteArrayList lines = modelText(bytes).body.split('\n');
    // Only the pieces before the last one ended with an LF.
    QByteArray last = lines.takeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (!last.isEmpty())
        lines.append(last);
    return lines;
}

// Spaces are byte 32 in Windows-1251 and in UTF-8, and no other byte decodes
// to one, so trimming the bytes first must give what decoding first and
// trimming gives.
inline QString modelEntry(QByteArray line, bool utf8)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && line.at(begin) == ' ')
        ++begin;
    while (end > begin && line.at(end - 1) == ' ')
        --end;
    const QByteArrayView trimmed = QByteArrayView(line).sliced(begin, end - begin);
    if (!utf8)
        return urok::decodeCp1251(trimmed);
    // Every BOM but the file's own is text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(trimmed);
}

inline const QString &untouched()
{
    static const QString text = QStringLiteral("\x01untouched");
    return text;
}

// The flow over a text read from outside: lays it out, shows the band,
// re-flows narrower and scrolls both ways.
inline QString checkFlow(const urok::SharedState &state)
{
    using namespace urok;
    WordLabelModel labels([](const QString &caption) { return float(caption.size()) * 120.0f; });
    const int wordCount = state.WordCount;
    const float height = 9000;
    layOutWords(labels, state, 12000);
    if (labels.count() != qMax(2, wordCount + 1))
        return QStringLiteral("flow: %1 labels for %2 lines").arg(labels.count()).arg(wordCount);
    applyVisibleBand(labels, wordCount, height);
    reflowWords(labels, state, 3000);
    applyVisibleBand(labels, wordCount, height);
    for (int i = 0; i <= wordCount; ++i) {
        const float top = labels.top(i);
        if (!std::isfinite(top) || !std::isfinite(labels.left(i)))
            return QStringLiteral("flow: label %1 has no finite place").arg(i);
        if (labels.visible(i) != (flow::BandTop <= top && top <= height - flow::BandBottomMargin))
            return QStringLiteral("flow: label %1 shown outside the band or hidden inside it").arg(i);
        if (i >= 2 && (top < labels.top(i - 1) || top > labels.top(i - 1) + flow::LinePitch + 15))
            return QStringLiteral("flow: label %1 is not on its line or the next").arg(i);
    }
    // A few presses of each scroll button, as far as they go.
    for (int press = 0; press < 5 && scrollTextUp(labels, wordCount, height); ++press) { }
    for (int press = 0; press < 5 && scrollTextDown(labels, wordCount, height); ++press) { }
    return {};
}

// One state for all inputs: a fresh record per input would cost more than
// the readers. Each check resets what it looks at.
inline urok::SharedState &reusedState()
{
    static const auto state = std::make_unique<urok::SharedState>();
    return *state;
}

// tt.dll: the title and one word per line.
inline QString checkLessonText(QByteArrayView bytes)
{
    using namespace urok;
    SharedState &state = reusedState();
    const QByteArrayList lines = modelLines(bytes);
    const bool utf8 = modelText(bytes).utf8;
    // The words the reader may write, and one more that it must not.
    const int watched = int(qMin(lines.size() + 1, qsizetype(SharedState::MaxWords)));
    std::fill_n(state.Words.begin(), watched, untouched());
    const qint16 before = 7;
    state.WordCount = before;

    const FileResult result = readLessonText(bytes, state);
    if (lines.size() > SharedState::MaxWords) {
        if (result.ok() || result.code != FileResult::Code::Invalid || result.reason.isEmpty())
            return QStringLiteral("lesson text: %1 lines accepted").arg(lines.size());
        if (state.WordCount != before)
            return QStringLiteral("lesson text: a refused text changed the word count");
        return {};
    }
    if (!result.ok())
        return QStringLiteral("lesson text: %1 lines refused: %2").arg(lines.size()).arg(result.reason);
    if (state.WordCount != lines.size())
        return QStringLiteral("lesson text: word count %1 for %2 lines").arg(state.WordCount).arg(lines.size());
    for (int k = 0; k < watched; ++k) {
        const QString expected = k < lines.size() ? modelEntry(lines.at(k), utf8) : untouched();
        if (state.Words[size_t(k)] != expected)
            return QStringLiteral("lesson text: word %1 differs from line %2").arg(k).arg(k + 1);
    }
    return checkFlow(state);
}

// flag<n>.dll: a header, then one entry per word label; then the hunt's
// evaluation against the key, for a text of as many words as the key has
// entries.
inline QString checkAnswerKey(QByteArrayView bytes)
{
    using namespace urok;
    SharedState &state = reusedState();
    const QByteArrayList lines = modelLines(bytes);
    const bool utf8 = modelText(bytes).utf8;
    const qsizetype watched = qMin(lines.size(), qsizetype(SharedState::AnswerKeySize));
    std::fill_n(state.AnswerKey.begin(), watched, untouched());

    const bool read = readAnswerKey(bytes, state.AnswerKey);
    if (read != !lines.isEmpty())
        return QStringLiteral("answer key: %1 lines, read %2").arg(lines.size()).arg(read);
    for (qsizetype k = 0; k < watched; ++k) {
        const QString entry = k + 1 < lines.size() ? modelEntry(lines.at(k + 1), utf8) : QString();
        const QString &expected = entry.isEmpty() ? untouched() : entry;
        if (state.AnswerKey[size_t(k)] != expected)
            return QStringLiteral("answer key: entry %1 differs from line %2").arg(k).arg(k + 2);
    }

    state.WordCount = qint16(qBound(qsizetype(0), lines.size() - 2, qsizetype(SharedState::MaxWords)));
    state.Task4Granted = true;
    for (int k = 0; k <= state.WordCount; ++k)
        state.Marked[size_t(k)] = k % 3 == 0;
    const std::optional<HuntEvaluation> evaluation = evaluateGrammarHunt(state);
    if (!evaluation)
        return QStringLiteral("answer key: no evaluation after the grant");
    int correct = 0;
    for (int k = 1; k <= state.WordCount; ++k)
        correct += state.Marked[size_t(k)] && state.AnswerKey[size_t(k)] == u"1";
    if (state.CorrectCount != correct)
        return QStringLiteral("answer key: %1 counted correct, %2 are").arg(state.CorrectCount).arg(correct);
    for (const LabelColour &change : evaluation->colours) {
        if (change.label < 1 || change.label > state.WordCount)
            return QStringLiteral("answer key: label %1 coloured").arg(change.label);
    }
    return {};
}

// vop.dll and predloj.dll: a header, then up to 15 items.
inline QString checkCardItems(QByteArrayView bytes)
{
    using namespace urok;
    SharedState &state = reusedState();
    state.Questions.fill(untouched());
    state.Sentences.fill(untouched());
    const FileResult questions = readCardItems(bytes, state.Questions);
    const FileResult sentences = readCardItems(bytes, state.Sentences);
    const QByteArrayList lines = modelLines(bytes);
    const bool utf8 = modelText(bytes).utf8;
    if (questions.ok() != !lines.isEmpty() || sentences.ok() != questions.ok())
        return QStringLiteral("cards: %1 lines, read %2").arg(lines.size()).arg(questions.ok());
    for (int n = 1; n <= SharedState::ListSize; ++n) {
        const QString line = n < lines.size() ? modelEntry(lines.at(n), utf8) : QString();
        const QString &expected = line.isEmpty() ? untouched() : line;
        if (state.Questions[size_t(n - 1)] != expected || state.Sentences[size_t(n - 1)] != expected)
            return QStringLiteral("cards: item %1 differs from line %2").arg(n).arg(n + 1);
    }
    for (int pick = 0; pick <= SharedState::ListSize + 1; ++pick) {
        state.QuestionPick1 = state.SentencePick2 = qint16(pick);
        const QString first = cardText(CardList::Questions, state, 1);
        const QString second = cardText(CardList::Sentences, state, 2);
        if (!first.startsWith(u"1) ") || !second.startsWith(u"2) "))
            return QStringLiteral("cards: the text of pick %1 lost its number").arg(pick);
        if (pick >= 1 && pick <= SharedState::ListSize && first.mid(3) != state.Questions[size_t(pick - 1)])
            return QStringLiteral("cards: pick %1 shows another item").arg(pick);
    }
    return {};
}

// The teacher's settings: the bytes as the primary file in front of a good
// lesson file, and as the lesson file behind a missing primary one.
class SettingsBench
{
public:
    // `dir` must exist and stay for the bench's life; `lessonIni` is a file
    // that holds both hashes.
    SettingsBench(const QString &dir, const QString &lessonIni)
        : m_dir(dir)
        , m_lessonIni(lessonIni)
    {
    }

    // Writes the bytes as the input file; its path, or empty on failure.
    QString write(QByteArrayView bytes)
    {
        // QSettings keeps a file it has read and reads it again only when its
        // size or time has changed; every input gets a time of its own, set
        // once the bytes are on their way so that closing keeps it.
        const QString path = QDir(m_dir).filePath(QStringLiteral("input.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush()
            || !file.setFileTime(QDateTime::fromSecsSinceEpoch(946684800 + qint64(++m_count), Qt::UTC),
                QFileDevice::FileModificationTime))
            return {};
        return path;
    }

    QString check(QByteArrayView bytes)
    {
        using namespace urok;
        const QString path = write(bytes);
        if (path.isEmpty())
            return QStringLiteral("settings: the input file could not be written");
        const PasswordSettings layouts[] = {
            { path, m_lessonIni },
            { QDir(m_dir).filePath(QStringLiteral("missing.ini")), path },
        };
        for (const PasswordSettings &settings : layouts) {
            for (const PasswordKind kind : { PasswordKind::Translation, PasswordKind::Task4 }) {
                const QString failure = checkSetting(settings, lookUpPasswordHash(settings, kind));
                if (!failure.isEmpty())
                    return failure;
            }
        }
        return {};
    }

private:
    static QString checkSetting(const urok::PasswordSettings &settings, const urok::PasswordSetting &setting)
    {
        if (setting.hash.isEmpty() == setting.warning.line.isEmpty())
            return QStringLiteral("settings: a hash and a warning, or neither");
        if (setting.warning.line.contains(QLatin1String("$argon2")))
            return QStringLiteral("settings: the warning quotes a hash");
        if (setting.hash.isEmpty())
            return setting.file.isEmpty() ? QString() : QStringLiteral("settings: a source without a hash");
        if (!urok::isWellFormedPasswordHash(setting.hash))
            return QStringLiteral("settings: a malformed hash was accepted");
        if (setting.file != settings.primaryFile && setting.file != settings.lessonFile)
            return QStringLiteral("settings: the hash came from another file");
        return {};
    }

    QString m_dir;
    QString m_lessonIni;
    quint64 m_count = 0;
};

// A page file's bytes through the pre-passes, as the page view gets them,
// and its note: every promise that needs no layout, on the text alone, so
// that thousands of pages a second go through. What only the layout shows
// is robustness/PageLayoutCheck.h's.
inline QString checkPagePrepass(QByteArrayView bytes)
{
    using namespace urok;
    const QString decoded = decodePage(bytes);
    if (declaredCharset(bytes).isEmpty() && decoded != decodeCp1251(bytes))
        return QStringLiteral("page: no charset declared, yet not read as Windows-1251");
    const QString unwrapped = unwrapStyleSheets(decoded);
    if (unwrapped.size() > decoded.size())
        return QStringLiteral("page: unwrapping the style sheets added text");
    if (!decoded.contains(QLatin1String("<style"), Qt::CaseInsensitive) && unwrapped != decoded)
        return QStringLiteral("page: a page without style sheets was changed");
    // A page far beyond its bounds is cut before it is rewritten; the cut
    // keeps what it keeps as written: a prefix, end tags, the note, and what
    // follows the page's fragment, if it has one.
    const QString early = cutFarBeyondPageBounds(unwrapped);
    if (early != unwrapped) {
        const qsizetype noteAt = early.lastIndexOf(QStringLiteral("<p>Дальше страница не показана: "));
        const qsizetype noteEnd = noteAt < 0 ? -1 : early.indexOf(QLatin1String(".</p>"), noteAt);
        if (noteEnd < 0 || !unwrapped.endsWith(QStringView(early).sliced(noteEnd + 5)))
            return QStringLiteral("page: the early cut changed more than it cut");
        QStringView kept = QStringView(early).first(noteAt);
        while (kept.endsWith(u'>') && kept.lastIndexOf(QLatin1String("</")) > kept.lastIndexOf(u'>', -2))
            kept = kept.first(kept.lastIndexOf(QLatin1String("</")));
        if (!QStringView(unwrapped).startsWith(kept))
            return QStringLiteral("page: the early cut changed more than it cut");
    }
    // Rewriting as a browser shows it adds no markup and stays bounded.
    const QString rewritten = browserLikeHtml(early);
    if (rewritten.count(u'<') > early.count(u'<'))
        return QStringLiteral("page: the rewriting added a tag");
    if (rewritten.count(QLatin1String("script"), Qt::CaseInsensitive)
        > early.count(QLatin1String("script"), Qt::CaseInsensitive))
        return QStringLiteral("page: the rewriting added a script");
    if (rewritten.size() > 3 * early.size() + 256 * 1024)
        return QStringLiteral("page: the rewriting grew without bound");
    // That pageHtml is these passes in turn is checkPageLayout's: each pass
    // is run once here.
    PageBoundsReport report;
    const QString shown = boundPageLayout(rewritten, &report);
    if (!report.changed() && shown != rewritten)
        return QStringLiteral("page: a page within bounds was changed");
    if (report.flattenedTables > 0 && report.deepestTable <= MaxTableNesting)
        return QStringLiteral("page: tables flattened that were not too deep");
    // What the view gets is within bounds: bounding it again changes nothing.
    PageBoundsReport again;
    if (boundPageLayout(shown, &again) != shown || again.changed() || again.deepestTable > MaxTableNesting)
        return QStringLiteral("page: the bounded page is not within bounds");
    // From the bytes to what the view gets, as a whole: no markup the page
    // does not have, and a size within a small multiple of the page's.
    if (shown.count(u'<') > rewritten.count(u'<'))
        return QStringLiteral("page: bounding the layout added a tag");
    if (shown.count(QLatin1String("script"), Qt::CaseInsensitive)
        > decoded.count(QLatin1String("script"), Qt::CaseInsensitive))
        return QStringLiteral("page: the view gets a script the page does not have");
    if (shown.size() > 3 * decoded.size() + 256 * 1024)
        return QStringLiteral("page: the view gets a page beyond a bounded multiple of its size");
    const QString sheet = pageStyleSheet(bytes);
    if (boundStyleSheet(sheet) != sheet)
        return QStringLiteral("page: the bounded style sheet is not within bounds");
    if (sheet.size() > 3 * bytes.size() + 256 * 1024)
        return QStringLiteral("page: the style sheet grew without bound");

    // A file name is outside input too; the note must show it as text.
    const QString name = decodeCp1251(bytes.first(qMin(bytes.size(), qsizetype(255)))).remove(u'/');
    const QString note = pageNote(QStringLiteral("/lesson/") + name,
        FileResult::failure(FileResult::Code::Missing, QStringLiteral("файл не найден")));
    if (!note.startsWith(u"<p>") || !note.endsWith(u"</p>"))
        return QStringLiteral("page: the note of a missing page is no paragraph");
    const QStringView inner = QStringView(note).sliced(3, note.size() - 7);
    if (inner.contains(u'<') || inner.contains(u'>'))
        return QStringLiteral("page: the note of a missing page is not plain text");
    return {};
}

// A lesson directory with pages, a subfolder and two symbolic links that
// lead out of it, beside a folder outside the lesson.
class LinkBench
{
public:
    // `root` must exist and stay for the bench's life.
    explicit LinkBench(const QString &root)
    {
        QDir dir(root);
        dir.mkpath(QStringLiteral("lesson/slovar1_files"));
        dir.mkpath(QStringLiteral("outside"));
        for (const char *name :
            { "lesson/slovar1.htm", "lesson/gerund.htm", "lesson/passive voice.htm", "lesson/slovar1_files/notes.html",
                "lesson/slovar1_files/image001.png", "lesson/run.bat", "outside/other.htm" }) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            m_ready = file.open(QIODevice::WriteOnly) && m_ready;
        }
        QFile::link(dir.filePath(QStringLiteral("outside")), dir.filePath(QStringLiteral("lesson/escape")));
        QFile::link(
            dir.filePath(QStringLiteral("outside/other.htm")), dir.filePath(QStringLiteral("lesson/alias.htm")));
        m_lesson = QFileInfo(dir.filePath(QStringLiteral("lesson"))).canonicalFilePath();
        m_page = QDir(m_lesson).filePath(QStringLiteral("slovar1.htm"));
        m_ready = m_ready && !m_lesson.isEmpty();
    }

    QString check(QByteArrayView bytes) const
    {
        if (!m_ready)
            return QStringLiteral("links: the lesson folder could not be made");
        const QString text = QString::fromUtf8(bytes);
        for (const QUrl &link : { QUrl(text), QUrl::fromEncoded(bytes.toByteArray()) }) {
            const QString failure = checkLink(link);
            if (!failure.isEmpty())
                return failure;
        }
        urok::isInsideDirectory(text, m_lesson);
        return {};
    }

private:
    // The path's nearest existing folder, with links followed, and the rest.
    static QString realPath(const QString &path)
    {
        QString existing = QDir::cleanPath(path);
        QString rest;
        while (!QFileInfo::exists(existing) && existing != u"/" && !existing.isEmpty()) {
            const qsizetype slash = existing.lastIndexOf(u'/');
            rest.prepend(existing.mid(slash));
            existing = slash <= 0 ? QStringLiteral("/") : existing.left(slash);
        }
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        return canonical == u"/" ? rest : canonical + rest;
    }

    QString checkLink(const QUrl &link) const
    {
        using urok::PageLink;
        const PageLink target = urok::resolvePageLink(link, m_page, m_lesson);
        switch (target.action) {
        case PageLink::Action::OpenInBrowser: {
            const QString scheme = target.url.scheme().toLower();
            if ((scheme != u"http" && scheme != u"https") || target.url.host().isEmpty())
                return QStringLiteral("links: %1 sent to the browser").arg(link.toString());
            break;
        }
        case PageLink::Action::ShowPage: {
            const QString suffix = QFileInfo(target.page).suffix().toLower();
            if (suffix != u"htm" && suffix != u"html")
                return QStringLiteral("links: %1 shows a file that is no page").arg(link.toString());
            if (!realPath(target.page).startsWith(m_lesson + u'/'))
                return QStringLiteral("links: %1 shows a page outside the lesson").arg(link.toString());
            if (target.anchor != link.fragment())
                return QStringLiteral("links: %1 shows another place").arg(link.toString());
            break;
        }
        case PageLink::Action::ShowAnchor:
            if (target.anchor != link.fragment())
                return QStringLiteral("links: %1 shows another place").arg(link.toString());
            break;
        case PageLink::Action::Ignore:
            break;
        }
        return {};
    }

    QString m_lesson;
    QString m_page;
    bool m_ready = true;
};

// A whole lesson directory in one input: records "=== NAME" on a line of
// their own, each followed by the file's bytes up to the next record (the
// line end in front of a record belongs to the record). Bytes before the
// first record are tt.dll. Only a file with a line of its own starting
// "=== " does not survive packing; no lesson file has one.
inline QHash<QString, QByteArray> unpackLesson(QByteArrayView bytes)
{
    static const QByteArray marker = QByteArrayLiteral("=== ");
    static const QByteArray nextRecord = '\n' + marker;
    QHash<QString, QByteArray> files;
    QString name = QStringLiteral("tt.dll");
    qsizetype content = 0;
    // Reads the record line at `at`: the file's name and where its bytes begin.
    const auto readRecord = [&](qsizetype at) {
        const qsizetype nameStart = at + marker.size();
        const qsizetype lineEnd = bytes.indexOf('\n', nameStart);
        const qsizetype nameEnd = lineEnd < 0 ? bytes.size() : lineEnd;
        name = QString::fromUtf8(bytes.sliced(nameStart, nameEnd - nameStart)).trimmed();
        content = lineEnd < 0 ? bytes.size() : lineEnd + 1;
    };
    if (bytes.startsWith(marker))
        readRecord(0);
    while (true) {
        const qsizetype next = bytes.indexOf(nextRecord, content);
        files.insert(name, bytes.sliced(content, (next < 0 ? bytes.size() : next) - content).toByteArray());
        if (next < 0)
            return files;
        readRecord(next + 1);
    }
}

inline QByteArray packLesson(const QString &dir)
{
    QByteArray packed;
    const QDir lesson(dir);
    QStringList names;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << lesson.relativeFilePath(it.next());
    names.sort();
    for (const QString &name : names) {
        QFile file(lesson.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (!packed.isEmpty())
            packed += '\n';
        packed += "=== " + name.toUtf8() + '\n' + file.readAll();
    }
    return packed;
}

// Checks a lesson held in memory (see unpackLesson) under a folder that
// does not exist. Whatever the files, the check reads only files of the
// lesson and each of them once, and every finding names a file and is one
// line.
inline QString checkLessonFiles(QByteArrayView bytes, QList<urok::LessonFinding> *found = nullptr)
{
    const QString dir = QStringLiteral("/nonexistent-urok-lesson");
    QHash<QString, QByteArray> files;
    const QHash<QString, QByteArray> unpacked = unpackLesson(bytes);
    for (auto it = unpacked.begin(); it != unpacked.end(); ++it)
        files.insert(QDir::cleanPath(dir + u'/' + it.key()), it.value());

    QSet<QString> read;
    QString failure;
    urok::LessonFiles access;
    access.read = [&](const QString &path, QByteArray &out, qint64 maxBytes) {
        const QString clean = QDir::cleanPath(path);
        if (!clean.startsWith(dir + u'/') && failure.isEmpty())
            failure = QStringLiteral("lesson check: reads %1, outside the lesson").arg(path);
        if (read.contains(clean) && failure.isEmpty())
            failure = QStringLiteral("lesson check: reads %1 twice").arg(path);
        read.insert(clean);
        const auto file = files.constFind(clean);
        if (file == files.constEnd())
            return urok::FileResult::failure(urok::FileResult::Code::Missing, QStringLiteral("файл не найден"));
        if (file->size() > maxBytes)
            return urok::FileResult::failure(urok::FileResult::Code::Unreadable, QStringLiteral("файл велик"));
        out = *file;
        return urok::FileResult::success();
    };
    access.status = [&](const QString &path, qint64) {
        return files.contains(QDir::cleanPath(path))
            ? urok::FileResult::success()
            : urok::FileResult::failure(urok::FileResult::Code::Missing, QStringLiteral("файл не найден"));
    };
    access.linkTarget = [](const QString &) { return QString(); };

    const QList<urok::LessonFinding> findings = urok::checkLesson(dir, access);
    if (found)
        *found = findings;
    if (!failure.isEmpty())
        return failure;
    for (const urok::LessonFinding &finding : findings) {
        const QString line = urok::findingLine(finding);
        if (finding.file.isEmpty() || finding.message.isEmpty() || finding.line < 0)
            return QStringLiteral("lesson check: incomplete finding %1").arg(line);
        if (line.contains(u'\n') || line.contains(u'\r'))
            return QStringLiteral("lesson check: finding of more than one line: %1").arg(line);
    }
    urok::checkSummaryLine(dir, findings);
    return {};
}

} // namespace robustness
