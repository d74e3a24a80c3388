#pragma once

#include <QLabel>

namespace urok {

// One member of the word-label collection `text`. All members share one
// click handler, which receives the member's index. The index is a declared
// property, so UI automation finds it as property("index") without a dynamic
// property on each of up to a thousand labels.
class WordLabel final : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int index READ index CONSTANT)
public:
    WordLabel(int index, QWidget *parent);

    int index() const { return m_index; }

signals:
    void clicked(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int m_index;
    bool m_pressed = false;
};

} // namespace urok
