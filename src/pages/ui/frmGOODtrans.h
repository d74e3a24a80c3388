#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace urok {

class PageView;

// The correct translation of the text, translate.htm; opened only once the
// teacher has unlocked it. The constructor is its load.
class frmGOODtrans final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmGOODtrans)

public:
    explicit frmGOODtrans(const QString &lessonDir, QWidget *parent = nullptr);

    QLabel *const Метка1;
    PageView *const WebBrowser1;
    QPushButton *const Комманда1;

private:
    void Form_Load();

    const QString m_lessonDir;
};

} // namespace urok
