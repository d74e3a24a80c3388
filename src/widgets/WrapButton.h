#pragma once

#include <QPushButton>

namespace urok {

// A command button whose caption wraps onto further lines inside the button
// when it is wider than the button, as the designs' narrow buttons need.
class WrapButton final : public QPushButton
{
    Q_OBJECT
public:
    explicit WrapButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace urok
