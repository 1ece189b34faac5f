/*
 * Scales by the font's base unit over 6, rounded to nearest: 100 at base 8 gives 803 / 6 = 133.
 */
#include "ui/report/column_width.h"

#include "ui/dialog_units.h"

#include <algorithm>

namespace {

constexpr int kClassicBaseUnitX = 6;

} // namespace

int ScaleColumnWidth(int width, const QFont& font)
{
    if (width <= 0)
        return width;
    const int baseX = BaseUnitsOf(font).x;
    const int scaled = int((static_cast<long long>(width) * baseX + kClassicBaseUnitX / 2) / kClassicBaseUnitX);
    return std::max(width, scaled);
}
