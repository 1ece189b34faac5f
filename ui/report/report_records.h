#pragma once
#include <cstdint>
#include <vector>

// A colour as the classic platform stores it: 0x00BBGGRR.
using COLORREF = uint32_t;

constexpr COLORREF Rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return COLORREF(red) | (COLORREF(green) << 8) | (COLORREF(blue) << 16);
}

// Passed for a colour: use the system colour (window text, or window background).
constexpr COLORREF kSystemColor = 0xFFFFFFFFu;

// One per row, travelling with the row through sorts.
struct ItemInfo {
    void* userData = nullptr; // the owner's object; never freed by the list
    std::vector<COLORREF> textColors; // one per column
    std::vector<COLORREF> backColors; // one per column
};

// One per column, kept in step with the header.
struct ColumnInfo {
    bool visible = true;
    int32_t savedWidth = 0; // the width to restore when shown again
    int32_t orderBound = -1; // display-position bound used when the column is shown
    bool wholeNumbers = false; // sorts by the value of its cells, not by their text
};

// A sort key. The owner stores the key list as raw bytes, so this layout is the stored form.
struct ColumnSortInfo {
    int32_t column = 0;
    int32_t ascending = 1; // nonzero = ascending
};
static_assert(sizeof(ColumnSortInfo) == 8, "the stored sort keys are 8 bytes each");
