#pragma once
#include <cstdint>

// Row states: a row reports exactly one bit of each pair; as a filter, ROWSTATE_ANY
// matches every row and any other set of bits matches the rows that have all of them.
enum : uint32_t {
    ROWSTATE_ANY = 0x01,
    ROWSTATE_SELECTED = 0x02,
    ROWSTATE_UNSELECTED = 0x04,
    ROWSTATE_CHECKED = 0x08,
    ROWSTATE_UNCHECKED = 0x10,
    ROWSTATE_FOCUSED = 0x20,
    ROWSTATE_UNFOCUSED = 0x40,
};

constexpr bool RowMatches(uint32_t filter, uint32_t states)
{
    if (filter & ROWSTATE_ANY)
        return true;
    return filter != 0 && (filter & states) == filter;
}

constexpr uint32_t RowStateBits(bool selected, bool checked, bool focused)
{
    return (selected ? ROWSTATE_SELECTED : ROWSTATE_UNSELECTED)
        | (checked ? ROWSTATE_CHECKED : ROWSTATE_UNCHECKED)
        | (focused ? ROWSTATE_FOCUSED : ROWSTATE_UNFOCUSED);
}
