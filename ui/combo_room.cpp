#include "ui/combo_room.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

QList<QWidget*> Controls(QWidget* dialog)
{
    QList<QWidget*> controls;
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            controls << child;
    }
    return controls;
}

// The width the combo needs to show its widest entry whole.
int NeededWidth(QComboBox* combo)
{
    const QComboBox::SizeAdjustPolicy policy = combo->sizeAdjustPolicy();
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int width = combo->sizeHint().width();
    combo->setSizeAdjustPolicy(policy);
    return width;
}

// Rows of push buttons (same top) centred in the dialog, with nothing else beside them.
QList<QWidget*> CentredButtonRows(QWidget* dialog, const QList<QWidget*>& controls)
{
    std::map<int, QList<QWidget*>> rows;
    for (QWidget* control : controls) {
        if (qobject_cast<QPushButton*>(control))
            rows[control->y()] << control;
    }
    QList<QWidget*> centred;
    for (const auto& [top, row] : rows) {
        int left = dialog->width(), right = 0, bottom = top;
        for (const QWidget* button : row) {
            left = std::min(left, button->x());
            right = std::max(right, button->x() + button->width());
            bottom = std::max(bottom, button->y() + button->height());
        }
        // Template positions are rounded to pixels, so a centred row may be off by one.
        if (std::abs(left - (dialog->width() - right)) > 2)
            continue;
        const bool alone = std::none_of(controls.begin(), controls.end(), [&](const QWidget* c) {
            return !row.contains(c) && c->y() < bottom && c->y() + c->height() > top;
        });
        if (alone)
            centred << row;
    }
    return centred;
}

// Inserts a strip `width` pixels wide at x = edge.
void OpenStrip(const QList<QWidget*>& controls, const QList<QWidget*>& kept, int edge, int width)
{
    for (QWidget* control : controls) {
        if (kept.contains(control))
            continue;
        QRect box = control->geometry();
        if (box.left() >= edge)
            box.translate(width, 0);
        else if (box.left() + box.width() < edge)
            continue;
        else if (qobject_cast<QPushButton*>(control))
            box.translate(width, 0);
        else
            box.setWidth(box.width() + width);
        control->setGeometry(box);
    }
}

// Where the free room right of control ends: before the nearest control beside it, or
// inside the group box that holds it, or at the dialog's right margin.
int FreeRoomEnd(QWidget* dialog, const QList<QWidget*>& controls, const QWidget* control, int gap)
{
    const QRect box = control->geometry();
    int end = dialog->width() - gap;
    for (const QWidget* other : controls) {
        const QRect at = other->geometry();
        if (other == control || at.bottom() < box.top() || at.top() > box.bottom())
            continue;
        if (qobject_cast<const QGroupBox*>(other) && at.contains(box))
            end = std::min(end, at.right() - gap);
        else if (at.left() >= box.right())
            end = std::min(end, at.left() - gap);
    }
    return end;
}

int ScreenRoom(const QWidget* dialog)
{
    const QScreen* screen = dialog->screen();
    return screen ? screen->availableGeometry().width() - dialog->width() : 0;
}

// For each control that lacks width (lack gives the pixels it still needs, after any room
// it found beside itself), opens a strip at its right edge; the dialog grows by them all,
// keeping its centred button rows centred.
void OpenRoom(QWidget* dialog, const std::function<int(QWidget* control, const QList<QWidget*>& controls)>& lack)
{
    const QList<QWidget*> controls = Controls(dialog);
    const QList<QWidget*> centred = CentredButtonRows(dialog, controls);
    int room = ScreenRoom(dialog);
    int grown = 0;
    for (QWidget* control : controls) {
        const int missing = std::min(lack(control, controls), room);
        if (missing <= 0)
            continue;
        OpenStrip(controls, centred, control->x() + control->width(), missing);
        room -= missing;
        grown += missing;
    }
    if (grown == 0)
        return;
    for (QWidget* button : centred)
        button->move(button->x() + grown / 2, button->y());
    dialog->resize(dialog->width() + grown, dialog->height());
}

} // namespace

void OpenRoomForCombos(QWidget* dialog)
{
    OpenRoom(dialog, [](QWidget* control, const QList<QWidget*>&) {
        auto* combo = qobject_cast<QComboBox*>(control);
        return combo ? NeededWidth(combo) - combo->width() : 0;
    });
}

void OpenRoomForLabels(QWidget* dialog)
{
    OpenRoom(dialog, [dialog](QWidget* control, const QList<QWidget*>& controls) {
        auto* label = qobject_cast<QLabel*>(control);
        if (!label || label->text().isEmpty())
            return 0;
        const QMargins margins = label->contentsMargins();
        const int needed = label->fontMetrics().horizontalAdvance(label->text()) + margins.left() + margins.right();
        const int lack = needed - label->width();
        if (lack <= 0)
            return 0;
        const int gap = label->fontMetrics().averageCharWidth();
        const int free = std::max(0, FreeRoomEnd(dialog, controls, label, gap) - label->geometry().right());
        label->resize(label->width() + std::min(lack, free), label->height());
        return needed - label->width();
    });
}
