#pragma once
// Stored window placements a returning user may bring, laid out on the screen the test
// runs on, and what a window opened from each must look like: shown, in the state the
// store restores, and wholly within the available screen area.
#include "ui/profile_store.h"
#include "ui/window_placement.h"

#include <QRect>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

struct PlacementCase {
    const char* name;
    uint32_t showCmd;
    uint32_t flags;
    QRect normal;
    Qt::WindowStates state; // Qt::WindowMaximized or none
    bool keepsNormal;       // the normal rectangle comes back exactly as stored
};

inline std::vector<PlacementCase> PlacementCases(const QRect& area)
{
    const int w = area.width(), h = area.height();
    const QRect inside(area.x() + w / 8, area.y() + h / 6, w * 3 / 4, h * 3 / 4);
    const QRect offScreen = inside.translated(area.right() + 2000, area.bottom() + 2000);
    const QRect overTopLeft = inside.translated(-w / 2, -h / 2);
    // A placement kept at 1x on a screen twice this one's size in pixels, brought back at 2x.
    const QRect twiceTheScreen(area.x(), area.y(), 2 * w - 20, 2 * h);
    return {
        {"normal", SW_SHOWNORMAL, 0, inside, Qt::WindowNoState, true},
        {"maximised", SW_SHOWMAXIMIZED, 0, inside, Qt::WindowMaximized, true},
        {"minimised from normal", SW_SHOWMINIMIZED, 0, inside, Qt::WindowNoState, true},
        {"minimised from maximised", SW_SHOWMINIMIZED, WPF_RESTORETOMAXIMIZED, inside, Qt::WindowMaximized, true},
        // Flag 1 only says a minimised position was set: the window was not maximised.
        {"minimised with its position set", SW_SHOWMINIMIZED, 1, inside, Qt::WindowNoState, true},
        {"off every screen", SW_SHOWNORMAL, 0, offScreen, Qt::WindowNoState, false},
        {"half above and left of the screen", SW_SHOWNORMAL, 0, overTopLeft, Qt::WindowNoState, false},
        {"larger than the screen", SW_SHOWNORMAL, 0, twiceTheScreen, Qt::WindowNoState, false},
        {"larger than the screen, maximised", SW_SHOWMAXIMIZED, 0, twiceTheScreen, Qt::WindowMaximized, false},
    };
}

inline bool StorePlacementCase(const std::string& entry, const PlacementCase& c)
{
    WindowPlacement p;
    p.length = WindowPlacement::kSize;
    p.flags = c.flags;
    p.showCmd = c.showCmd;
    p.minX = p.minY = p.maxX = p.maxY = -1;
    p.normal = WinRect::From(c.normal);
    const auto bytes = p.ToBytes();
    return WriteProfileBinary("Position", entry, bytes.data(), bytes.size()) && WriteProfileInt("Position", "", 0);
}

// What is wrong with the window opened from the case, or nothing.
inline QString PlacementProblem(const QWidget& window, const PlacementCase& c, const QRect& area)
{
    auto text = [](const QRect& r) {
        return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    if (!window.isVisible())
        return "the window is not shown";
    const Qt::WindowStates state = window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized);
    if (state != c.state)
        return QString("the window state is %1, not %2").arg(int(state)).arg(int(c.state));
    const QRect normal = window.normalGeometry();
    if (c.keepsNormal && normal != c.normal)
        return "the normal rectangle is " + text(normal) + ", not " + text(c.normal);
    if (!area.contains(normal))
        return "the normal rectangle " + text(normal) + " leaves the available area " + text(area);
    if (c.state == Qt::WindowNoState && !area.contains(window.frameGeometry()))
        return "the frame " + text(window.frameGeometry()) + " leaves the available area " + text(area);
    return {};
}
