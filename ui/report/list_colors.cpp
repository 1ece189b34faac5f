#include "ui/report/list_colors.h"

#include "ui/report/color_ref.h"

#include <QPalette>
#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF kOddCell = Rgb(244, 245, 252);
constexpr COLORREF kOddSortedCell = Rgb(227, 230, 242);
constexpr COLORREF kEvenSortedCell = Rgb(241, 242, 247);
constexpr COLORREF kFlaggedRow = Rgb(255, 225, 241);
constexpr COLORREF kHintText = Rgb(106, 106, 255);

int Channel(double value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

} // namespace

COLORREF ShadeOf(COLORREF classic, const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const QColor shade = ColorFromRef(classic);
    // The classic colour as a step from white: its mean is the change in lightness, the
    // rest per channel the tint. On a background darker than its text the lightness step
    // turns round and the tint stays.
    const double step[3] = {shade.red() - 255.0, shade.green() - 255.0, shade.blue() - 255.0};
    const double lightness = (step[0] + step[1] + step[2]) / 3.0;
    const bool darkBase = base.lightness() < text.lightness();
    const double turn = darkBase ? -2.0 * lightness : 0.0;
    return Rgb(uint8_t(Channel(base.red() + step[0] + turn)), uint8_t(Channel(base.green() + step[1] + turn)),
               uint8_t(Channel(base.blue() + step[2] + turn)));
}

COLORREF TextShadeOf(COLORREF classic, const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    if (base.lightness() >= text.lightness())
        return ShadeOf(classic, palette);
    // On a dark background a coloured text keeps its step from white, taken from the
    // palette's own light text colour, and so its contrast.
    const QColor shade = ColorFromRef(classic);
    return Rgb(uint8_t(Channel(text.red() + shade.red() - 255.0)), uint8_t(Channel(text.green() + shade.green() - 255.0)),
               uint8_t(Channel(text.blue() + shade.blue() - 255.0)));
}

ListColors ListColorsOf(const QPalette& palette)
{
    ListColors colors;
    colors.evenCell = RefFromColor(palette.color(QPalette::Base));
    colors.oddCell = ShadeOf(kOddCell, palette);
    colors.evenSortedCell = ShadeOf(kEvenSortedCell, palette);
    colors.oddSortedCell = ShadeOf(kOddSortedCell, palette);
    colors.flaggedRow = ShadeOf(kFlaggedRow, palette);
    colors.hintText = TextShadeOf(kHintText, palette);
    colors.hintBack = colors.evenCell;
    return colors;
}
