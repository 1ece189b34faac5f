#pragma once
#include <QColor>

// Relative luminance by the web accessibility guidelines: 0 for black, 1 for white.
double RelativeLuminance(const QColor& c);

// The contrast ratio of two colours by the same guidelines: 1 for the same luminance up
// to 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);

// color, moved in tenths of the way towards white on a dark background (towards black on
// a light one) until its contrast on background reaches ratio; the goal colour itself
// when no step does.
QColor ReadableOn(const QColor& color, const QColor& background, double ratio);
