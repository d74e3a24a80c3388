/*
 * Shows one lesson page above a close button, centred on the screen. The constructor fixes the
 * window's size, places the widgets and loads the page last, through Form_Load.
 */
#include "pages/ui/frmSLOVAR.h"

#include "io/FileAccess.h"
#include "pages/PageFiles.h"
#include "pages/ui/PageView.h"
#include "pages/ui/PageWindow.h"
#include "widgets/ScreenCentre.h"
#include "widgets/Twips.h"

#include <QPushButton>

namespace urok {

frmSLOVAR::frmSLOVAR(const QString &lessonDir, QWidget *parent)
    : QWidget(parent, pageWindowFlags())
    , Комманда1(new QPushButton(this))
    , WebBrowser1(new PageView(lessonDir, this))
    , m_lessonDir(lessonDir)
{
    setUpPageWindow(this, QStringLiteral("frmSLOVAR"), QStringLiteral("Словарь"), twipsSize(8340, 4110));

    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(twipsRect(10, 10, 8295, 3495));

    Комманда1->setObjectName(QStringLiteral("Комманда1"));
    Комманда1->setText(QStringLiteral("Закрыть словарь"));
    // The left edge centres the button: (8340 - 4095) / 2 = 2122.5, rounded up to 2123.
    Комманда1->setGeometry(twipsRect(2123, 3600, 4095, 495));
    connect(Комманда1, &QPushButton::clicked, this, &QWidget::close);

    // The close button comes first in the focus order, the page second.
    setTabOrder(Комманда1, WebBrowser1);
    Комманда1->setFocus();

    // Follows setUpPageWindow, because the centred position depends on the final size.
    centreOnScreen(this);
    Form_Load();
}

void frmSLOVAR::Form_Load()
{
    WebBrowser1->navigate(lessonFilePath(m_lessonDir, QString::fromLatin1(DictionaryPage)));
}

} // namespace urok
