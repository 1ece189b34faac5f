/*
 * Implements the window that hosts the report list in these tests, and the helpers that aim at and
 * click on it. ListWindow fills the list with rows backed by its own FileEntry records and keeps
 * the messages the list sends back in received, where tests read them. The mouse helpers send
 * events directly to a widget, in that widget's coordinates.
 */
#include "report_fixture.h"

#include "ui/window_message.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

const QStringList kHeadings = {"Name",          "Path",     "Type",      "Size(MB)",
                               "Last Modified", "Duration", "Frequency", "Channel"};
const int kWidths[8] = {150, 150, 65, 85, 120, 88, 96, 88};

// columnCount may be at most 8, the length of kHeadings and kWidths. The list is a child of this
// window, so Qt deletes it. Sorting starts out by name, ascending.
ListWindow::ListWindow(int columnCount, uint32_t extendedStyle)
{
    resize(1000, 400);
    m_list = new CReportCtrl(this);
    m_list->setGeometry(0, 0, 1000, 400);
    m_list->SetExtendedStyle(extendedStyle);
    m_list->SetNotifyWindow(this);
    for (int column = 0; column < columnCount; ++column)
        m_list->AddColumn(column, kHeadings[column], column < 2 ? LVCFMT_LEFT : LVCFMT_RIGHT, kWidths[column], column);
    m_list->GetSortKeys() = {ColumnSortInfo{0, 1}};
}

int ListWindow::AddFile(const QString& name, double sizeMB, uint32_t rate, uint32_t channels, int32_t unreadable)
{
    // The entry is filled before InsertRow hands its address to the list, so the row never points
    // to a half-set record.
    FileEntry& entry = m_entries.emplace_back();
    entry.sizeMB = sizeMB;
    entry.sampleRate = rate;
    entry.channels = channels;
    entry.unreadable = unreadable;
    const int row = m_list->InsertRow(LVIF_TEXT | LVIF_PARAM, m_list->GetItemCount(), name, 0, 0, -1, &entry);
    // Lists built with fewer columns have no size cell to fill. With one, 10.5 is shown as
    // "10.50".
    if (m_list->GetColumnCount() > 3)
        m_list->SetCellNumber(row, 3, sizeMB, 2);
    return row;
}

QStringList ListWindow::Names() const
{
    QStringList names;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        names << m_list->GetCellText(row, 0);
    return names;
}

// Gives the first match if names repeat, and -1 if there is none. Rows move when sorted, so look
// the row up again afterwards.
int ListWindow::RowNamed(const QString& name) const
{
    return int(Names().indexOf(name));
}

bool ListWindow::event(QEvent* event)
{
    if (event->type() != WindowMessageEvent::EventType())
        return QWidget::event(event);
    // Message arguments travel in std::any. A reference any_cast throws on a type mismatch, so the
    // types named below must be exactly those the sender stored.
    Message& msg = static_cast<WindowMessageEvent*>(event)->message();
    Received record;
    record.id = msg.id;
    if (msg.id == WM_LIST_CELLEDITED) {
        record.cell = *std::any_cast<const ListCell*>(msg.wParam);
        // Read now, while the message is handled, because later edits or removals could change the
        // cell.
        record.cellText = m_list->GetCellText(record.cell.row, record.cell.column);
        record.lParam = std::any_cast<CReportCtrl*>(msg.lParam) == m_list;
    } else {
        record.wParam = MessageInt(msg.wParam);
        record.lParam = MessageInt(msg.lParam);
    }
    received.push_back(record);
    return true;
}

void ListWindow::contextMenuEvent(QContextMenuEvent*)
{
    ++contextMenus;
    nameAtContextMenu = m_list->GetCellText(0, 0);
}

QPoint HeaderPoint(CReportCtrl& list, int column, int dx)
{
    QHeaderView* header = list.header();
    const int left = header->sectionViewportPosition(column);
    // A dx of 0 means the centre, so the left edge itself cannot be asked for. Heading 1 at 150
    // with width 150 gives x = 225.
    const int x = dx == 0 ? left + header->sectionSize(column) / 2 : left + dx;
    return QPoint(x, header->height() / 2);
}

QPoint CellPoint(CReportCtrl& list, int row, int column)
{
    return list.visualRect(list.model()->index(row, column)).center();
}

void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    // A release reports no button as held, as Qt does for a real one; other events report the
    // button itself.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void DragMouse(QWidget* target, QPoint from, QPoint to)
{
    SendMouse(target, QEvent::MouseButtonPress, Qt::LeftButton, from);
    const QPoint step = (to - from) / 4;
    for (int i = 1; i <= 4; ++i) {
        // QPoint division rounds, so the last move goes to the target itself: a drag of 10 pixels
        // passes 3, 6 and 9 and then lands on 10, not 12.
        const QPoint at = i == 4 ? to : from + step * i;
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    SendMouse(target, QEvent::MouseButtonRelease, Qt::LeftButton, to);
}

bool HasPixel(const QImage& image, QColor color)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color)
                return true;
        }
    }
    return false;
}
