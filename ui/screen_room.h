#pragma once
#include <QRect>

class QWidget;

// The part of the screen a window may take: the available area of the screen it opens on
// (its parent's, or the primary one), less the frame the window manager puts around it:
// its real frame once it has one, else a title bar above and a thin border elsewhere.
QRect RoomFor(const QWidget* window);

// Sizes a window laid out by Qt's layouts to what it wants with every scroll area in it
// showing its whole content, within the room; where the content wants more, its scroll
// areas scroll. The window is then kept within the room.
void FitToRoom(QWidget* window);

// A window whose controls are placed by hand and that is larger than the room: its
// controls move into a scroll area that fills the window, and the window fits the room.
void ScrollWhenTooLarge(QWidget* window);

// Shrinks a window that is larger than the room and moves it into the room.
void KeepInRoom(QWidget* window);
