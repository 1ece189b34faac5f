/*
 * Recognises Shift+F10 and sends the target a QContextMenuEvent directly, refusing when it is
 * disabled.
 */
#include "ui/keyboard_menu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

bool IsMenuKeyChord(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The keypad flag is ignored and the rest must equal Shift exactly, so Ctrl+Shift+F10 does not
    // match.
    return key->key() == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

bool OpenKeyboardContextMenu(QWidget* target)
{
    if (!target->isEnabled())
        return false;
    const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), Qt::NoModifier);
    QApplication::sendEvent(target, &request);
    return true;
}
