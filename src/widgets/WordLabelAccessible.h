#pragma once

namespace urok {

class WordLabel;

// The word labels' accessibility: their interface comes from a plugin linked
// into the program, which spares Qt an interface for every word it shows
// while no tool listens. A label tells it of the notice Qt is about to send
// of it (a show or hide of its own), and of its end.
void noteAccessibilityNotice(const WordLabel *label);
void forgetAccessibilityNotice(const WordLabel *label);

} // namespace urok
