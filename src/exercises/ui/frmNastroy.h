#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace urok {

struct SharedState;

// The category picker of answer key authoring: a press on a category saves
// the current marks as that category's key file and closes the picker.
// Closing it otherwise saves nothing.
class frmNastroy final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmNastroy)

public:
    frmNastroy(SharedState &state, const QString &lessonDir, QWidget *parent = nullptr);

    // The category of the last pressed button, "1" to "5".
    QString SaveCategory;

private:
    void saveAs(const QString &category);

    SharedState &m_state;
    QString m_lessonDir;
    QLabel *Метка1 = nullptr;
    QPushButton *Комманда1 = nullptr;
    QPushButton *Комманда2 = nullptr;
    QPushButton *Комманда3 = nullptr;
    QPushButton *Комманда4 = nullptr;
    QPushButton *Комманда5 = nullptr;
};

} // namespace urok
