/*
 * Computes where an anchored control goes after its parent changes size. LayoutAnchor splits the
 * work into two independent axes, and LayoutAxis starts from the recorded edges and applies the
 * mode that ModeOf picks for the client edge that moved. The axis result also decides which
 * rectangle the target is compared with and whether the record advances. Stretch and Move add the
 * change since the last layout, so their record must advance with them; Scale and Share work from
 * the initial size, so theirs must stay as it was.
 */
#include "ui/anchor_layout.h"

#include <cmath>
#include <limits>

namespace {

// Truncates toward zero; a degenerate size (an initial client extent of 0) cannot push
// the conversion out of range, where it would be undefined.
int Trunc(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool ScaledAxis(int nearMode, int farMode)
{
    return nearMode == AnchorScale || nearMode == AnchorShare || farMode == AnchorScale || farMode == AnchorShare;
}

struct Axis {
    int nearMode, farMode;
    bool nearMoved, farMoved;
    int size, delta, delta0, size0;
    double ratio, growth;
};

int ModeOf(const Axis& a)
{
    // The near edge wins when both edges moved. A near mode of Keep does not block the far one.
    if (a.nearMoved && a.nearMode != AnchorKeep)
        return a.nearMode;
    if (a.farMoved && a.farMode != AnchorKeep)
        return a.farMode;
    return AnchorKeep;
}

// Moves lo/hi on one axis; returns whether the record follows the control on it.
bool LayoutAxis(const Axis& a, int32_t& lo, int32_t& hi, int32_t presentLo, int32_t presentHi)
{
    const int extent = hi - lo;
    switch (ModeOf(a)) {
    case AnchorKeep:
        // With a scaled mode on either edge the recorded extent may be out of date, so the present
        // edges are used and this axis shows no movement.
        if (!ScaledAxis(a.nearMode, a.farMode))
            return true;
        lo = presentLo;
        hi = presentHi;
        return false;
    case AnchorStretch:
        hi += a.delta;
        return true;
    case AnchorMove:
        lo += a.delta;
        hi += a.delta;
        return true;
    case AnchorCentre:
        // Size 300, ratio 0.5 and extent 40 give lo 130 and hi 170.
        lo = Trunc(a.size * a.ratio - extent * 0.5);
        hi = lo + extent;
        return true;
    case AnchorScale:
        lo = Trunc(static_cast<double>(lo) * a.size / a.size0);
        hi = Trunc(static_cast<double>(hi) * a.size / a.size0);
        return false;
    case AnchorShare:
        // hi is computed first because it needs the old lo. With lo 10, hi 50, delta0 100, ratio
        // 0.5 and growth 0.25, hi becomes 125 and lo 60.
        hi = Trunc(lo + a.delta0 * a.ratio + extent + a.delta0 * a.growth);
        lo = lo + Trunc(a.delta0 * a.ratio);
        return false;
    default:
        return true;
    }
}

// Takes the horizontal and/or vertical edges of one rectangle into another.
void CopyEdges(WinRect& to, const WinRect& from, bool horizontal, bool vertical)
{
    if (horizontal) {
        to.left = from.left;
        to.right = from.right;
    }
    if (vertical) {
        to.top = from.top;
        to.bottom = from.bottom;
    }
}

} // namespace

AnchorPlacement LayoutAnchor(AnchorRecord& record, const WinRect& present, const LayoutFrame& frame,
                        const MovedEdges& moved)
{
    AnchorPlacement result;
    result.target = record.rect;
    // The values fill Axis by position, so their order must match its members.
    const Axis x{static_cast<int>(record.xNearMode), static_cast<int>(record.xFarMode), moved.left, moved.right,
                 frame.width, frame.dWidth, frame.dWidth0, frame.initialWidth, record.xRatio, record.cxRatio};
    const Axis y{static_cast<int>(record.yNearMode), static_cast<int>(record.yFarMode), moved.top, moved.bottom,
                 frame.height, frame.dHeight, frame.dHeight0, frame.initialHeight, record.yRatio, record.cyRatio};
    const bool xFollows = LayoutAxis(x, result.target.left, result.target.right, present.left, present.right);
    const bool yFollows = LayoutAxis(y, result.target.top, result.target.bottom, present.top, present.bottom);

    result.comparison = present;
    // A following axis is compared with its record, not with where the control is now.
    CopyEdges(result.comparison, record.rect, xFollows, yFollows);
    result.moves = !(result.target == result.comparison);
    if (!result.moves)
        return result;
    CopyEdges(record.rect, result.target, xFollows, yFollows);
    return result;
}
