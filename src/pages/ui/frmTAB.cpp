/*
 * Puts a lesson's grammar pages in one window, with a row of buttons that switch between them. The
 * constructor builds the controls, takes the buttons' names, places and pages from one table, and
 * ends with Form_Load, which brings up the infinitive page. Clicks and Form_Load both go through
 * showPage, which turns a page name and the lesson directory into a path for the single PageView.
 */
#include "pages/ui/frmTAB.h"

#include "io/FileAccess.h"
#include "pages/PageFiles.h"
#include "pages/ui/PageView.h"
#include "pages/ui/PageWindow.h"
#include "widgets/Fonts.h"
#include "widgets/Twips.h"

#include <QLabel>
#include <QPushButton>

namespace urok {

frmTAB::frmTAB(const QString &lessonDir, QWidget *parent)
    : QWidget(parent, pageWindowFlags())
    , WebBrowser1(new PageView(lessonDir, this))
    , btn1(new QPushButton(this))
    , btn2(new QPushButton(this))
    , btn3(new QPushButton(this))
    , btn4(new QPushButton(this))
    , btn5(new QPushButton(this))
    , Комманда1(new QPushButton(this))
    , Метка1(new QLabel(this))
    , m_lessonDir(lessonDir)
{
    // Opens where the window system puts new windows.
    setUpPageWindow(this, QStringLiteral("frmTAB"), QStringLiteral("Форма1"), twipsSize(8805, 5055));

    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(twipsRect(10, 10, 8775, 4455));

    // In focus order. On screen "Active Voice" stands left of "Passive Voice".
    const struct
    {
        QPushButton *button;
        const char *name;
        const char *caption;
        int left;
        int width;
        // Null for the button that opens no page. The click handlers keep this pointer, not a copy
        // of the text, so it must outlive the window.
        const char *page;
    } buttons[] = {
        { btn1, "btn1", "Infinitive", 120, 1215, InfinitivePage },
        { btn2, "btn2", "Gerund", 1440, 1095, GerundPage },
        { btn3, "btn3", "Participle", 2640, 1215, ParticiplePage },
        { btn4, "btn4", "Passive Voice", 5520, 1695, PassiveVoicePage },
        { btn5, "btn5", "Active Voice", 3960, 1455, ActiveVoicePage },
        { Комманда1, "Комманда1", "Выход", 7440, 1215, nullptr },
    };
    QWidget *previous = WebBrowser1;
    for (const auto &b : buttons) {
        b.button->setObjectName(QString::fromUtf8(b.name));
        b.button->setText(QString::fromUtf8(b.caption));
        // The row ends at 4560 + 495 = 5055 twips, the client height, and clears the page view,
        // which ends at 10 + 4455 = 4465.
        b.button->setGeometry(twipsRect(b.left, 4560, b.width, 495));
        b.button->setFont(designFont(QStringLiteral("MS Sans Serif"), 12));
        // The lambda takes the pointer by value because the table is gone once the constructor
        // returns.
        if (b.page) {
            const char *page = b.page;
            connect(b.button, &QPushButton::clicked, this, [this, page] { showPage(page); });
        }
        // One call links one pair, so the chain from the page view holds only if previous moves on
        // with each pass.
        setTabOrder(previous, b.button);
        previous = b.button;
    }
    connect(Комманда1, &QPushButton::clicked, this, &QWidget::close);
    WebBrowser1->setFocus();

    // Lies wholly below the client area and is never seen.
    Метка1->setObjectName(QStringLiteral("Метка1"));
    Метка1->setGeometry(twipsRect(0, 5280, 9015, 255));
    Метка1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Метка1->setText(QStringLiteral("Выбери чего это мы выбираем то ????"));
    // Hidden as well: a screen reader would read it out as shown.
    Метка1->hide();

    Form_Load();
}

void frmTAB::Form_Load()
{
    showPage(InfinitivePage);
}

void frmTAB::showPage(const char *fileName)
{
    WebBrowser1->navigate(lessonFilePath(m_lessonDir, QString::fromLatin1(fileName)));
}

} // namespace urok
