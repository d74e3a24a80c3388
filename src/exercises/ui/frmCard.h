#pragma once

#include "exercises/Cards.h"

#include <functional>

#include <QWidget>

class QLabel;
class QPushButton;

namespace urok {

// What tells frm3 from frm2: texts, names and the few measures that differ.
struct CardDesign
{
    const char *windowName;
    CardList list;
    const char *caption;
    const char *heading;
    const char *item1Name;
    const char *item2Name;
    const char *placeholder1;
    const char *placeholder2;
    int clientHeight; // twips, like the rest
    int item1Height;
    int exitLeft;
    int note6Top;
};

// The one design of the two task cards. The constructor is the window's
// load: it draws the task's items at the first showing in the run and shows
// them; the window stays above all other windows.
class frmCard : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCard)

public:
    QLabel *const Метка1;
    QLabel *const Метка6;
    QPushButton *const Комманда1;

protected:
    // `report` hears of a list file that cannot be read; without one the
    // warning goes to Qt's log.
    using Report = std::function<void(const TeacherWarning &)>;

    frmCard(const CardDesign &design, SharedState &state, const QString &lessonDir, RandomSource &random,
        QWidget *parent, Report report = {});

    QLabel *item1() const { return m_item1; }
    QLabel *item2() const { return m_item2; }

private:
    void Form_Load();

    const CardDesign m_design;
    SharedState &m_state;
    const QString m_lessonDir;
    RandomSource &m_random;
    Report m_report;
    QLabel *const m_item1;
    QLabel *const m_item2;
};

} // namespace urok
