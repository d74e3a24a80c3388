// The lesson editor's figures: opening a lesson of 1000 labels, the largest
// the program reads, as a draft with its characters checked, and as the
// window that shows it; carrying the five answer keys over an edit of such a
// text, after a few edits, after a large one and after the whole text was
// replaced.
#include "editor/KeyRealign.h"
#include "editor/LessonDraft.h"
#include "editor/ui/LessonEditor.h"
#include "io/TextCodec.h"
#include "reading/LessonText.h"
#include "state/SharedState.h"

#include "BenchUtil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace urok;

namespace {

constexpr int Keys = 5;

// The sample's words drawn at random, so that they repeat as in a text
// ("the" often, most words seldom), a paragraph every 60 words or so.
QStringList textOf(const QStringList &vocabulary, QRandomGenerator &random)
{
    QStringList text { QStringLiteral("A Thousand Lines") };
    while (text.size() < SharedState::MaxWords)
        text << (random.bounded(60) == 0 ? QStringLiteral("#") : vocabulary.at(random.bounded(vocabulary.size())));
    return text;
}

// `edits` words inserted, deleted or replaced at random places after the title.
QStringList edited(QStringList text, int edits, const QStringList &vocabulary, QRandomGenerator &random)
{
    for (int e = 0; e < edits; ++e) {
        const int at = 1 + random.bounded(int(text.size()) - 1);
        switch (random.bounded(3)) {
        case 0:
            text.insert(at, vocabulary.at(random.bounded(vocabulary.size())));
            break;
        case 1:
            text.removeAt(at);
            break;
        default:
            text[at] = vocabulary.at(random.bounded(vocabulary.size()));
        }
    }
    return text;
}

// Every key carried over the edit, as the editor does before it saves.
double realignMs(const QStringList &before, const QStringList &after, const QList<QList<bool>> &keys, int &sink)
{
    return bench::medianMs(201, [&](int) {
        const WordAlignment alignment = alignWords(before, after);
        for (const QList<bool> &key : keys)
            sink += realignKey(alignment, key).dropped;
    });
}

// The sample lesson with `text` as its tt.dll.
bool writeLesson(const QString &dir, const QStringList &text)
{
    const QDir sample(QStringLiteral(UROK_SAMPLE_LESSON));
    for (const QString &name : sample.entryList(QDir::Files)) {
        if (!QFile::copy(sample.filePath(name), QDir(dir).filePath(name)))
            return false;
    }
    QFile file(QDir(dir).filePath(QStringLiteral("tt.dll")));
    return file.remove() && file.open(QIODevice::WriteOnly)
        && file.write(encodeCp1251(text.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) > 0;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenWithoutDisplay();
    QApplication app(argc, argv);
    auto sample = std::make_unique<SharedState>();
    if (!loadLessonTextFile(QStringLiteral(UROK_SAMPLE_LESSON), *sample).ok()) {
        std::fprintf(stderr, "bench_editor: the sample lesson's text cannot be read\n");
        return 1;
    }
    QStringList vocabulary;
    for (int i = 1; i < sample->WordCount; ++i) {
        if (sample->Words[size_t(i)] != QStringLiteral("#"))
            vocabulary << sample->Words[size_t(i)];
    }

    QRandomGenerator random(31);
    const QStringList before = textOf(vocabulary, random);
    QList<QList<bool>> keys;
    for (int k = 0; k < Keys; ++k) {
        QList<bool> marks;
        for (qsizetype label = 0; label <= before.size(); ++label)
            marks << (random.bounded(10) == 0);
        keys << marks;
    }
    // A few: a word changed here and there, as a teacher corrects a text.
    const QStringList few = edited(before, 5, vocabulary, random);
    // Large: a third of the words, all over the text.
    const QStringList large = edited(before, int(before.size()) / 3, vocabulary, random);
    // The whole text replaced by another one of the same words.
    const QStringList rewritten = textOf(vocabulary, random);

    int sink = 0;
    QTemporaryDir lesson;
    if (!lesson.isValid() || !writeLesson(lesson.path(), before)) {
        std::fprintf(stderr, "bench_editor: the lesson of 1000 labels cannot be written\n");
        return 1;
    }
    // What the editor does when it opens: every file read, every character
    // checked for the sections to mark.
    const double openMs = bench::medianMs(51, [&](int) {
        const LessonDraft draft = LessonDraft::load(lesson.path());
        sink += draft.wordCount() + int(draft.problems().size());
    });
    // The window as the teacher gets it: the draft loaded, every section
    // made and the first («Текст») shown with its count and marks.
    const double windowMs = bench::medianMs(25, [&](int) {
        LessonEditor window(lesson.path());
        window.show();
        QCoreApplication::processEvents();
        sink += int(window.isVisible());
    });
    const double fewMs = realignMs(before, few, keys, sink);
    const double largeMs = realignMs(before, large, keys, sink);
    const double rewrittenMs = realignMs(before, rewritten, keys, sink);
    if (sink == 0) {
        std::fprintf(stderr, "bench_editor: the measured work went wrong\n");
        return 1;
    }

    std::printf("open_draft_1000_ms %.4f ms\n", openMs);
    std::printf("open_editor_1000_ms %.4f ms\n", windowMs);
    std::printf("realign_few_1000_ms %.4f ms\n", fewMs);
    std::printf("realign_large_1000_ms %.4f ms\n", largeMs);
    std::printf("realign_whole_1000_ms %.4f ms\n", rewrittenMs);
    return 0;
}
