/*
 * Measures a font to get dialog base units and scales positions and sizes by them, with all
 * rounding done in one helper.
 */
#include "ui/dialog_units.h"

#include <QFontMetrics>

namespace {

int MulDiv(int number, int numerator, int denominator)
{
    // Widened before multiplying so the product cannot overflow int. With 10 * 7 / 4, (70 + 2) / 4
    // gives 18; -10 gives -18.
    long long product = static_cast<long long>(number) * numerator;
    long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

} // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font)
{
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // letters / 26 is twice the average width; adding 1 before halving rounds it: 390 gives 15,
    // then 8.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

int DialogXToPixels(int x, const DialogBaseUnits& units)
{
    return MulDiv(x, units.x, 4);
}

int DialogYToPixels(int y, const DialogBaseUnits& units)
{
    return MulDiv(y, units.y, 8);
}

QRect DialogRectToPixels(int x, int y, int w, int h, const DialogBaseUnits& units)
{
    return QRect(DialogXToPixels(x, units), DialogYToPixels(y, units), DialogXToPixels(w, units),
                 DialogYToPixels(h, units));
}
