#pragma once
#include <QColor>
#include <QPalette>

// A palette with one background colour and one text colour, for both list and window.
inline QPalette PlainPalette(const QColor& base, const QColor& text)
{
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Window, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}
