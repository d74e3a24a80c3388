#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace urok {

class PageView;

// The five grammar tables, one button each; opens on the infinitive page.
// The constructor is its load.
class frmTAB final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmTAB)

public:
    explicit frmTAB(const QString &lessonDir, QWidget *parent = nullptr);

    PageView *const WebBrowser1;
    QPushButton *const btn1;
    QPushButton *const btn2;
    QPushButton *const btn3;
    QPushButton *const btn4;
    QPushButton *const btn5;
    QPushButton *const Комманда1;
    QLabel *const Метка1;

private:
    void Form_Load();
    void showPage(const char *fileName);

    const QString m_lessonDir;
};

} // namespace urok
