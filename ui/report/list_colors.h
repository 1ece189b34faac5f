#pragma once
#include "ui/report/report_records.h"

class QPalette;

// The list's own colours, derived from a palette. The classic values are what a light
// palette (white base, black text) gives; a dark palette gets the same hues lightened
// instead of darkened, so the rows keep the palette's text readable.
struct ListColors {
    COLORREF evenCell = 0;
    COLORREF oddCell = 0;
    COLORREF evenSortedCell = 0; // the primary sort column, tinted
    COLORREF oddSortedCell = 0;
    COLORREF flaggedRow = 0; // a row whose owner object is flagged (an unreadable file)
    COLORREF hintText = 0; // the empty-list hint
    COLORREF hintBack = 0;
};

ListColors ListColorsOf(const QPalette& palette);

// A classic colour given against a white background, moved onto the background of the
// palette: the same step in lightness (towards the palette's text) and the same tint.
COLORREF ShadeOf(COLORREF classic, const QPalette& palette);

// A classic text colour given on white, for text on the palette's background: as ShadeOf
// on a light background; on a dark one the same step from the palette's (light) text colour.
COLORREF TextShadeOf(COLORREF classic, const QPalette& palette);
