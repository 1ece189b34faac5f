#pragma once
#include <QColor>
#include <QIcon>

// The header's sort images, drawn here in color (the header's text colour, so that they
// show on a light and a dark palette): 0 is empty, 1 points up (ascending), 2 down.
QIcon SortArrow(int image, const QColor& color);
