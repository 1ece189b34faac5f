#pragma once
#include "batch/batch_view.h"

#include <QWidget>
#include <vector>

class QLabel;
class QProgressBar;

// The "Current Progress" group of a batch that converts several files at once: one
// compact row per file in progress (its name, for one chapter of a book with the chapter,
// a bar, the percentage and the speed). A row without a file stays empty.
class LaneRows : public QWidget {
    Q_OBJECT
public:
    LaneRows(size_t lanes, QWidget* parent);

    void Show(size_t lane, const LaneFigures& figures);

    // The height that all the rows take.
    int RowsHeight() const;

    QLabel* NameLabel(size_t lane) const { return m_rows[lane].name; }
    QProgressBar* Bar(size_t lane) const { return m_rows[lane].bar; }
    QLabel* PercentLabel(size_t lane) const { return m_rows[lane].percent; }
    QLabel* SpeedLabel(size_t lane) const { return m_rows[lane].speed; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        QLabel* name;
        QProgressBar* bar;
        QLabel* percent;
        QLabel* speed;
        QString path;    // the file shown
        QString caption; // its name (and chapter), elided again when the width changes
    };
    void ShowName(Row& row);

    std::vector<Row> m_rows;
};
