/*
 * Shows one lesson page under a heading, with a button that closes the window. The constructor
 * builds and places the widgets, then Form_Load passes the page's path to the view. Reading and
 * failure handling stay in the view.
 */
#include "pages/ui/frmGOODtrans.h"

#include "io/FileAccess.h"
#include "pages/PageFiles.h"
#include "pages/ui/PageView.h"
#include "pages/ui/PageWindow.h"
#include "widgets/Fonts.h"
#include "widgets/Headings.h"
#include "widgets/Twips.h"

#include <QLabel>
#include <QPushButton>

namespace urok {

// The view takes the parameter, not m_lessonDir: that member is declared last, so it is still
// uninitialised when the view is made.
frmGOODtrans::frmGOODtrans(const QString &lessonDir, QWidget *parent)
    : QWidget(parent, pageWindowFlags())
    , Метка1(new QLabel(this))
    , WebBrowser1(new PageView(lessonDir, this))
    , Комманда1(new QPushButton(this))
    , m_lessonDir(lessonDir)
{
    // Opens where the window system puts new windows.
    setUpPageWindow(
        this, QStringLiteral("frmGOODtrans"), QStringLiteral("Верный перевод текста"), twipsSize(8925, 4005));

    makeHeading(Метка1, QStringLiteral("Метка1"),
        QStringLiteral("Вот так выглядит верный перевод текста. Сравните его со своим переводом."),
        QRect(240, 0, 8415, 615));

    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(twipsRect(15, 720, 8895, 2775));

    Комманда1->setObjectName(QStringLiteral("Комманда1"));
    Комманда1->setText(QStringLiteral("Закрыть перевод"));
    // The page ends at 720 + 2775 = 3495, four twips above this button.
    Комманда1->setGeometry(twipsRect(2160, 3499, 4575, 495));
    connect(Комманда1, &QPushButton::clicked, this, &QWidget::close);

    setTabOrder(WebBrowser1, Комманда1);
    WebBrowser1->setFocus();

    Form_Load();
}

void frmGOODtrans::Form_Load()
{
    WebBrowser1->navigate(lessonFilePath(m_lessonDir, QString::fromLatin1(TranslationPage)));
}

} // namespace urok
