#pragma once
#include <QColor>

// The contrast ratio of two colours by the web accessibility guidelines' relative
// luminance: 1 for the same luminance up to 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);

// color, moved towards white in tenths until its contrast on background reaches ratio
// (white when no step does).
QColor LightenedUntilReadable(const QColor& color, const QColor& background, double ratio);
