/*
 * Compares two colours by luminance and lightens one in steps until it stands out enough from its
 * background.
 */
#include "app/text_contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c)
{
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor LightenedUntilReadable(const QColor& color, const QColor& background, double ratio)
{
    constexpr int kSteps = 10;
    QColor lighter = color;
    // A colour that already reaches the ratio comes back unchanged.
    for (int step = 1; step <= kSteps && ContrastRatio(lighter, background) < ratio; ++step) {
        const double share = double(step) / kSteps;
        auto towardsWhite = [share](double channel) { return channel + (1.0 - channel) * share; };
        // Each step starts from the original colour: a channel of 0.5 becomes 0.55, then 0.6, and
        // 1.0 at step 10.
        lighter = QColor::fromRgbF(float(towardsWhite(color.redF())), float(towardsWhite(color.greenF())),
                                   float(towardsWhite(color.blueF())));
    }
    return lighter;
}
