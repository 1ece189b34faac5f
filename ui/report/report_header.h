#pragma once
#include <QHeaderView>
#include <functional>

// The list's header. It paints each item's image from the header image list beside the
// heading (the sort arrows), asks the list before a divider drag starts, and tells the
// list about divider double clicks and items the user dropped at a new position.
class ReportHeader final : public QHeaderView {
public:
    explicit ReportHeader(QWidget* parent);

    // Before the divider of a column is dragged: true refuses the drag.
    std::function<bool(int column)> beginTrack;
    std::function<void(int column)> dividerDoubleClick;
    // After the user dropped the item of a column at a new display position.
    std::function<void(int column, int oldVisual, int newVisual)> endDrag;

    // The column whose divider lies at x (viewport coordinates), or -1.
    int DividerAt(int x) const;
    // The heading as the item shows it: cut with "…" when its label part is too narrow.
    QString ShownHeading(int column) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The item's label area, after the image; iconRect gets where the image goes.
    QRect LabelRect(const QStyleOptionHeader& option, int column, QRect* iconRect) const;
    void OnSectionMoved(int column, int oldVisual, int newVisual);

    bool m_dropping = false; // inside the user's release, where Qt moves a dragged item
    bool m_refusedPress = false;
};
