#include "app/lane_rows.h"

#include "platform/format_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

namespace {

// The widest texts of a percentage and a speed, which their labels are made to hold.
constexpr const char* kWidestPercent = "100.00%";
constexpr const char* kWidestSpeed = " 9999.99x";

QLabel* FigureLabel(QWidget* parent, const char* widest)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromLatin1(widest)) + 4);
    return label;
}

} // namespace

LaneRows::LaneRows(size_t lanes, QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Files in progress");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    for (size_t lane = 0; lane < lanes; ++lane) {
        Row row{new QLabel(this), new QProgressBar(this), FigureLabel(this, kWidestPercent),
                FigureLabel(this, kWidestSpeed), QString(), QString()};
        const QString number = QString::number(lane + 1);
        row.name->setAccessibleName("File " + number);
        // The name is cut to the room the columns leave it, never the other way round.
        row.name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row.bar->setRange(0, 100);
        row.bar->setValue(0);
        row.bar->setTextVisible(false);
        row.bar->setMaximumHeight(fontMetrics().height());
        row.bar->setAccessibleName("File " + number + " progress");
        row.percent->setAccessibleName("File " + number + " done");
        row.speed->setAccessibleName("File " + number + " speed");
        const int at = static_cast<int>(lane);
        grid->addWidget(row.name, at, 0);
        grid->addWidget(row.bar, at, 1);
        grid->addWidget(row.percent, at, 2);
        grid->addWidget(row.speed, at, 3);
        m_rows.push_back(row);
    }
}

int LaneRows::RowsHeight() const
{
    return layout()->minimumSize().height();
}

void LaneRows::Show(size_t lane, const LaneFigures& figures)
{
    if (lane >= m_rows.size())
        return;
    Row& row = m_rows[lane];
    const QString path = figures.busy ? QString::fromStdString(figures.source) : QString();
    const QString caption = figures.busy ? QString::fromStdString(figures.caption) : QString();
    if (path != row.path || caption != row.caption) {
        row.path = path;
        row.caption = caption;
        // The whole path, and for one chapter of a book which chapter: the caption takes
        // the place of the file's name after its folder.
        row.name->setToolTip(path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + caption);
        ShowName(row);
    }
    row.bar->setValue(figures.busy ? static_cast<int>(figures.percent) : 0);
    row.percent->setText(figures.busy ? QString::fromStdString(FormatText("%5.2f%%", static_cast<double>(figures.percent)))
                                      : QString());
    row.speed->setText(figures.busy ? QString::fromStdString(FormatText(" %5.2fx", static_cast<double>(figures.speed)))
                                    : QString());
}

// Cut in the middle, so that both the start of the name and the chapter stay in sight.
void LaneRows::ShowName(Row& row)
{
    row.name->setText(row.name->fontMetrics().elidedText(row.caption, Qt::ElideMiddle, std::max(0, row.name->width())));
}

void LaneRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (Row& row : m_rows)
        ShowName(row);
}
