/*
 * Formats with std::to_chars, which ignores the locale, and trims the result when the precision is
 * negative. A failed conversion gives an empty text.
 */
#include "ui/report/number_text.h"

#include <charconv>
#include <string>

namespace {

constexpr int kTrimmedPrecision = 6;

std::string FixedText(double value, int decimals)
{
    // The integral part of a double has at most 309 digits; room for sign and point.
    std::string text(size_t(decimals) + 320, '\0');
    auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::fixed, decimals);
    if (error != std::errc())
        return std::string();
    text.resize(size_t(end - text.data()));
    return text;
}

} // namespace

QString FormatCellNumber(double value, int precision)
{
    if (precision >= 0)
        return QString::fromStdString(FixedText(value, precision));
    std::string text = FixedText(value, kTrimmedPrecision);
    // The zeros go before the point, so 100.000000 becomes "100." and then "100"; the point
    // shields the zeros of the integral part.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    return QString::fromStdString(text);
}
