#pragma once
#include "library/file_entry.h"
#include "ui/report/report_ctrl.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <memory>
#include <vector>

// A window that owns a report list and records the window messages it gets, so it can be
// both the list's parent (check clicks) and its notify window (sorts, edits).
class ListWindow : public QWidget {
public:
    struct Received {
        uint32_t id = 0;
        intptr_t wParam = 0;
        intptr_t lParam = 0;
        ListCell cell; // WM_LIST_CELLEDITED: the cell named by wParam
        QString cellText; // ... and its text while the message was handled
    };

    explicit ListWindow(int columnCount = 8, uint32_t extendedStyle = LVS_EX_HEADERDRAGDROP);

    CReportCtrl& list() { return *m_list; }
    // Appends a row with the name in column 0 and an entry as its user data.
    int AddFile(const QString& name, double sizeMB = 1.0, uint32_t rate = 44100, uint32_t channels = 2,
                int32_t unreadable = 0);
    FileEntry& entry(int index) { return m_entries[size_t(index)]; }
    QStringList Names() const; // column 0 of every row, in row order
    int RowNamed(const QString& name) const;

    std::vector<Received> received;
    int contextMenus = 0;
    QString nameAtContextMenu; // column 0 of row 0 when the owner's menu came

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CReportCtrl* m_list;
    std::deque<FileEntry> m_entries; // stable addresses for the rows' user data
};

// The eight file-list headings and widths.
extern const QStringList kHeadings;
extern const int kWidths[8];

// Points and gestures.
QPoint HeaderPoint(CReportCtrl& list, int column, int dx = 0); // centre of a heading, or dx from its left edge
QPoint CellPoint(CReportCtrl& list, int row, int column);
void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at);
void DragMouse(QWidget* target, QPoint from, QPoint to); // press, move, release with the left button

// Whether any pixel of the image has exactly this colour.
bool HasPixel(const QImage& image, QColor color);
