/*
 * Keeps top-level windows inside the available area of one screen, leaving space for their frame.
 * The functions that change a window take the room as a client-area rectangle from RoomFor and
 * leave the window alone when it is empty, as it is without a screen. FitToRoom serves windows
 * with a Qt layout and ends in KeepInRoom for the position. ScrollWhenTooLarge serves hand-placed
 * ones and gives them a layout, so a second call does nothing.
 */
#include "ui/screen_room.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

namespace {

QScreen* ScreenOf(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget())
        return parent->window()->screen();
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

QMargins FrameOf(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // QRect counts right and bottom inclusively in both rectangles, so the differences are the
    // frame's thickness: a frame top at 100 and an inner top at 130 give 30. A hidden window, or
    // one with equal rectangles, gets the estimate below.
    if (window->isVisible() && frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom()};
    const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
    return {border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border};
}

// What each scroll area would take to show its whole content, as a minimum for a moment.
class WholeContent {
public:
    explicit WholeContent(QWidget* window) : m_window(window)
    {
        for (QScrollArea* area : window->findChildren<QScrollArea*>()) {
            QWidget* content = area->widget();
            if (!content || !area->widgetResizable())
                continue;
            m_saved.push_back({area, area->minimumSize()});
            const int frame = 2 * area->frameWidth();
            area->setMinimumSize(content->sizeHint() + QSize(frame, frame));
        }
        // The size hint read next must include the lent minimums, so the layout is recalculated
        // here.
        if (window->layout())
            window->layout()->activate();
    }
    ~WholeContent()
    {
        for (const auto& [area, minimum] : m_saved)
            area->setMinimumSize(minimum);
        // The window's own minimum follows its layout's, which the lent minimums raised.
        if (m_window->layout()) {
            m_window->layout()->invalidate();
            m_window->layout()->activate();
        }
    }
    bool Any() const { return !m_saved.empty(); }

    WholeContent(const WholeContent&) = delete;
    WholeContent& operator=(const WholeContent&) = delete;

private:
    QWidget* m_window;
    std::vector<std::pair<QScrollArea*, QSize>> m_saved;
};

} // namespace

QRect RoomFor(const QWidget* window)
{
    const QScreen* screen = ScreenOf(window);
    if (!screen)
        return {};
    return screen->availableGeometry().marginsRemoved(FrameOf(window));
}

void FitToRoom(QWidget* window)
{
    const QRect room = RoomFor(window);
    if (room.isEmpty())
        return;
    QSize wanted;
    bool scrolls = false;
    {
        // The block ends the loan before the resize below; with the raised minimums still set, the
        // window could not shrink to the room.
        const WholeContent whole(window);
        wanted = window->sizeHint();
        scrolls = whole.Any();
    }
    // In a 1000 by 700 room, a wanted 600 by 900 becomes 600 by 700, then 616 by 700 with a
    // 16-pixel scroll bar.
    QSize size = wanted.boundedTo(room.size());
    // A content cut short in height gets a vertical scroll bar, which takes width.
    if (scrolls && size.height() < wanted.height())
        size.setWidth(std::min(room.width(), size.width() + window->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    window->resize(size.expandedTo(window->minimumSizeHint()).boundedTo(room.size()));
    KeepInRoom(window);
    // The controls take their places now, not only once the window is shown.
    if (window->layout()) {
        window->layout()->invalidate();
        window->layout()->activate();
    }
}

void ScrollWhenTooLarge(QWidget* window)
{
    const QRect room = RoomFor(window);
    if (room.isEmpty() || (window->width() <= room.width() && window->height() <= room.height()) || window->layout())
        return;
    auto* content = new QWidget;
    content->setFixedSize(window->size());
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        // Read before setParent, which hides the widget. isHidden holds the child's own state even
        // while the window is not shown yet.
        const bool shown = !child->isHidden();
        child->setParent(content);
        child->setVisible(shown);
    }
    auto* area = new QScrollArea(window);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize size = window->size();
    // One bar can make the other necessary, so the width test sees the widened size. In a 1000 by
    // 700 room with 16-pixel bars, 990 by 900 grows to 1006 by 916, and the window takes the whole
    // room.
    if (size.height() > room.height())
        size.setWidth(size.width() + bar);
    if (size.width() > room.width())
        size.setHeight(size.height() + bar);
    window->resize(size.boundedTo(room.size()));
}

void KeepInRoom(QWidget* window)
{
    const QRect room = RoomFor(window);
    if (room.isEmpty())
        return;
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room.size()));
    QRect at = window->geometry();
    // A hidden window that was never given a position keeps it open for the window system to
    // choose; setGeometry would fix it.
    if (!window->testAttribute(Qt::WA_Moved) && !window->isVisible())
        return;
    // Left and top come last, so a window that stays larger than the room keeps its upper-left
    // corner visible.
    at.moveRight(std::min(at.right(), room.right()));
    at.moveBottom(std::min(at.bottom(), room.bottom()));
    at.moveLeft(std::max(at.left(), room.left()));
    at.moveTop(std::max(at.top(), room.top()));
    window->setGeometry(at);
}
