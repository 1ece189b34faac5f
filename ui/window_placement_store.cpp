#include "ui/window_placement_store.h"

#include "ui/profile_store.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Centres the rectangle's size on the primary screen, with the classic integer halves.
void CentreOnPrimaryScreen(WinRect& rect)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const int W = area.width(), H = area.height();
    const int w = rect.width(), h = rect.height();
    rect = {area.left() + (W - w) / 2, area.top() + (H - h) / 2, area.left() + (W + w) / 2, area.top() + (H + h) / 2};
}

uint32_t OverriddenShowCmd(int32_t showOverride, const WindowPlacement& p)
{
    switch (showOverride) {
    case 1: return p.showCmd;
    case 2: return SW_SHOWNORMAL;
    case 3: return SW_SHOWMAXIMIZED;
    case 4: return SW_SHOWMINIMIZED;
    // A window is never brought back minimised unasked: it returns to the state it was
    // minimised from. Only that bit of the flags counts; the others name positions.
    default:
        if (p.showCmd != SW_SHOWMINIMIZED)
            return p.showCmd;
        return (p.flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    }
}

} // namespace

bool WindowPlacementStore::Save(const QWidget* window, const std::string& entry, const std::string& section)
{
    if (!GetWindowPlacement(window, current))
        return false;
    const auto bytes = current.ToBytes();
    const bool placed = WriteProfileBinary(section, entry, bytes.data(), bytes.size());
    const bool overridden = WriteProfileInt(section, "", showOverride);
    return placed && overridden;
}

bool WindowPlacementStore::Restore(QWidget* window, const std::string& entry, const std::string& section)
{
    if (firstRestore) {
        firstRestore = false;
        if (!GetWindowPlacement(window, fallback))
            return false;
        CentreOnPrimaryScreen(fallback.normal);
        showOverride = GetProfileInt(section, "", 0);
    }
    std::vector<uint8_t> bytes;
    WindowPlacement stored;
    if (!GetProfileBinary(section, entry, bytes) || !stored.FromBytes(bytes)) {
        current = fallback;
        return false;
    }
    current = stored;
    current.showCmd = OverriddenShowCmd(showOverride, current);
    return SetWindowPlacement(window, current);
}
