#pragma once
#include <cstdint>

// Messages from the report list to its owner (window messages, see ui/window_message.h).
//
// WM_LIST_CHECKCLICKED, sent to the parent widget: a click changed a row's check box.
//   wParam: int row; lParam: int mouse message (WM_LBUTTONDOWN ...).
// WM_LIST_SORTED, posted to the notify window after a sort.
//   wParam: int primary column; lParam: int primary ascending.
// WM_LIST_CELLEDITED, sent to the notify window when the editor wrote a changed text.
//   wParam: const ListCell*, the edited cell, valid only during the call;
//   lParam: CReportCtrl*, the list.
constexpr uint32_t WM_LIST_CHECKCLICKED = 0xA710;
constexpr uint32_t WM_LIST_SORTED = 0xA711;
constexpr uint32_t WM_LIST_CELLEDITED = 0xA712;

// The mouse messages named by WM_LIST_CHECKCLICKED.
constexpr int WM_LBUTTONDOWN = 0x0201;
constexpr int WM_LBUTTONDBLCLK = 0x0203;
constexpr int WM_RBUTTONDOWN = 0x0204;
constexpr int WM_RBUTTONDBLCLK = 0x0206;
constexpr int WM_MBUTTONDOWN = 0x0207;
constexpr int WM_MBUTTONDBLCLK = 0x0209;

// A cell of the list; both -1 when it names no cell.
struct ListCell {
    int32_t row = -1;
    int32_t column = -1;
};
