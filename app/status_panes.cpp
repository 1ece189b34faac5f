#include "app/status_panes.h"

#include <QEvent>
#include <QStyle>
#include <algorithm>
#include <numeric>

namespace {

constexpr int kStretches[] = {1, 1, 2};

// Widths in proportion to the weights, adding up to room.
std::vector<int> Proportional(const std::vector<int>& weights, int room)
{
    const long long total = std::accumulate(weights.begin(), weights.end(), 0LL);
    std::vector<int> widths(weights.size(), 0);
    if (total <= 0 || room <= 0)
        return widths;
    long long given = 0, weightSoFar = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        // Cumulative rounding, so the rounding residue never piles up on one pane.
        weightSoFar += weights[i];
        const long long upTo = room * weightSoFar / total;
        widths[i] = int(upTo - given);
        given = upTo;
    }
    return widths;
}

} // namespace

std::vector<int> ShareWidths(const std::vector<int>& needs, const std::vector<int>& stretches, int room)
{
    room = std::max(room, 0);
    if (std::accumulate(needs.begin(), needs.end(), 0LL) > room)
        return Proportional(needs, room);
    // A pane whose share falls short of its need takes its need; the rest is shared again
    // among the others, until every share covers its pane's need.
    std::vector<bool> fixed(needs.size(), false);
    std::vector<int> widths(needs.size(), 0);
    for (bool changed = true; changed;) {
        changed = false;
        int rest = room;
        std::vector<int> weights(needs.size(), 0);
        for (size_t i = 0; i < needs.size(); ++i) {
            if (fixed[i])
                rest -= needs[i];
            else
                weights[i] = std::max(stretches[i], 1);
        }
        const std::vector<int> shares = Proportional(weights, rest);
        for (size_t i = 0; i < needs.size(); ++i) {
            if (fixed[i]) {
                widths[i] = needs[i];
            } else if (shares[i] < needs[i]) {
                fixed[i] = true;
                changed = true;
            } else {
                widths[i] = shares[i];
            }
        }
    }
    return widths;
}

StatusPanes::StatusPanes(QWidget* parent) : QWidget(parent)
{
    for (StatusBarPane*& pane : m_panes)
        pane = new StatusBarPane(this);
}

int StatusPanes::Gap() const
{
    return style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
}

QSize StatusPanes::sizeHint() const
{
    QSize size(Gap() * int(m_panes.size() - 1), 0);
    for (const StatusBarPane* pane : m_panes) {
        size.rwidth() += pane->sizeHint().width();
        size.setHeight(std::max(size.height(), pane->sizeHint().height()));
    }
    return size;
}

QSize StatusPanes::minimumSizeHint() const
{
    // Room for the ends of the elided texts; the bar may get narrower than the texts.
    const int ellipsis = fontMetrics().horizontalAdvance(QChar(0x2026));
    return QSize((ellipsis + Gap()) * int(m_panes.size()), sizeHint().height());
}

bool StatusPanes::event(QEvent* event)
{
    // A pane's new text asks for a new layout.
    if (event->type() == QEvent::LayoutRequest) {
        Arrange();
        updateGeometry();
    }
    return QWidget::event(event);
}

void StatusPanes::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Arrange();
}

void StatusPanes::Arrange()
{
    const int gap = Gap();
    std::vector<int> needs;
    for (const StatusBarPane* pane : m_panes)
        needs.push_back(pane->sizeHint().width());
    const std::vector<int> widths = ShareWidths(needs, {std::begin(kStretches), std::end(kStretches)},
                                                width() - gap * int(m_panes.size() - 1));
    int x = 0;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const int left = QStyle::visualRect(layoutDirection(), rect(), QRect(x, 0, widths[i], height())).x();
        m_panes[i]->setGeometry(left, 0, widths[i], height());
        x += widths[i] + gap;
    }
}
