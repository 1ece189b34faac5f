/*
 * Converts between QColor and COLORREF, whose lowest byte is red, then green, then blue; alpha is
 * dropped.
 */
#pragma once
#include "ui/report/report_records.h"

#include <QColor>

inline QColor ColorFromRef(COLORREF color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

inline COLORREF RefFromColor(const QColor& color)
{
    return Rgb(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()));
}
