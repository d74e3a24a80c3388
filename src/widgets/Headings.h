#pragma once

class QLabel;
class QRect;
class QString;

namespace urok {

// Turns `label` into one of the designs' dark-blue headings: "MS Sans Serif"
// 12 pt bold, centred, wrapped within its width. `twips` is its place.
void makeHeading(QLabel *label, const QString &name, const QString &text, const QRect &twips);

} // namespace urok
