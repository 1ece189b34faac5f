#pragma once
#include "ui/win_rect.h"

#include <QMargins>
#include <array>
#include <cstdint>
#include <vector>

class QWidget;

// Show commands and flags of the classic placement record.
enum : uint32_t {
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    WPF_RESTORETOMAXIMIZED = 2,
};

// The classic 44-byte window placement: length, flags, show command, minimised and
// maximised positions, normal rectangle; stored as little-endian 32-bit fields. The
// normal rectangle is the window's client area on the screen when shown normally, the
// geometry Qt itself restores.
struct WindowPlacement {
    static constexpr size_t kSize = 44;

    uint32_t length = 0;
    uint32_t flags = 0;
    uint32_t showCmd = 0;
    int32_t minX = 0, minY = 0;
    int32_t maxX = 0, maxY = 0;
    WinRect normal;

    std::array<uint8_t, kSize> ToBytes() const;
    // False, changing nothing, unless bytes holds exactly kSize bytes.
    bool FromBytes(const std::vector<uint8_t>& bytes);
};

// The window's placement now; false without a window.
bool GetWindowPlacement(const QWidget* window, WindowPlacement& placement);

// Gives the window the normal rectangle, fitted to the screens it has now, and the show
// state of the placement; any show command other than minimised and maximised means a
// normal window. A hidden window takes the state when it is shown, as Qt does.
bool SetWindowPlacement(QWidget* window, const WindowPlacement& placement);

// Where a window whose client area was `normal` goes so that it, with its frame, lies
// wholly within one available screen area: on the area it overlaps most, or centred on the
// first (the primary screen's) when it overlaps none; never larger than that area, so a
// placement kept from a larger screen or a smaller scale still fits. No areas: unchanged.
QRect FitWithinScreens(const QRect& normal, const QMargins& frame, const std::vector<QRect>& areas);

// Moves and shrinks the window, as FitWithinScreens, to lie within the screens it has now.
void KeepWithinScreens(QWidget* window);
