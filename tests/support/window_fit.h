#pragma once
#include "cut_labels.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <algorithm>

// What a window shows cut: texts that do not fit the room their control gives them,
// controls that reach out of the widget that holds them (and so out of sight, unless a
// scroll area holds them), and the window itself when it does not fit its screen's
// available area. Each finding is one line naming the control.
namespace window_fit {

inline QString Describe(const QWidget* widget, const QString& text)
{
    return QString("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), text);
}

inline QString Plain(QString text)
{
    return text.remove(QRegularExpression("&(?!&)"));
}

// The room a button's style leaves for its text.
inline void CheckButton(const QAbstractButton* button, QStringList& cut)
{
    const QString text = Plain(button->text());
    if (text.isEmpty())
        return;
    if (auto* tool = qobject_cast<const QToolButton*>(button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    QRect room = button->rect();
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool check = qobject_cast<const QCheckBox*>(button) != nullptr;
        room = button->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                               &option, button);
    } else if (qobject_cast<const QPushButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    const QFontMetrics metrics(button->font());
    if (room.width() < metrics.horizontalAdvance(text) || room.height() < metrics.height())
        cut << Describe(button, text);
}

// The widest entry must fit the box that shows the chosen one.
inline void CheckCombo(const QComboBox* combo, QStringList& cut)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics metrics(combo->font());
    for (int i = 0; i < combo->count(); ++i) {
        if (room.width() < metrics.horizontalAdvance(combo->itemText(i)) || room.height() < metrics.height())
            cut << Describe(combo, combo->itemText(i));
    }
}

inline void CheckGroup(const QGroupBox* group, QStringList& cut)
{
    const QString title = Plain(group->title());
    if (title.isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const QFontMetrics metrics(group->font());
    if (label.right() > group->rect().right() || label.width() < metrics.horizontalAdvance(title))
        cut << Describe(group, title);
}

// A control inside a scroll area's viewport may reach past it: the area scrolls to it.
inline bool Scrolled(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent && qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) &&
           static_cast<const QAbstractScrollArea*>(parent->parentWidget())->viewport() == parent;
}

inline void CheckInsideParent(const QWidget* widget, QStringList& cut)
{
    const QWidget* parent = widget->parentWidget();
    if (!parent || widget->isWindow() || Scrolled(widget))
        return;
    if (!parent->rect().contains(widget->geometry()))
        cut << QString("%1 at %2,%3 %4x%5 reaches out of its %6 of %7x%8")
                   .arg(Describe(widget, widget->accessibleName()))
                   .arg(widget->x()).arg(widget->y()).arg(widget->width()).arg(widget->height())
                   .arg(QLatin1String(parent->metaObject()->className()))
                   .arg(parent->width()).arg(parent->height());
}

// A label that ends in "…" where it lacks room and then shows its whole text as its
// tooltip (a status pane) is not cut: the whole text is a pointer away.
inline QStringList CutTexts(const QWidget& window)
{
    QStringList cut;
    for (const QString& text : CutLabels(window)) {
        bool elides = false;
        for (const QLabel* label : window.findChildren<QLabel*>())
            elides = elides || (label->text() == text && label->toolTip() == text);
        if (!elides)
            cut << text;
    }
    return cut;
}

// Every finding in window, which is shown.
inline QStringList Findings(const QWidget& window)
{
    QStringList cut = CutTexts(window);
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisibleTo(&window) || widget->width() <= 0 || widget->height() <= 0)
            continue;
        CheckInsideParent(widget, cut);
        if (auto* button = qobject_cast<const QAbstractButton*>(widget))
            CheckButton(button, cut);
        else if (auto* combo = qobject_cast<const QComboBox*>(widget))
            CheckCombo(combo, cut);
        else if (auto* group = qobject_cast<const QGroupBox*>(widget))
            CheckGroup(group, cut);
    }
    if (const QScreen* screen = window.screen()) {
        const QRect area = screen->availableGeometry();
        if (!area.contains(window.frameGeometry()))
            cut << QString("the window at %1,%2 %3x%4 leaves the screen's %5x%6")
                       .arg(window.frameGeometry().x()).arg(window.frameGeometry().y())
                       .arg(window.frameGeometry().width()).arg(window.frameGeometry().height())
                       .arg(area.width()).arg(area.height());
    }
    return cut;
}

} // namespace window_fit
