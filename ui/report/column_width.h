#pragma once

class QFont;

// A column width in pixels meant for the classic 8-point dialog font, whose dialog base
// unit is 6 pixels wide, scaled by the base unit of font, so that a heading such as
// "Last Modified" still fits beside its sort image. Never narrower than the width given;
// 0 (a hidden column) stays 0.
int ScaleColumnWidth(int width, const QFont& font);
