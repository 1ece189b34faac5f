/*
 * Turns a parsed dialog template into child widgets and finds them again by number. BuildDialog
 * sizes the dialog, then takes each control from the caller's factory or, failing that, from
 * MakeBuiltIn, and gives it its id, position and enabled state. The id lives in a dynamic property
 * of the widget, which GetDlgCtrlID and GetDlgItem read back, so no separate table has to be kept
 * in step.
 */
#include "ui/dialog_builder.h"

#include "ui/dialog_units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr const char* kIdProperty = "dlgCtrlId";

QWidget* MakeLabel(const DialogControl& c, QWidget* parent)
{
    auto* label = new QLabel(c.text, parent);
    // Plain text keeps a caption that contains tags from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // SS_RIGHT is tested first, so it wins when both bits are set.
    Qt::Alignment horizontal = (c.styles & SS_RIGHT) ? Qt::AlignRight
                             : (c.styles & SS_CENTER) ? Qt::AlignHCenter
                                                      : Qt::AlignLeft;
    label->setAlignment(horizontal | ((c.styles & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
    if (c.styles & WS_BORDER)
        label->setFrameShape(QFrame::Box);
    return label;
}

QWidget* MakeButton(const DialogControl& c, QWidget* parent)
{
    auto* button = new QPushButton(c.text, parent);
    button->setDefault((c.styles & BS_DEFPUSHBUTTON) != 0);
    return button;
}

QWidget* MakeEdit(const DialogControl& c, QWidget* parent)
{
    auto* edit = new QLineEdit(c.text, parent);
    edit->setReadOnly((c.styles & ES_READONLY) != 0);
    if (c.styles & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

QWidget* MakeProgress(const DialogControl&, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QWidget* MakeList(const DialogControl&, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    // Without root decoration the tree looks like a flat list. Uniform heights spare the view from
    // measuring each row, which holds only while all rows are equally high.
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    return list;
}

QWidget* MakeBuiltIn(const DialogControl& c, QWidget* parent)
{
    if (c.kind == "label")
        return MakeLabel(c, parent);
    if (c.kind == "group")
        return new QGroupBox(c.text, parent);
    if (c.kind == "button")
        return MakeButton(c, parent);
    if (c.kind == "check")
        return new QCheckBox(c.text, parent);
    if (c.kind == "edit")
        return MakeEdit(c, parent);
    if (c.kind == "combo")
        return new QComboBox(parent);
    if (c.kind == "progress")
        return MakeProgress(c, parent);
    if (c.kind == "list")
        return MakeList(c, parent);
    // An unknown kind gives null, which BuildDialog reports as an error.
    return nullptr;
}

} // namespace

void SetDlgCtrlID(QWidget* control, int id)
{
    control->setProperty(kIdProperty, id);
}

int GetDlgCtrlID(const QWidget* control)
{
    // The result is 0 for a null control as well as for one that has no id.
    return control ? control->property(kIdProperty).toInt() : 0;
}

QWidget* GetDlgItem(const QWidget* dialog, int id)
{
    if (!dialog)
        return nullptr;
    // Searches level by level, so of several controls with the same id the one nearest the dialog
    // is found. Child windows are skipped together with their contents, which keeps the ids of a
    // nested dialog apart.
    QList<QWidget*> level = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    while (!level.isEmpty()) {
        QList<QWidget*> next;
        for (QWidget* child : level) {
            if (child->isWindow())
                continue;
            const QVariant value = child->property(kIdProperty);
            // The validity test matters for id 0, because a missing property also converts to 0.
            if (value.isValid() && value.toInt() == id)
                return child;
            next << child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        }
        level = next;
    }
    return nullptr;
}

bool BuildDialog(QWidget* dialog, const DialogTemplate& dlg, const ControlFactory& custom, QString* error)
{
    // The template names the classic dialog font; the dialog keeps the desktop's font
    // instead, and its dialog units follow that font, so every control grows with it.
    const QFont font = dialog->font();
    dialog->setWindowTitle(dlg.caption);
    const DialogBaseUnits units = BaseUnitsOf(font);
    dialog->resize(DialogXToPixels(dlg.width, units), DialogYToPixels(dlg.height, units));
    for (const DialogControl& c : dlg.controls) {
        // The factory goes first and may return null to get the built-in kind. A widget it makes
        // is not given a parent here, so the factory must do that for the geometry below to be
        // relative to the dialog.
        QWidget* widget = custom ? custom(c, dialog) : nullptr;
        if (!widget)
            widget = MakeBuiltIn(c, dialog);
        if (!widget) {
            // The caller may pass no error string. Controls made before the failing one remain
            // children of the dialog.
            if (error)
                *error = QString("control %1: unknown kind \"%2\"").arg(c.id).arg(c.kind);
            return false;
        }
        SetDlgCtrlID(widget, c.id);
        widget->setGeometry(DialogRectToPixels(c.x, c.y, c.w, c.h, units));
        widget->setEnabled((c.styles & WS_DISABLED) == 0);
        // Qt keeps a child added to an already visible parent hidden until it is shown.
        widget->show();
    }
    return true;
}
