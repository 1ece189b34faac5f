#pragma once
#include <cstdint>

// Window styles of the list, with the classic values, for Create and the style queries.
enum : uint32_t {
    LVS_REPORT = 0x0001,
    LVS_SMALLICON = 0x0002,
    LVS_EDITLABELS = 0x0200,
    LVS_NOSCROLL = 0x2000,
    LVS_NOCOLUMNHEADER = 0x4000,
    WS_HSCROLL = 0x00100000,
    WS_VSCROLL = 0x00200000,
    WS_VISIBLE = 0x10000000,
    WS_CHILD = 0x40000000,
};

// Extended styles. Check boxes and header drag-and-drop change the list's behaviour; the
// others are kept for the owner to read back.
enum : uint32_t {
    LVS_EX_GRIDLINES = 0x0001,
    LVS_EX_SUBITEMIMAGES = 0x0002,
    LVS_EX_CHECKBOXES = 0x0004,
    LVS_EX_HEADERDRAGDROP = 0x0010,
    LVS_EX_FULLROWSELECT = 0x0020,
    LVS_EX_INFOTIP = 0x0400,
    LVS_EX_DOUBLEBUFFER = 0x00010000,
};

// InsertRow's mask and state bits.
enum : uint32_t {
    LVIF_TEXT = 0x0001,
    LVIF_IMAGE = 0x0002,
    LVIF_PARAM = 0x0004,
    LVIF_STATE = 0x0008,
    LVIS_FOCUSED = 0x0001,
    LVIS_SELECTED = 0x0002,
    LVIS_STATEIMAGEMASK = 0xF000,
};
// State image 1 is the empty check box, 2 the ticked one.
constexpr uint32_t IndexToStateImageMask(uint32_t image) { return image << 12; }

// Column and header item formats.
enum : int32_t {
    LVCFMT_LEFT = 0,
    LVCFMT_RIGHT = 1,
    LVCFMT_CENTER = 2,
    HDF_JUSTIFYMASK = 0x0003,
    HDF_IMAGE = 0x0800,
    HDF_BITMAP_ON_RIGHT = 0x1000,
};

// The styles every report list gets: report view with both scroll bars, never small
// icons, label editing (our own editor replaces it) or a scroll-less view.
constexpr uint32_t ForcedListStyle(uint32_t style)
{
    return (style & ~uint32_t(LVS_SMALLICON | LVS_EDITLABELS | LVS_NOSCROLL))
        | (WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LVS_REPORT);
}
constexpr uint32_t kForcedExtendedStyle = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;
