/*
 * Runs the lesson check over the draft's folder and lists the results one finding a row. The check
 * is given the folder and not the draft, so edits not yet saved don't count. While the section is
 * hidden, reload() only clears m_checked, and showEvent() then runs the check at the next showing.
 * check() refills the list and stores section, line and file in each row, which activated() reads
 * back to emit showPlace().
 */
#include "editor/ui/CheckSection.h"

#include "editor/ui/KeysSection.h"
#include "editor/ui/PasswordsSection.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace urok {

namespace {
constexpr int LineRole = Qt::UserRole;
constexpr int SectionRole = Qt::UserRole + 1;
constexpr int FileRole = Qt::UserRole + 2;
} // namespace

CheckSection::CheckSection(LessonDraft *draft, QWidget *parent)
    : EditorSection(draft, parent)
{
    setObjectName(QStringLiteral("checkSection"));
    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    // The summary is built from the folder and the findings; left to guess the format, QLabel
    // could take a "<" in it for markup.
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_unsaved
        = new QLabel(QStringLiteral("Проверяется урок, как он сохранён; несохранённые изменения не учтены."), this);
    m_unsaved->setObjectName(QStringLiteral("unsavedNote"));
    m_unsaved->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("findings"));
    m_list->setWordWrap(true);
    // Small marks of the kind: the text is what counts.
    m_list->setIconSize(QSize(16, 16));
    m_list->setAccessibleName(QStringLiteral("Найденное проверкой"));
    m_again = new QPushButton(QStringLiteral("&Проверить снова"), this);
    m_again->setObjectName(QStringLiteral("checkAgain"));
    // In a dialog a push button is auto-default and could take the Enter meant for something else.
    m_again->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_again);
    buttons->addStretch(1);
    layout->addWidget(m_summary);
    layout->addWidget(m_unsaved);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_again, &QPushButton::clicked, this, &CheckSection::check);
    connect(m_list, &QListWidget::itemActivated, this, &CheckSection::activated);
}

// Ignores case: "FLAG3.DLL" becomes "flag3.dll" and gives the keys section. showPlace() names a
// section by this title, so the literals have to equal the sections' own titles, as «Словарь» does
// in DictionarySection::sectionTitle().
QString CheckSection::sectionOf(const QString &file)
{
    const QString name = file.toLower();
    if (name == u"tt.dll")
        return QStringLiteral("Текст");
    if (name.startsWith(u"flag") && name.endsWith(u".dll"))
        return KeysSection::title();
    if (name == u"vop.dll")
        return QStringLiteral("Вопросы");
    if (name == u"predloj.dll")
        return QStringLiteral("Предложения");
    if (name == u"slovar1.htm")
        return QStringLiteral("Словарь");
    if (name == u"translate.htm")
        return QStringLiteral("Перевод");
    if (name == u"urok.ini")
        return PasswordsSection::title();
    return {};
}

void CheckSection::reload()
{
    // Only once shown: the check reads every file of the lesson.
    if (isVisible())
        check();
    else
        m_checked = false;
}

void CheckSection::showEvent(QShowEvent *event)
{
    EditorSection::showEvent(event);
    // Showing the section again keeps the old findings until reload() or the button asks for new
    // ones.
    if (!m_checked)
        check();
}

void CheckSection::check()
{
    m_checked = true;
    const QString folder = draft()->folder();
    m_findings = checkLesson(folder);
    m_list->clear();
    const QStyle *look = style();
    for (const LessonFinding &finding : std::as_const(m_findings)) {
        // Given the list as parent, the item appends itself, so row n is finding n; the choice of
        // the current row below relies on that.
        auto *item = new QListWidgetItem(findingLine(finding), m_list);
        const QStyle::StandardPixmap icon = finding.isError() ? QStyle::SP_MessageBoxCritical
            : finding.isInfo()                                ? QStyle::SP_MessageBoxInformation
                                                              : QStyle::SP_MessageBoxWarning;
        item->setIcon(look->standardIcon(icon));
        const QString section = sectionOf(finding.file);
        item->setData(SectionRole, section);
        item->setData(LineRole, finding.line);
        item->setData(FileRole, finding.file);
        if (section.isEmpty())
            item->setToolTip(QStringLiteral("Этот файл редактор не правит."));
    }
    m_summary->setText(checkSummaryLine(folder, m_findings));
    m_unsaved->setVisible(draft()->isModified());
    // The first thing to mend, past what the check only reports.
    int first = 0;
    // With two infos and then a warning, first stops at 2. With infos alone it reaches the size,
    // and row 0 is taken instead.
    while (first < m_findings.size() && m_findings.at(first).isInfo())
        ++first;
    if (m_list->count() > 0)
        m_list->setCurrentRow(first < m_list->count() ? first : 0);
}

void CheckSection::activated(QListWidgetItem *item)
{
    const QString section = item->data(SectionRole).toString();
    if (!section.isEmpty())
        emit showPlace(section, item->data(LineRole).toInt(), item->data(FileRole).toString());
}

} // namespace urok
