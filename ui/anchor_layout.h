#pragma once
#include "ui/win_rect.h"

#include <cstdint>

// How a registered control follows the client area on one axis.
enum AnchorMode : int {
    AnchorKeep = 0,
    AnchorStretch = 1,
    AnchorMove = 2,
    AnchorCentre = 3,
    AnchorScale = 4,
    AnchorShare = 5,
};

// The repaint flags of AnchorControl.
enum AnchorFlags : int {
    AnchorExcludeFromErase = 1,
    AnchorRepaintOnMove = 2,
};

struct AnchorRecord {
    uint32_t id = 0;
    uint32_t xNearMode : 4 = 0;
    uint32_t xFarMode : 4 = 0;
    uint32_t yNearMode : 4 = 0;
    uint32_t yFarMode : 4 = 0;
    uint32_t ExcludeFromErase : 1 = 0;
    uint32_t RepaintOnMove : 1 = 0;
    WinRect rect;
    double xRatio = 0;
    double cxRatio = 0;
    double yRatio = 0;
    double cyRatio = 0;
};

// Which client edges moved in this size change.
struct MovedEdges {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
};

// The client sizes one layout works from.
struct LayoutFrame {
    int width = 0, height = 0;               // the new client area
    int dWidth = 0, dHeight = 0;             // change since the last layout
    int dWidth0 = 0, dHeight0 = 0;           // change since initialisation
    int initialWidth = 0, initialHeight = 0; // at initialisation
};

// The outcome for one control: where it goes, and the rectangle it is compared with.
struct AnchorPlacement {
    bool moves = false;
    WinRect target;
    WinRect comparison;
};

// Lays out one record against the control's present rectangle (dialog client
// coordinates). When the control moves, the record keeps the new extent on each axis
// that follows the control (not on an axis laid out by Scale or Share).
AnchorPlacement LayoutAnchor(AnchorRecord& record, const WinRect& present, const LayoutFrame& frame,
                        const MovedEdges& moved);
