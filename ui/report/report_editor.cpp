/*
 * Keeps one QLineEdit laid over the cell being edited and applies the list's own rules for clicks.
 * editCell says where the edit is, and its row and column being in range is what counts as open.
 * editedRow holds the address of the row's ItemInfo, so the edit can be found again after rows
 * shift. Edits end through CloseCellEditor, which may write to the model and notify, and then
 * HideEditor, which resets both; FollowEditedRow goes straight to HideEditor when the row is gone.
 * Mouse presses pass through MouseRule, which compares the state before and after QTreeView has
 * handled them.
 */
#include "ui/report/report_ctrl.h"

#include "ui/report/report_delegate.h"
#include "ui/report/report_header.h"
#include "ui/report/report_model.h"
#include "ui/report/ui_thread_call.h"
#include "ui/window_message.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

namespace {

enum EditorAlign : int32_t { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };

Qt::Alignment QtAlignment(int32_t align)
{
    switch (align) {
    case AlignCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case AlignRight:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Returns 0 for a button without a message here; both press handlers then leave the event to
// QTreeView alone.
int MouseMessage(Qt::MouseButton button, bool doubleClick)
{
    switch (button) {
    case Qt::LeftButton:
        return doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    case Qt::RightButton:
        return doubleClick ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
    case Qt::MiddleButton:
        return doubleClick ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
    default:
        return 0;
    }
}

} // namespace

void CReportCtrl::EnableCellEditing(bool enable)
{
    CallOnObjectThread(this, [&] {
        // The open edit is committed before editing is turned off. The flag is tested in
        // MouseRule, not in OpenCellEditor, so a direct call can still open an edit.
        if (!enable)
            CloseCellEditor(true);
        editingEnabled = enable;
    });
}

bool CReportCtrl::AddEditableColumn(int column)
{
    return CallOnObjectThread(this, [&] {
        // A column already in the list is refused, because MoveEditorToColumn steps by position
        // and would visit a duplicate twice. The order of adding is the order in which Tab moves.
        if (!IsColumn(column) || IsEditableColumn(column))
            return false;
        editableColumns.push_back(uint32_t(column));
        return true;
    });
}

bool CReportCtrl::IsEditableColumn(int column) const
{
    return CallOnObjectThread(this, [&] {
        // The sign is tested before the cast, since -1 would turn into 4294967295.
        return column >= 0
            && std::find(editableColumns.begin(), editableColumns.end(), uint32_t(column)) != editableColumns.end();
    });
}

bool CReportCtrl::IsCellEditorOpen() const
{
    // Being open is derived from editCell, not from the widget's visibility, so whatever hides the
    // editor must also reset editCell.
    return CallOnObjectThread(this, [&] { return IsRow(editCell.row) && IsColumn(editCell.column); });
}

QString CReportCtrl::GetEditOriginalText() const
{
    return CallOnObjectThread(this, [&] { return editOriginalText; });
}

QLineEdit* CReportCtrl::GetCellEditor() const
{
    // Null until EditorFor first creates the editor; later the same widget is returned, hidden or
    // not.
    return editor;
}

bool CReportCtrl::OpenCellEditor(int row, int column)
{
    return CallOnObjectThread(this, [&] {
        if (!IsRow(row) || !IsColumn(column))
            return false;
        // Opening the cell already being edited keeps the text typed so far and the present
        // selection.
        if (editCell.row == row && editCell.column == column)
            return true;
        // This must run before editCell is set, because it writes the old text into the cell that
        // editCell names.
        CloseCellEditor(true);
        editCell = ListCell{row, column};
        UnselectAllRows();
        SelectRow(row, true);
        FocusRow(row);

        int32_t align = AlignLeft;
        // Without a header the column's format is ignored and the editor aligns left.
        if (!(m_style & LVS_NOCOLUMNHEADER)) {
            const int32_t format = m_model->Column(column).format & HDF_JUSTIFYMASK;
            align = format == LVCFMT_CENTER ? AlignCenter : (format == LVCFMT_RIGHT ? AlignRight : AlignLeft);
        }
        QLineEdit* edit = EditorFor(align);
        edit->setFont(font());
        edit->setGeometry(EditorRect(row, column));
        const QString text = m_model->Row(row).texts[size_t(column)];
        edit->setText(text);
        edit->show();
        // The name without its extension, ready to be typed over.
        const int dot = int(text.lastIndexOf(QLatin1Char('.')));
        if (dot < 0)
            edit->selectAll();
        else
            edit->setSelection(0, dot);
        edit->setFocus();
        edit->setGeometry(EditorRect(row, column));
        if (column == 0)
            editOriginalText = text;
        // The address identifies the row: the ItemInfo is held by a unique_ptr and stays where it
        // is when the row moves inside the vector.
        editedRow = m_model->Row(row).info.get();
        return true;
    });
}

// Linear search by address. A null info would match the first row without a record, so callers
// test for null beforehand.
int CReportCtrl::RowHolding(const ItemInfo* info) const
{
    const int count = m_model->RowCount();
    for (int row = 0; row < count; ++row) {
        if (m_model->Row(row).info.get() == info)
            return row;
    }
    return -1;
}

void CReportCtrl::FollowEditedRow()
{
    if (!editedRow || !IsColumn(editCell.column))
        return;
    // If row 3 is being edited and a row is inserted at 1, row 3 now holds another record, the
    // search finds the edited one at 4, and both editCell and the editor move there. The pointer
    // is compared and not dereferenced, so it may outlive its row.
    const bool unmoved = IsRow(editCell.row) && m_model->Row(editCell.row).info.get() == editedRow;
    const int row = unmoved ? editCell.row : RowHolding(editedRow);
    if (row < 0) {
        // The edited row has gone, and its edit with it.
        HideEditor();
        return;
    }
    editCell.row = row;
    editor->setGeometry(EditorRect(row, editCell.column));
}

void CReportCtrl::HideEditor()
{
    // The list takes the focus before the editor is hidden; otherwise Qt would hand it on to the
    // next widget in the focus chain.
    if (editor->hasFocus())
        setFocus();
    editor->hide();
    editCell = ListCell{};
    editedRow = nullptr;
}

QLineEdit* CReportCtrl::EditorFor(int32_t align)
{
    if (!editor) {
        // As a child of the viewport the editor shares the coordinates of visualRect, which
        // EditorRect relies on.
        editor = new QLineEdit(viewport());
        editor->setAccessibleName(QStringLiteral("Cell editor"));
        editor->hide();
        editor->installEventFilter(this);
        // Needed at creation because the test below skips an alignment equal to the stored one.
        editor->setAlignment(QtAlignment(editorAlign));
    }
    if (align != editorAlign) {
        editorAlign = align;
        editor->setAlignment(QtAlignment(align));
    }
    return editor;
}

// The result depends on the present scroll position and column widths, so it must be computed anew
// whenever the cell moves.
QRect CReportCtrl::EditorRect(int row, int column) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex cell = m_model->index(row, column);
    option.rect = visualRect(cell);
    return m_delegate->LabelRect(option, cell);
}

// Returns true only when a changed text was written. A cancelled or unchanged edit, or no open
// edit at all, gives false.
bool CReportCtrl::CloseCellEditor(bool commit)
{
    return CallOnObjectThread(this, [&] {
        if (!IsCellEditorOpen())
            return false;
        const QString text = editor->text();
        bool written = false;
        if (commit && text != m_model->Row(editCell.row).texts[size_t(editCell.column)]) {
            // The model is written before the message goes out, so the receiver reads the new
            // text. The edit still counts as open at that point, but a nested close finds the
            // texts equal and does not notify again. The message points at editCell itself, which
            // HideEditor resets right after.
            m_model->SetText(editCell.row, editCell.column, text);
            written = true;
            const ListCell* edited = &editCell;
            SendWindowMessage(notifyWindow, Message{WM_LIST_CELLEDITED, edited, this});
        }
        HideEditor();
        return written;
    });
}

bool CReportCtrl::PreTranslateMessage(QKeyEvent* event)
{
    // With no edit open only Space gives true. With one open, true marks the keys handled or
    // swallowed here, and false leaves the key to the editor.
    if (!IsCellEditorOpen())
        return event->key() == Qt::Key_Space;
    switch (event->key()) {
    case Qt::Key_Tab:
        MoveEditorToColumn(event->modifiers() & Qt::ShiftModifier);
        return true;
    // Qt reports Shift+Tab as Key_Backtab on its own, so both forms have to lead backwards.
    case Qt::Key_Backtab:
        MoveEditorToColumn(true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CloseCellEditor(true);
        return true;
    case Qt::Key_Escape:
        CloseCellEditor(false);
        return true;
    case Qt::Key_Up:
        MoveEditorToRow(-1);
        return true;
    case Qt::Key_Down:
        MoveEditorToRow(1);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The editor has no pages, and the list must not move its selection under it.
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        return MoveCaretToEnd(event);
    default:
        return false;
    }
}

bool CReportCtrl::MoveCaretToEnd(QKeyEvent* event)
{
    // Plain Home and End are the editor's own; with Ctrl the list would jump to its first
    // or last row, so the caret goes to the start or end of the text instead.
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    // With Shift held the text between the old and new caret positions is selected.
    const bool mark = event->modifiers() & Qt::ShiftModifier;
    if (event->key() == Qt::Key_Home)
        editor->home(mark);
    else
        editor->end(mark);
    return true;
}

void CReportCtrl::MoveEditorToColumn(bool backwards)
{
    auto at = std::find(editableColumns.begin(), editableColumns.end(), uint32_t(editCell.column));
    if (at == editableColumns.end()) {
        MoveEditorToRow(-1);
        return;
    }
    const size_t n = editableColumns.size();
    const size_t p = size_t(at - editableColumns.begin());
    // Wraps at both ends. With columns 0, 2 and 5, going on from 5 gives (2 + 1) % 3 = 0, column
    // 0; going back from 0 gives (0 + 3 - 1) % 3 = 2, column 5. n is added before 1 is taken off
    // because size_t cannot go below zero.
    const int target = int(editableColumns[backwards ? (p + n - 1) % n : (p + 1) % n]);
    // Copied now, because closing the edit resets editCell.
    const int row = editCell.row;
    CloseCellEditor(true);
    // Scrolling comes before opening, since the editor is placed where the cell is at that moment.
    ScrollColumnIntoView(target, false);
    OpenCellEditor(row, target);
}

void CReportCtrl::MoveEditorToRow(int step)
{
    const int rows = m_model->RowCount();
    // Adding rows keeps the remainder from going negative: with 5 rows, up from row 0 is (0 - 1 +
    // 5) % 5 = 4, and down from row 4 is (4 + 1 + 5) % 5 = 0. The division needs at least one row,
    // which an open edit guarantees.
    const int target = (editCell.row + step + rows) % rows;
    const int column = editCell.column;
    CloseCellEditor(true);
    EnsureVisible(target, false);
    OpenCellEditor(target, column);
}

void CReportCtrl::mousePressEvent(QMouseEvent* event)
{
    // A new press cancels a pending narrowing, so the second click of a double click still finds
    // all the rows selected.
    m_narrowTimer->stop();
    const int message = MouseMessage(event->button(), false);
    if (m_inMouseRule || message == 0) {
        QTreeView::mousePressEvent(event);
        return;
    }
    MouseRule(event, event->button() == Qt::LeftButton, message);
}

void CReportCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_narrowTimer->stop();
    const int message = MouseMessage(event->button(), true);
    // QTreeView's double click handling can call mousePressEvent itself. The flag sends such a
    // nested press straight to the base class, so the rule runs once per click.
    if (m_inMouseRule || message == 0) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    MouseRule(event, event->button() == Qt::LeftButton, message);
}

void CReportCtrl::MouseRule(QMouseEvent* event, bool editing, int message)
{
    // Everything about the row is read before the base class handles the click, since that changes
    // selection, focus and check state.
    const QModelIndex hit = indexAt(event->position().toPoint());
    const int row = hit.isValid() ? hit.row() : -1;
    const int column = hit.isValid() ? hit.column() : -1;
    const bool wasChecked = IsRow(row) && m_model->Row(row).checked;
    // Read before the close below, so that a click which ends one edit does not start another.
    const bool editorWasOpen = IsCellEditorOpen();
    CloseCellEditor(true);
    // Among several selected rows a second click narrows the selection first (below).
    const bool wasCurrent = editing && IsRow(row) && IsRowSelected(row) && IsRowFocused(row)
                         && CountRowsWith(ROWSTATE_SELECTED) == 1;

    m_inMouseRule = true;
    if (event->type() == QEvent::MouseButtonDblClick)
        QTreeView::mouseDoubleClickEvent(event);
    else
        QTreeView::mousePressEvent(event);
    m_inMouseRule = false;

    // A changed check state is the sign that the click hit the check box. The row is tested again
    // because handlers run by the base class may have removed rows.
    if (IsRow(row) && m_model->Row(row).checked != wasChecked) {
        // A click on the check box leaves just this row selected, whatever the base class made of
        // it, and never opens an edit.
        UnselectAllRows();
        SelectRow(row, true);
        FocusRow(row);
        if (parentWidget())
            SendWindowMessage(parentWidget(), Message{WM_LIST_CHECKCLICKED, row, message});
        return;
    }
    if (editing && editingEnabled && !editorWasOpen && wasCurrent && IsEditableColumn(column))
        OpenCellEditor(row, column);
}

// A click on one of several selected rows narrows the selection to that row when the
// button is released, but a double click acts on all of them: the narrowing waits until
// no second click can come.
QItemSelectionModel::SelectionFlags CReportCtrl::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags flags = QTreeView::selectionCommand(index, event);
    // With rows 2, 4 and 6 selected, a release on row 4 would clear the others. NoUpdate keeps all
    // three for now, and NarrowSelection later leaves row 4 alone.
    const bool narrows = event && event->type() == QEvent::MouseButtonRelease
                      && (flags & QItemSelectionModel::Clear) && IsRow(index.row())
                      && CountRowsWith(ROWSTATE_SELECTED) > 1;
    if (!narrows)
        return flags;
    // The record is remembered rather than the row number, which an insertion or sort during the
    // wait would make stale.
    m_narrowTo = m_model->Row(index.row()).info.get();
    m_narrowTimer->start(QApplication::doubleClickInterval());
    return QItemSelectionModel::NoUpdate;
}

void CReportCtrl::NarrowSelection()
{
    const int row = m_narrowTo ? RowHolding(m_narrowTo) : -1;
    // Forgotten at once, so each request narrows at most once. If the row has gone meanwhile, the
    // selection stays as it is.
    m_narrowTo = nullptr;
    if (row < 0)
        return;
    UnselectAllRows();
    SelectRow(row, true);
}
