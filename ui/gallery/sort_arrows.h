#pragma once
#include <QIcon>

// The header's sort images, drawn here: 0 is empty, 1 points up (ascending), 2 down.
QIcon SortArrow(int image);
