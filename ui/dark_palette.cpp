/*
 * Builds a palette by setting colours for all widget states first and then overriding the text
 * roles for disabled widgets. The roles not set here keep the values of the default palette.
 */
#include "ui/dark_palette.h"

QPalette DarkPalette()
{
    QPalette palette;
    const QColor window(49, 54, 59), base(35, 38, 41), text(239, 240, 241), disabled(128, 128, 128);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor(61, 174, 233));
    palette.setColor(QPalette::HighlightedText, base);
    palette.setColor(QPalette::PlaceholderText, QColor(161, 169, 177));
    // The factor 150 lifts the brightest channel from 185 to about 277; Qt takes the excess over
    // 255 off the saturation, which makes the link paler.
    palette.setColor(QPalette::Link, QColor(41, 128, 185).lighter(150));
    palette.setColor(QPalette::LinkVisited, QColor(155, 89, 182).lighter(130));
    palette.setColor(QPalette::Light, QColor(64, 70, 76));
    palette.setColor(QPalette::Midlight, QColor(57, 62, 67));
    palette.setColor(QPalette::Mid, QColor(37, 41, 44));
    palette.setColor(QPalette::Dark, QColor(25, 27, 29));
    palette.setColor(QPalette::Shadow, QColor(18, 20, 21));
    // This must follow the calls above, since setColor without a group writes the disabled group
    // too.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}
