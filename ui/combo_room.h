#pragma once

class QWidget;

// Controls sit at fixed positions from dialog units, which follow the font's average
// letter; a combo box whose widest entry is wider than that predicts shows it cut. This
// opens a vertical strip at the right edge of every such combo, as wide as it lacks:
// controls wholly right of the edge move right, controls reaching the edge (the combo,
// its column mates, group boxes) grow, and the dialog grows with them, so no two
// controls come to overlap. A push button reaching the edge moves instead of stretching;
// a row of push buttons centred in the dialog stays centred. The dialog never grows past
// the width of its screen. Nothing changes when every combo's entries fit.
void OpenRoomForCombos(QWidget* dialog);

// The same for labels, whose dialog-unit widths were chosen for a proportional font: a
// label whose text is wider than its box first takes the free room on its right (up to
// the next control beside it, or the edge of its group box), and when that is not enough
// a strip opens at its right edge as for a combo box.
void OpenRoomForLabels(QWidget* dialog);
