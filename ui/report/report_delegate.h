#pragma once
#include <QStyledItemDelegate>

class ReportModel;

// Paints each cell in the text and background colours of its row's ItemInfo (selected
// rows keep the selection colours), and toggles a check box on the button press, as the
// classic list does, rather than on the release; a cell whose text is cut shows all of it
// as a tooltip.
class ReportDelegate final : public QStyledItemDelegate {
public:
    ReportDelegate(ReportModel* model, QObject* parent);

    // The cell's label: the cell without the check box and image it shows on the left.
    QRect LabelRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // True when the cell's text does not fit its label and is shown cut.
    bool IsElided(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // A cell shown cut gives its whole text as a tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool InCheckBox(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const;

    ReportModel* m_model;
};
