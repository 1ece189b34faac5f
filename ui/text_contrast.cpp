/*
 * Measures the contrast between two colours and shifts a text colour until it is readable on its
 * background.
 */
#include "ui/text_contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(const QColor& c)
{
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& color, const QColor& background, double ratio)
{
    constexpr int kSteps = 10;
    const double goal = RelativeLuminance(background) < 0.5 ? 1.0 : 0.0;
    QColor moved = color;
    // The test precedes each move, so a colour with enough contrast returns unchanged. Shares
    // count from the original colour, not the last step: a channel of 0.2 moving towards 1 is 0.6
    // at step 5.
    for (int step = 1; step <= kSteps && ContrastRatio(moved, background) < ratio; ++step) {
        const double share = double(step) / kSteps;
        auto towards = [share, goal](double channel) { return float(channel + (goal - channel) * share); };
        moved = QColor::fromRgbF(towards(color.redF()), towards(color.greenF()), towards(color.blueF()));
    }
    return moved;
}
