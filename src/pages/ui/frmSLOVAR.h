#pragma once

#include <QWidget>

class QPushButton;

namespace urok {

class PageView;

// The dictionary of new words, slovar1.htm. The constructor is its load.
class frmSLOVAR final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSLOVAR)

public:
    explicit frmSLOVAR(const QString &lessonDir, QWidget *parent = nullptr);

    // In focus order: the close button first.
    QPushButton *const Комманда1;
    PageView *const WebBrowser1;

private:
    void Form_Load();

    const QString m_lessonDir;
};

} // namespace urok
