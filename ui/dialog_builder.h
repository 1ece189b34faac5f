#pragma once
#include "ui/dialog_template.h"

#include <QWidget>
#include <functional>

// Control ids, kept on the widgets so that a dialog's controls are found by number.
void SetDlgCtrlID(QWidget* control, int id);
int GetDlgCtrlID(const QWidget* control); // 0 when the widget has no id

// The control of dialog with that id, or null: a direct child first, else one that a
// layout holds deeper (a form's group box or scroll area), never one of another window.
QWidget* GetDlgItem(const QWidget* dialog, int id);

// Makes the widget for one control, or returns null to get the built-in kind.
using ControlFactory = std::function<QWidget*(const DialogControl& control, QWidget* parent)>;

// Gives dialog the template's caption and client size, and creates its controls at their
// absolute positions, converting dialog units with the metrics of the dialog's own font
// (the desktop's font unless the caller set another); the template's font is not used.
// Built-in kinds: label, group, button, check, edit, combo, progress, list. False, naming the
// control, when a kind is neither built in nor made by custom.
bool BuildDialog(QWidget* dialog, const DialogTemplate& dlg, const ControlFactory& custom, QString* error);
