#pragma once
#include <QString>

// A number as cell text: with precision >= 0 that many decimals; with a negative precision
// six decimals with the trailing zeros and then a trailing point removed (2.5, 3, 100).
// Always with a '.' whatever the user's locale, so the trimming finds the point.
QString FormatCellNumber(double value, int precision);
