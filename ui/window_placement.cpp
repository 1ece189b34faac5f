/*
 * Converts a window's placement to and from a fixed byte record and applies it to the screens
 * present now. GetWindowPlacement fills the record and SetWindowPlacement turns it back into
 * geometry and window state. Positions pass through FitWithinScreens, which works on the rectangle
 * with its frame added and takes the frame off again at the end. It relies on AvailableAreas
 * putting the primary screen first, as that is its fallback.
 */
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace {

void PutLE(uint8_t* at, uint32_t value)
{
    // Shifting makes the stored order independent of the machine's: 0x0102 is written as 02 01 00
    // 00.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLE(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

std::array<uint32_t, 11> Fields(const WindowPlacement& p)
{
    // This order is the stored layout, and FromBytes reads by the same indexes, so both must
    // change together. Negative coordinates survive the casts: -1 is stored as 0xFFFFFFFF and
    // reads back as -1.
    return {p.length, p.flags, p.showCmd,
            uint32_t(p.minX), uint32_t(p.minY), uint32_t(p.maxX), uint32_t(p.maxY),
            uint32_t(p.normal.left), uint32_t(p.normal.top), uint32_t(p.normal.right), uint32_t(p.normal.bottom)};
}

int64_t Overlap(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    // Widened before multiplying, so the area of a large overlap is not limited to int.
    return both.isEmpty() ? 0 : int64_t(both.width()) * both.height();
}

// Primary screen first.
std::vector<QRect> AvailableAreas()
{
    std::vector<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas.push_back(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.push_back(screen->availableGeometry());
    }
    return areas;
}

// The frame the window manager draws around the client area. Before the window is first
// shown nobody knows it yet; a title bar and thin borders are allowed for, so that a
// window brought back from a larger screen keeps its title bar on this one.
QMargins FrameOf(const QWidget* window)
{
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    if (outer != inner)
        return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom()};
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    constexpr int kBorder = 4;
    return {kBorder, title + kBorder, kBorder, kBorder};
}

Qt::WindowStates StatesOf(const WindowPlacement& p)
{
    switch (p.showCmd) {
    case SW_SHOWMAXIMIZED:
        return Qt::WindowMaximized;
    case SW_SHOWMINIMIZED:
        // Both states are set together so that restoring the minimised window leads back to
        // maximised.
        return (p.flags & WPF_RESTORETOMAXIMIZED) ? Qt::WindowMinimized | Qt::WindowMaximized : Qt::WindowMinimized;
    default:
        return Qt::WindowNoState;
    }
}

} // namespace

std::array<uint8_t, WindowPlacement::kSize> WindowPlacement::ToBytes() const
{
    std::array<uint8_t, kSize> bytes{};
    const auto fields = Fields(*this);
    for (size_t i = 0; i < fields.size(); ++i)
        PutLE(&bytes[4 * i], fields[i]);
    return bytes;
}

bool WindowPlacement::FromBytes(const std::vector<uint8_t>& bytes)
{
    // Checked before any field is assigned, so a rejected record leaves the placement as it was.
    if (bytes.size() != kSize)
        return false;
    auto field = [&](size_t i) { return GetLE(&bytes[4 * i]); };
    length = field(0);
    flags = field(1);
    showCmd = field(2);
    minX = int32_t(field(3));
    minY = int32_t(field(4));
    maxX = int32_t(field(5));
    maxY = int32_t(field(6));
    normal = {int32_t(field(7)), int32_t(field(8)), int32_t(field(9)), int32_t(field(10))};
    return true;
}

bool GetWindowPlacement(const QWidget* window, WindowPlacement& p)
{
    if (!window)
        return false;
    const Qt::WindowStates states = window->windowState();
    p = WindowPlacement{};
    p.length = WindowPlacement::kSize;
    // Minimised is tested first because a window can carry both states; the flag below then keeps
    // the maximised one.
    p.showCmd = (states & Qt::WindowMinimized)   ? SW_SHOWMINIMIZED
              : (states & Qt::WindowMaximized) ? SW_SHOWMAXIMIZED
                                               : SW_SHOWNORMAL;
    if ((states & Qt::WindowMinimized) && (states & Qt::WindowMaximized))
        p.flags = WPF_RESTORETOMAXIMIZED;
    // No minimised or maximised position was ever set, which the classic record says so.
    p.minX = p.minY = p.maxX = p.maxY = -1;
    // While the window is maximised or minimised, its current geometry is not the one to restore,
    // so the normal geometry is preferred when Qt has one.
    p.normal = WinRect::From(window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry());
    return true;
}

bool SetWindowPlacement(QWidget* window, const WindowPlacement& p)
{
    if (!window)
        return false;
    // The geometry goes first, so that it is the normal one the window returns to from the state
    // set next.
    window->setGeometry(FitWithinScreens(p.normal.ToQRect(), FrameOf(window), AvailableAreas()));
    window->setWindowState(StatesOf(p));
    return true;
}

QRect FitWithinScreens(const QRect& normal, const QMargins& frame, const std::vector<QRect>& areas)
{
    if (areas.empty())
        return normal;
    const QRect framed = normal.marginsAdded(frame);
    // max_element returns the first of equal overlaps, so the primary screen wins a tie.
    const auto most = std::max_element(areas.begin(), areas.end(), [&](const QRect& a, const QRect& b) {
        return Overlap(framed, a) < Overlap(framed, b);
    });
    const bool onScreen = Overlap(framed, *most) > 0;
    const QRect area = onScreen ? *most : areas.front();
    QRect fitted(framed.topLeft(), framed.size().boundedTo(area.size()));
    if (!onScreen)
        fitted.moveCenter(area.center());
    // The size was bounded to the area above, so the upper limit cannot fall below the lower one,
    // as clamp requires. In an area from 0 with width 1920, a framed width of 800 at left 1500
    // moves to 1120. The limit uses left plus width because QRect's right() is one less.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.left() + area.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.top() + area.height() - fitted.height()));
    return fitted.marginsRemoved(frame);
}

void KeepWithinScreens(QWidget* window)
{
    if (window)
        window->setGeometry(FitWithinScreens(window->geometry(), FrameOf(window), AvailableAreas()));
}
