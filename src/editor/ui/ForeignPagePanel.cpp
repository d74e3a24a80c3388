#include "editor/ui/ForeignPagePanel.h"

#include "io/FileAccess.h"
#include "pages/ui/PageView.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace urok {

using namespace Qt::Literals::StringLiterals;

ForeignPagePanel::ForeignPagePanel(const QString &fileName, QWidget *parent)
    : QWidget(parent)
    , m_fileName(fileName)
    , m_layout(new QVBoxLayout(this))
    , m_reason(new QLabel(this))
    , m_replace(new QPushButton(u"&Заменить таблицей редактора"_s, this))
    , m_keep(new QPushButton(u"&Оставить как есть"_s, this))
    , m_open(new QPushButton(u"Открыть в &текстовом процессоре"_s, this))
    , m_note(new QLabel(this))
{
    setObjectName(u"foreignPage"_s);
    m_reason->setObjectName(u"foreignReason"_s);
    m_reason->setWordWrap(true);
    m_replace->setObjectName(u"replaceWithTable"_s);
    m_keep->setObjectName(u"keepAsIs"_s);
    m_open->setObjectName(u"openInWordProcessor"_s);
    m_note->setObjectName(u"foreignNote"_s);
    m_note->setWordWrap(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_replace);
    buttons->addWidget(m_keep);
    buttons->addWidget(m_open);
    buttons->addStretch();

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_reason);
    // The view goes here, made for each lesson folder shown.
    m_layout->addLayout(buttons);
    m_layout->addWidget(m_note);

    connect(m_replace, &QPushButton::clicked, this, &ForeignPagePanel::replaceRequested);
    connect(m_keep, &QPushButton::clicked, this,
        [this] { m_note->setText(u"Страница %1 останется как есть: редактор её не перепишет."_s.arg(m_fileName)); });
    connect(m_open, &QPushButton::clicked, this, &ForeignPagePanel::openInWordProcessor);
}

void ForeignPagePanel::showPage(const QString &lessonDir, const QString &reason)
{
    m_reason->setText(u"%1: %2. Что с ней сделать?"_s.arg(m_fileName, reason));
    m_note->clear();
    m_path = lessonFilePath(lessonDir, m_fileName);
    // The view reads the lesson's pictures and styles from its folder, which
    // a copy saved elsewhere changes.
    delete m_view;
    m_view = new PageView(lessonDir, this);
    m_view->setObjectName(u"WebBrowser1"_s);
    m_layout->insertWidget(1, m_view, 1);
    setTabOrder(m_view, m_replace);
    setTabOrder(m_replace, m_keep);
    setTabOrder(m_keep, m_open);
    m_view->navigate(m_path);
}

void ForeignPagePanel::openInWordProcessor()
{
    // What the word processor saves is read again when the lesson is next
    // opened; until then the editor keeps the page as it read it.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(m_path)))
        m_note->setText(
            u"Страница %1 открыта в текстовом процессоре. Сохраните её там, затем откройте урок в редакторе снова."_s
                .arg(m_fileName));
    else
        m_note->setText(u"Не удалось открыть %1: в системе не назначена программа для страниц HTML."_s.arg(m_fileName));
}

} // namespace urok
