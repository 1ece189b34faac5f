#include "ui/combo_room.h"

#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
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

} // namespace

void OpenRoomForCombos(QWidget* dialog)
{
    const QList<QWidget*> controls = Controls(dialog);
    const QList<QWidget*> centred = CentredButtonRows(dialog, controls);
    const QScreen* screen = dialog->screen();
    int room = screen ? screen->availableGeometry().width() - dialog->width() : 0;
    int grown = 0;
    for (QWidget* control : controls) {
        auto* combo = qobject_cast<QComboBox*>(control);
        if (!combo)
            continue;
        const int missing = std::min(NeededWidth(combo) - combo->width(), room);
        if (missing <= 0)
            continue;
        OpenStrip(controls, centred, combo->x() + combo->width(), missing);
        room -= missing;
        grown += missing;
    }
    if (grown == 0)
        return;
    for (QWidget* button : centred)
        button->move(button->x() + grown / 2, button->y());
    dialog->resize(dialog->width() + grown, dialog->height());
}
