#pragma once

#include "exercises/ui/frmCard.h"

namespace urok {

// Task 3: two sentences of predloj.dll, to be translated into English.
class frm3 final : public frmCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frm3)

public:
    frm3(SharedState &state, const QString &lessonDir, RandomSource &random, QWidget *parent = nullptr,
        Report report = {});

    QLabel *const pred1;
    QLabel *const pred2;
};

} // namespace urok
