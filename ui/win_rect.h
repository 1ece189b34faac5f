#pragma once
#include <QRect>
#include <cstdint>

// A rectangle as the classic platform keeps it: right and bottom lie just outside.
struct WinRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const WinRect&) const = default;

    static WinRect From(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    QRect ToQRect() const { return QRect(left, top, width(), height()); }
};
