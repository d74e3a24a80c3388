#include "exercises/ui/frmNastroy.h"

#include "exercises/AnswerKey.h"
#include "state/SharedState.h"
#include "widgets/AboveAll.h"
#include "widgets/Fonts.h"
#include "widgets/Twips.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace urok {

namespace {
struct CategoryButton
{
    const char *name;
    const char *caption;
    int left, top, width, height;
    const char *category;
};

constexpr CategoryButton Buttons[] = {
    { "Комманда1", "инфинитив", 120, 840, 1335, 375, "1" },
    { "Комманда2", "герундий", 1560, 840, 1335, 375, "2" },
    { "Комманда3", "причастие", 3000, 840, 1215, 375, "3" },
    { "Комманда4", "действю. залог", 4320, 840, 1455, 375, "4" },
    { "Комманда5", "страдат. залог", 5880, 840, 1335, 375, "5" },
};

// The words a saved key marks: label 0 shows no word, so its entry is left
// out of the count.
int markedWords(const AnswerKeyEntries &answerKey, int wordCount)
{
    int marked = 0;
    for (int k = 1; k <= wordCount; ++k)
        marked += answerKey[size_t(k)] == u"1";
    return marked;
}

// The author learns that the key was written, and where, without a box to
// answer between two categories: the notice blocks nothing, and the next
// save rewrites the one that is open. It has no owner, as the picker closes
// right after a save, and stays on top so that an open page does not hide it.
void showKeySaved(const QString &path, int marked)
{
    static QPointer<QMessageBox> notice;
    if (!notice) {
        notice = new QMessageBox(
            QMessageBox::Information, QStringLiteral("Файл ответов записан"), QString(), QMessageBox::Ok);
        notice->setObjectName(QStringLiteral("keySavedNotice"));
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->setWindowModality(Qt::NonModal);
        notice->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    notice->setText(QStringLiteral("Файл ответов записан:\n%1\n\nОтмечено слов: %2.")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(marked));
    notice->show();
    notice->raise();
}
} // namespace

frmNastroy::frmNastroy(SharedState &state, const QString &lessonDir, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_state(state)
    , m_lessonDir(lessonDir)
{
    setObjectName(QStringLiteral("frmNastroy"));
    setWindowTitle(QStringLiteral("Форма1"));
    resize(twipsSize(7320, 1335));

    Метка1 = new QLabel(QStringLiteral("что было выделено синим цветом?"), this);
    Метка1->setObjectName(QStringLiteral("Метка1"));
    Метка1->setFont(designFont(QStringLiteral("MS Sans Serif"), 13.5, true));
    Метка1->setGeometry(twipsRect(840, 240, 5295, 375));

    QPushButton **members[] = { &Комманда1, &Комманда2, &Комманда3, &Комманда4, &Комманда5 };
    for (size_t i = 0; i < std::size(Buttons); ++i) {
        const CategoryButton &b = Buttons[i];
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromUtf8(b.name));
        button->setGeometry(twipsRect(b.left, b.top, b.width, b.height));
        const QString category = QString::fromLatin1(b.category);
        // The category is captured by value, since the loop variable is gone by the time of a
        // click.
        connect(button, &QPushButton::clicked, this, [this, category] { saveAs(category); });
        *members[i] = button;
    }
}

void frmNastroy::saveAs(const QString &category)
{
    SaveCategory = category;
    const FileResult saved = SaveAnswerKey(
        m_lessonDir, SaveCategory, m_state.HuntCategoryName, m_state.Marked, m_state.WordCount, m_state.AnswerKey);
    if (!saved.ok()) {
        askAboveAll(QMessageBox::Warning, QStringLiteral("Файл ответов не записан"),
            QStringLiteral("Файл ответов не записан:\n%1\n\nПричина: %2.")
                .arg(QDir::toNativeSeparators(saved.path), saved.reason),
            QMessageBox::Ok, this);
    } else {
        showKeySaved(saved.path, markedWords(m_state.AnswerKey, m_state.WordCount));
    }
    close();
}

} // namespace urok
