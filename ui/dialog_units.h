#pragma once
#include <QFont>
#include <QRect>

// Dialog base units of a font, by the classic rule: the horizontal base is the average
// width of the 52 Latin letters, the vertical base the font's height.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

DialogBaseUnits BaseUnitsOf(const QFont& font);

// Dialog units to pixels: x * baseX / 4 and y * baseY / 8, each rounded to the nearest
// pixel (halves away from zero) as the classic MulDiv does.
int DialogXToPixels(int x, const DialogBaseUnits& units);
int DialogYToPixels(int y, const DialogBaseUnits& units);
QRect DialogRectToPixels(int x, int y, int w, int h, const DialogBaseUnits& units);
