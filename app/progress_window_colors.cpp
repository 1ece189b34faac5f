#include "app/progress_window_colors.h"

#include <QPalette>
#include <QTime>

namespace {

const QColor kLightLevels[3] = {QColor(0, 0, 255), QColor(153, 0, 0), QColor(255, 0, 0)};
const QColor kLightBand(243, 245, 252);
// The same hues for a dark base: light enough to read on it, warnings paler than errors.
const QColor kDarkLevels[3] = {QColor::fromHslF(240 / 360.0f, 1.0f, 0.78f), QColor::fromHslF(0.0f, 0.7f, 0.76f),
                               QColor::fromHslF(0.0f, 1.0f, 0.66f)};

bool IsDark(const QColor& base)
{
    return base.lightnessF() < 0.5;
}

QColor Mixed(const QColor& a, const QColor& b, float share)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * share, a.greenF() + (b.greenF() - a.greenF()) * share,
                            a.blueF() + (b.blueF() - a.blueF()) * share);
}

} // namespace

LogColors LogColorsFor(const QPalette& palette)
{
    LogColors colors;
    const QColor base = palette.color(QPalette::Base);
    colors.evenRow = base;
    colors.other = palette.color(QPalette::Text);
    if (!IsDark(base)) {
        // The light band is white moved a little towards blue; on an off-white base the
        // same small step keeps the band visible.
        colors.oddRow = base == QColor(Qt::white) ? kLightBand : Mixed(base, kLightBand.darker(110), 0.5f);
        for (int i = 0; i < 3; ++i)
            colors.level[i] = kLightLevels[i];
        return colors;
    }
    colors.oddRow = Mixed(base, palette.color(QPalette::Highlight), 0.12f);
    for (int i = 0; i < 3; ++i)
        colors.level[i] = kDarkLevels[i];
    return colors;
}

QString LogLineNumber(int number)
{
    return QString::asprintf("%03d ", number);
}

QString LogTimeOfDay(const QTime& time)
{
    return QString::asprintf("%02d:%02d:%02d", time.hour(), time.minute(), time.second());
}
