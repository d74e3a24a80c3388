/*
 * Supplies the texts and twip measures that make frmCard the question card, and exposes the two
 * item labels of the base as vop1 and vop2; the behaviour stays in frmCard.
 */
#include "exercises/ui/frm2.h"

namespace urok {

namespace {
const CardDesign Design {
    "frm2",
    CardList::Questions,
    "Задание №2",
    "Ответьте по английски  на вопросы :",
    "vop1",
    "vop2",
    "1)  Why loco can't fly?",
    "Тут типа вопросы написаны, но вот сколько их будет для каждого",
    2775,
    735,
    2760,
    2780,
};
} // namespace

frm2::frm2(SharedState &state, const QString &lessonDir, RandomSource &random, QWidget *parent, Report report)
    : frmCard(Design, state, lessonDir, random, parent, std::move(report))
    , vop1(item1())
    , vop2(item2())
{
}

} // namespace urok
