#pragma once

class QEvent;
class QWidget;

// Shift+F10, the other key that asks for a context menu besides the Menu key.
bool IsMenuKeyChord(const QEvent* event);

// Asks target for its context menu as the Menu key does: at its cursor (a list's current
// row), for a keyboard reason. True: the key is used up.
bool OpenKeyboardContextMenu(QWidget* target);
