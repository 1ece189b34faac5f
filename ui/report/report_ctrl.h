#pragma once
#include "ui/report/list_messages.h"
#include "ui/report/list_styles.h"
#include "ui/report/report_records.h"
#include "ui/report/report_row_data.h"
#include "ui/report/row_states.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QTreeView>
#include <cstdint>
#include <vector>

class ImageList;
class QMenu;
class QTimer;
class ReportDelegate;
class ReportHeader;
class ReportModel;

// The file list: a report view whose logical column index is the column and whose visual
// index is its display position. On top of the plain list it keeps an ItemInfo per row
// (the owner's object and per-cell colours) and a ColumnInfo per column (hidden columns
// sit at display position 0 with width 0), sorts on header clicks by up to six keys,
// edits cells in place with its own line edit, and paints a hint into the empty list.
//
// Every operation may be called from a worker thread: it then runs on the list's thread
// while the caller waits, as a window message sent across threads would. GetSortKeys and
// GetCellEditor hand out the list's own objects and are for the list's thread. Row and
// column indexes are zero-based; an operation that "closes the editor" commits or
// discards the open edit as its comment says.
class CReportCtrl : public QTreeView {
    Q_OBJECT

public:
    explicit CReportCtrl(QWidget* parent = nullptr);
    ~CReportCtrl() override;

    // Places the list in rect of parent (the whole of parent when rect is null) with the
    // forced styles; LVS_NOCOLUMNHEADER hides the header.
    virtual bool Create(QWidget* parent, int id, const QRect* rect, uint32_t style);
    uint32_t GetStyle() const;
    // Sets the given extended styles plus full-row select and sub-item images; returns
    // the previous ones.
    uint32_t SetExtendedStyle(uint32_t styles);
    uint32_t GetExtendedStyle() const;
    int ApplyExplorerTheme();
    void SetNotifyWindow(QObject* window);
    void SetEmptyListHint(bool show);
    ImageList* SetSmallImageList(ImageList* images); // returns the previous list
    ImageList* GetSmallImageList() const;
    void SetRedraw(bool redraw);

    // Rows. Mask and state take LVIF_* and LVIS_*. Adding rows never touches the open
    // editor (the user may be renaming while a load appends); the editor stays with its
    // row wherever an insertion or a sort moves it.
    int InsertRow(uint32_t mask, int index, const QString& text, uint32_t state, uint32_t stateMask, int image,
                  void* param);
    // Appends whole rows after the last one as one change, so the view lays out once
    // however many rows come; the open editor stays as it is. Returns the index of the
    // first new row (the row count when rows is empty).
    int AppendRows(std::vector<ReportRowData> rows);
    int GetItemCount() const;
    void SetRowUserData(int row, void* data);
    void* GetRowUserData(int row) const; // null for a row without an ItemInfo
    // Writing the edited cell itself first closes the editor committing; other cells leave it.
    bool SetCellText(int row, int column, const QString& text);
    QString GetCellText(int row, int column) const;
    bool SetCellNumber(int row, int column, double value, int precision); // as SetCellText
    bool SetCellImage(int row, int column, int image);
    // The cell's own tooltip, shown instead of its cut text; empty shows the text again.
    bool SetCellTip(int row, int column, const QString& tip);
    int GetCellImage(int row, int column) const; // -1 when the cell cannot be read
    bool EnsureVisible(int row, bool partialOk);
    void RemoveRow(int row, bool selectNext); // closes the editor (discarding for the edited row)
    int RemoveRows(uint32_t filter); // closes the editor discarding

    // Colours. A valid row and column set one cell, an invalid column the whole row, an
    // invalid row that column in every row, both invalid every cell. kSystemColor is the
    // window-text (window) colour.
    void SetCellTextColor(int row, int column, COLORREF color, bool redraw);
    void SetCellBackColor(int row, int column, COLORREF color, bool redraw);
    COLORREF GetCellTextColor(int row, int column) const; // kSystemColor when unknown
    COLORREF GetCellBackColor(int row, int column) const;
    // Banded backgrounds, flagged rows (first 32-bit word of userData nonzero) in the
    // flag colour, and with tint the primary sort column a shade further from the base;
    // all derived from the list's palette (ListColorsOf).
    void RefreshRowColors(bool tint);

    // Row states (ROWSTATE_*).
    uint32_t QueryRowStates(int row) const;
    bool ApplyRowStates(int row, uint32_t states);
    int ApplyStatesToRows(uint32_t filter, uint32_t states);
    int CountRowsWith(uint32_t filter) const;
    int FindNextRowWith(uint32_t filter, int after) const;

    // The in-place editor.
    void EnableCellEditing(bool enable);
    bool AddEditableColumn(int column);
    bool IsEditableColumn(int column) const;
    bool OpenCellEditor(int row, int column);
    bool CloseCellEditor(bool commit); // true only when a changed text was written
    bool IsCellEditorOpen() const;
    QString GetEditOriginalText() const;
    QLineEdit* GetCellEditor() const; // null until the editor first opened

    // Sorting. The owner may read and replace the keys (on the list's thread).
    std::vector<ColumnSortInfo>& GetSortKeys();
    void SortRowRange(int first, int last, bool tint);
    // The column's cells hold whole numbers (or nothing) and sort by their value, an empty
    // cell before every number; false when there is no such column.
    bool SetWholeNumberColumn(int column);

