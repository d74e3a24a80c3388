/*
 * Supplies the texts and twip measures that make frmCard the sentence card, and exposes the two
 * item labels of the base as pred1 and pred2; the behaviour stays in frmCard.
 */
#include "exercises/ui/frm3.h"

namespace urok {

namespace {
const CardDesign Design {
    "frm3",
    CardList::Sentences,
    "Задание №3",
    "Переведите предложения на английский язык :",
    "pred1",
    "pred2",
    "1)  Поезда летают низко так как тяжелые.",
    "Тут типа предложения написаны, но вот сколько их будет для каждого",
    2790,
    855,
    2753,
    2900,
};
} // namespace

frm3::frm3(SharedState &state, const QString &lessonDir, RandomSource &random, QWidget *parent, Report report)
    : frmCard(Design, state, lessonDir, random, parent, std::move(report))
    , pred1(item1())
    , pred2(item2())
{
}

} // namespace urok
