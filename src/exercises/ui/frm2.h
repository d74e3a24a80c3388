#pragma once

#include "exercises/ui/frmCard.h"

namespace urok {

// Task 2: two questions of vop.dll, to be answered in English.
class frm2 final : public frmCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frm2)

public:
    frm2(SharedState &state, const QString &lessonDir, RandomSource &random, QWidget *parent = nullptr,
        Report report = {});

    QLabel *const vop1;
    QLabel *const vop2;
};

} // namespace urok