    // Columns.
    int AddColumn(int index, const QString& heading, int format, int width, int subItem); // closes the editor committing
    bool DeleteColumn(int column);
    int GetColumnCount() const;
    bool SetColumnShown(int column, bool shown);
    bool IsColumnShown(int column) const;
    ColumnInfo GetColumnInfo(int column) const;
    int GetColumnWidth(int column) const;
    bool SetColumnWidth(int column, int width); // -1 fits the cells, -2 the cells and heading
    std::vector<int> GetColumnOrderArray() const;
    bool SetColumnOrderArray(const std::vector<int>& order);
    bool AutoFitColumns(int column, bool useHeader); // column -1: all
    bool ScrollColumnIntoView(int column, bool partialOk);
    bool EnableHeaderSort(bool enable);
    ImageList* SetHeaderImageList(ImageList* images); // returns the previous list
    void SetHeaderSortImage(int column, int image, bool imageOnLeft);

    // A command for the list (the header menu's choice): the low word is the id, the
    // high word the notification code. True when consumed.
    virtual bool OnCommand(uint32_t wParam, intptr_t lParam);

protected:
    virtual bool HandleKeyDown(QKeyEvent* event); // true when consumed
    virtual bool HandleDeleteColumn(int column);
    virtual int HandleInsertColumn(int index, const QString& heading, int format, int width);
    virtual bool HandleSetColumnWidth(int column, int width);
    virtual bool HandleBeginTrack(int column); // true refuses the divider drag
    virtual void HandleEndDrag(int column, int oldVisual, int newVisual);
    virtual void HandleDividerDblClick(int column);
    virtual bool HandleContextMenu(QPoint screenPoint); // true when the header menu ran
    // Keys before they reach the list or its editor; true consumes the key.
    virtual bool PreTranslateMessage(QKeyEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = QAbstractItemView::EnsureVisible) override;

private:
    // Construction.
    void SetUpHeader();
    void ApplyStyles();
    void UpdateHintTimer();

    // Rows and states.
    bool IsRow(int row) const;
    bool IsColumn(int column) const;
    bool IsRowSelected(int row) const;
    bool IsRowFocused(int row) const;
    void SelectRow(int row, bool select);
    void FocusRow(int row);
    void UnselectAllRows();
    bool ChangeRowStates(int row, uint32_t states);
    void RemoveMatchingRows(uint32_t filter, int& removed);

    // Colours.
    void SetCellColor(bool text, int row, int column, COLORREF color, bool redraw);
    COLORREF SystemColor(bool text) const;
    void FollowPalette();
    void AddColorColumn(int column);

    // Editor.
    QLineEdit* EditorFor(int32_t align);
    QRect EditorRect(int row, int column) const;
    // Rows moved (a sort, an insertion): the editor goes to the row that holds what the
    // edited row held, or closes discarding when no row does.
    void FollowEditedRow();
    int RowHolding(const ItemInfo* info) const; // -1 when no row does
    void HideEditor();
    bool MoveCaretToEnd(QKeyEvent* event); // Ctrl+Home, Ctrl+End in the editor
    void MoveEditorToColumn(bool backwards);
    void MoveEditorToRow(int step);
    void MouseRule(QMouseEvent* event, bool editing, int message);
    void NarrowSelection(); // a click on one of several selected rows, not followed by a second

    // Sorting.
    void OnColumnClick(int column);
    bool SortRows(int first, int last, int column, bool ascending);
    void QuickSort(std::vector<int>& rows, int lo, int hi, int column, bool ascending);
    int CompareRows(int rowA, int rowB, int column, int key) const;
    int CompareNumbers(int rowA, int rowB, int column) const;

    // Columns.
    int FirstVisibleDisplayPosition(const std::vector<int>& order) const;
    void BuildColumnMenu(QMenu& menu) const;

    // Members of the list proper.
    QPointer<QObject> notifyWindow;
    std::vector<ColumnSortInfo> sortKeys;
    bool emptyHint = false;
    std::vector<ColumnInfo> columns;
    std::vector<uint32_t> editableColumns;
    QString editOriginalText;
    QPointer<QLineEdit> editor;
    bool editingEnabled = false;
    ListCell editCell; // editRow, editColumn
    const ItemInfo* editedRow = nullptr; // the ItemInfo of the edited row, which moves with it
    int32_t editorAlign = 0;

    // Qt parts.
    ReportModel* m_model = nullptr;
    ReportHeader* m_header = nullptr;
    ReportDelegate* m_delegate = nullptr;
    QTimer* m_hintTimer = nullptr;
    QTimer* m_narrowTimer = nullptr;
    mutable const ItemInfo* m_narrowTo = nullptr; // the row a pending narrowing keeps
    uint32_t m_style = 0;
    uint32_t m_extendedStyle = 0;
    bool m_inMouseRule = false;
    bool m_quietFocus = false; // a focus change of our own: no scrolling
    // The palette's colours the cells were given, and the last banding, so that a change
    // of palette (the desktop's colour scheme) carries the rows over to the new one.
    COLORREF m_paletteText = 0;
    COLORREF m_paletteBack = 0;
    bool m_banded = false;
    bool m_bandTint = false;
};
