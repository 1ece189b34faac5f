#pragma once
#include "app/status_bar_pane.h"

#include <QWidget>
#include <array>
#include <vector>

// Widths for panes of the given needs (their whole texts) and stretch factors in a room
// of the given width. Where every need fits, the room is shared by the stretch factors,
// except that a pane whose share is below its need gets its need and the others share
// the rest; where the needs do not fit, each pane gets the same fraction of its need.
// The widths add up to the room (never below zero).
std::vector<int> ShareWidths(const std::vector<int>& needs, const std::vector<int>& stretches, int room);

// The status bar's three panes (totals, selection, settings summary) side by side,
// sharing the width as a quarter, a quarter and a half by ShareWidths: a text that does
// not fit its share takes room from the others, and in a narrow bar every pane gives up
// the same part of its text. The panes never overlap.
class StatusPanes : public QWidget {
    Q_OBJECT
public:
    explicit StatusPanes(QWidget* parent = nullptr);

    StatusBarPane* Pane(int pane) const { return m_panes[size_t(pane)]; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();
    int Gap() const;

    std::array<StatusBarPane*, 3> m_panes{};
};
