#pragma once
#include <QStyledItemDelegate>

class ReportModel;

// Paints each cell in the text and background colours of its row's ItemInfo (selected
// rows keep the selection colours), and toggles a check box on the button press, as the
// classic list does, rather than on the release.
class ReportDelegate final : public QStyledItemDelegate {
public:
    ReportDelegate(ReportModel* model, QObject* parent);

    // The cell's label: the cell without the check box and image it shows on the left.
    QRect LabelRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool InCheckBox(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const;

    ReportModel* m_model;
};
