#pragma once
#include <QIcon>

// The pictures of the main window. Each is taken from the desktop's icon theme when the
// theme has a fitting freedesktop name, and is otherwise our own drawing (SVG, so it stays
// sharp at every scale).
QIcon AppIcon();
QIcon AddFilesIcon();
QIcon AddFolderIcon();
QIcon ConvertIcon(); // the program's own picture: no theme name means "convert"
QIcon OptionsIcon();
QIcon AboutIcon();

// The header's sort images: 0 empty, 1 ascending, 2 descending.
QIcon SortImage(int image);
