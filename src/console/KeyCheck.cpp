/*
 * Checks one answer key against the lesson text: whether it is a link, whether it can be read, how
 * many entries it has, what they hold and which labels they mark. Findings go into run. Only an
 * unreadable or empty file ends the check early; after other findings the later steps go on with
 * the entries there are.
 */
#include "console/KeyCheck.h"

#include "console/ConsoleText.h"
#include "exercises/AnswerKey.h"
#include "exercises/GrammarHunt.h"
#include "io/LessonFileNames.h"
#include "io/LineFile.h"
#include "pages/PageLinks.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace urok {

using namespace Qt::Literals::StringLiterals;

void checkAnswerKey(LessonCheckRun &run, int category, const SharedState *text)
{
    const QString path = answerKeyPath(run.dir(), category);
    const QString name = QFileInfo(path).fileName();
    // "настройка" writes no key through a link; a link out of the lesson
    // also takes the key from a file the lesson does not hold.
    if (const QString target = run.files().linkTarget(path); !target.isEmpty()) {
        if (!isInsideDirectory(target, run.dir()))
            run.error(name, 0,
                u"ссылка на «%1» вне папки урока: ключ берётся оттуда, а записать его кнопкой «настройка» нельзя"_s.arg(
                    QDir::toNativeSeparators(target)));
        else
            run.warning(name, 0,
                u"ссылка на «%1»: записать ключ кнопкой «настройка» нельзя, программа не пишет через ссылки"_s.arg(
                    run.nameOf(target)));
    }
    const std::optional<QByteArray> bytes
        = run.readRequired(name, u"ключ задания 4, категория «%1»"_s.arg(huntCategoryName(category)));
    if (!bytes)
        return;
    run.checkLineFile(name, *bytes);
    auto key = std::make_unique<AnswerKeyEntries>();
    if (!readAnswerKey(*bytes, *key)) {
        run.error(name, 0, u"файл пуст: нет даже строки заголовка"_s);
        return;
    }
    // The first line is a heading, so it is not counted, and the entry of label k stands on line k
    // + 2.
    const int entries = lineCount(*bytes) - 1;
    const int wordCount = text ? text->WordCount : -1;
    if (text && entries != wordCount + 1) {
        run.error(name, entries > wordCount + 1 ? wordCount + 3 : 0,
            u"%1, а нужно %2: по одной на каждую метку от 0 до %3 (в tt.dll %4)"_s
                .arg(countOf(entries, u"запись", u"записи", u"записей"))
                .arg(wordCount + 1)
                .arg(wordCount)
                .arg(countOf(wordCount, u"строка", u"строки", u"строк")));
    }

    const int stored = qMin(entries, int(key->size()));
    int firstBad = -1;
    qsizetype bad = 0;
    for (int k = 0; k < stored; ++k) {
        const QString &entry = (*key)[size_t(k)];
        // bad++ is reached only for a bad entry, so all of them are counted but only the first
        // sets firstBad.
        if (entry != u"1" && entry != u"0" && bad++ == 0)
            firstBad = k;
    }
    if (bad > 0) {
        const QString &entry = (*key)[size_t(firstBad)];
        const QString what = entry.isEmpty() ? u"пуста"_s : u"— «%1»"_s.arg(entry);
        run.error(name, firstBad + 2,
            u"запись метки %1 %2, а нужна 1 или 0"_s.arg(firstBad).arg(what) + andMore(bad, u"таких записей"));
    }

    if (stored > 0 && (*key)[0] == u"1")
        run.error(name, 2, u"отмечена метка 0: это пустая метка перед заголовком, её не видно и не отметить"_s);

    // Labels past the text do not exist; without a text, every entry counts.
    const int lastLabel = text ? qMin(wordCount, stored - 1) : stored - 1;
    bool marksSomething = false;
    for (int k = 1; k <= lastLabel; ++k) {
        if ((*key)[size_t(k)] != u"1")
            continue;
        marksSomething = true;
        if (!text)
            continue;
        const QString &word = text->Words[size_t(k - 1)];
        if (word == u"#")
            run.error(name, k + 2, u"отмечена метка %1 — пустая метка абзаца («#» в строке %1 tt.dll)"_s.arg(k));
        else if (word.isEmpty())
            run.error(name, k + 2, u"отмечена метка %1 — пустая метка (строка %1 tt.dll пуста)"_s.arg(k));
    }
    // A mark on an empty label still counts here, as it has its own error; a mark on label 0 alone
    // does not.
    if (!marksSomething)
        run.warning(name, 0, u"ключ ничего не отмечает: в задании 4 по этой категории верных слов не будет"_s);
}

} // namespace urok
