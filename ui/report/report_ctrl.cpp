/*
 * Builds the list widget and handles its styles, its empty-list hint, and its key, wheel and
 * scroll input. The constructor creates the model, the delegate and the header, then ApplyStyles
 * carries the two style words over to them, as it does again after later style changes. Setters
 * and getters run their body through CallOnObjectThread, while event handlers are already on the
 * list's thread. A key press meets the event filter first, then keyPressEvent, which offers it to
 * HandleKeyDown before the base view. The hint timer and paintEvent test the same condition, so
 * they agree on when the hint shows.
 */
#include "ui/report/report_ctrl.h"

#include "platform/ticks.h"
#include "ui/dialog_builder.h"
#include "ui/report/empty_hint.h"
#include "ui/report/image_list.h"
#include "ui/report/report_delegate.h"
#include "ui/report/report_header.h"
#include "ui/report/report_model.h"
#include "ui/report/theme.h"
#include "ui/report/ui_thread_call.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

CReportCtrl::CReportCtrl(QWidget* parent)
    : QTreeView(parent), m_style(ForcedListStyle(0)), m_extendedStyle(kForcedExtendedStyle)
{
    // The model comes first because the delegate is built on it, and ApplyStyles further down
    // dereferences both the model and the header.
    m_model = new ReportModel(this);
    setModel(m_model);
    m_delegate = new ReportDelegate(m_model, this);
    setItemDelegate(m_delegate);
    SetUpHeader();

    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    // Lets the view take one row's height for all of them instead of measuring each, which holds
    // only while no row needs a different height.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectRows);
    // Keeps Qt from opening a delegate editor of its own; cells are edited only through the list's
    // line edit.
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    // The list filters its own events, so eventFilter sees a key before keyPressEvent does.
    installEventFilter(this);

    // The user scrolling with the bars; programmatic scrolls keep the editor.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { CloseCellEditor(false); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { CloseCellEditor(false); });

    m_narrowTimer = new QTimer(this);
    m_narrowTimer->setSingleShot(true);
    connect(m_narrowTimer, &QTimer::timeout, this, &CReportCtrl::NarrowSelection);

    m_hintTimer = new QTimer(this);
    m_hintTimer->setSingleShot(true);
    // Each shot repaints the hint and arms the next one, so the cycle runs until UpdateHintTimer
    // finds the hint off or a row present.
    connect(m_hintTimer, &QTimer::timeout, this, [this] {
        viewport()->update();
        UpdateHintTimer();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CReportCtrl::UpdateHintTimer);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &CReportCtrl::UpdateHintTimer);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CReportCtrl::UpdateHintTimer);
    ApplyStyles();
    m_paletteText = SystemColor(true);
    m_paletteBack = SystemColor(false);
}

CReportCtrl::~CReportCtrl() = default;

void CReportCtrl::SetUpHeader()
{
    m_header = new ReportHeader(this);
    setHeader(m_header);
    m_header->setStretchLastSection(false);
    m_header->setSectionsClickable(true);
    // QTreeView pins its first section by default. This lifts the pin, but dragging still depends
    // on setSectionsMovable in ApplyStyles.
    m_header->setFirstSectionMovable(true);
    m_header->setHighlightSections(false);
    m_header->setSortIndicatorShown(false);
    m_header->beginTrack = [this](int column) { return HandleBeginTrack(column); };
    m_header->dividerDoubleClick = [this](int column) { HandleDividerDblClick(column); };
    m_header->endDrag = [this](int column, int from, int to) { HandleEndDrag(column, from, to); };
    connect(m_header, &QHeaderView::sectionClicked, this, &CReportCtrl::OnColumnClick);
    // The width guard for widths that do not come through HandleSetColumnWidth, such as
    // the user's divider drags.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Resizing to 0 emits sectionResized again, and the width test ends that second round. The
        // size test covers a section that has no entry in columns; a negative index turns into a
        // huge size_t and fails it too.
        if (size_t(column) < columns.size() && !columns[size_t(column)].visible && width != 0)
            m_header->resizeSection(column, 0);
    });
    // Context menu events over the header arrive at its viewport, not at the header itself, so the
    // filter has to sit there.
    m_header->viewport()->installEventFilter(this);
}

// Storing a style word changes nothing on screen by itself; whoever assigns m_style or
// m_extendedStyle must call this afterwards.
void CReportCtrl::ApplyStyles()
{
    m_header->setHidden(m_style & LVS_NOCOLUMNHEADER);
    m_header->setSectionsMovable(m_extendedStyle & LVS_EX_HEADERDRAGDROP);
    m_model->SetCheckBoxes(m_extendedStyle & LVS_EX_CHECKBOXES);
}

bool CReportCtrl::Create(QWidget* parent, int id, const QRect* rect, uint32_t style)
{
    return CallOnObjectThread(this, [&] {
        // A null parent fails before anything is touched, so the list keeps its old parent, id and
        // style.
        if (!parent)
            return false;
        setParent(parent);
        SetDlgCtrlID(this, id);
        m_style = ForcedListStyle(style);
        ApplyStyles();
        setGeometry(rect ? *rect : parent->rect());
        // setParent hides a widget, so it has to be shown again explicitly.
        show();
        return true;
    });
}

uint32_t CReportCtrl::GetStyle() const
{
    // Even a plain read goes to the list's thread, so it cannot overlap a write made there.
    return CallOnObjectThread(this, [&] { return m_style; });
}

uint32_t CReportCtrl::SetExtendedStyle(uint32_t styles)
{
    return CallOnObjectThread(this, [&] {
        const uint32_t previous = m_extendedStyle;
        m_extendedStyle = styles | kForcedExtendedStyle;
        ApplyStyles();
        return previous;
    });
}

uint32_t CReportCtrl::GetExtendedStyle() const
{
    return CallOnObjectThread(this, [&] { return m_extendedStyle; });
}

int CReportCtrl::ApplyExplorerTheme()
{
    return ApplyThemeIfActive(this, "ListView", "Explorer", nullptr);
}

void CReportCtrl::SetNotifyWindow(QObject* window)
{
    // notifyWindow is a QPointer: the list does not own the object, and the pointer turns null
    // when the object is destroyed.
    CallOnObjectThread(this, [&] { notifyWindow = window; });
}

void CReportCtrl::SetEmptyListHint(bool show)
{
    CallOnObjectThread(this, [&] {
        emptyHint = show;
        UpdateHintTimer();
        // Paints or erases the hint at once; the timer only sees to the later repaints.
        viewport()->update();
    });
}

void CReportCtrl::UpdateHintTimer()
{
    if (!emptyHint || m_model->RowCount() > 0) {
        m_hintTimer->stop();
        return;
    }
    // A running timer is left alone, so row changes in an empty list do not postpone the repaint.
    // The delay aims 1 ms past the next multiple of the period: were the period 1000, a tick count
    // of 5300 would give 1000 - 300 + 1 = 701, due at 6001.
    if (!m_hintTimer->isActive())
        m_hintTimer->start(int(kHintPeriodMs - GetTickCount() % kHintPeriodMs) + 1);
}

ImageList* CReportCtrl::SetSmallImageList(ImageList* images)
{
    return CallOnObjectThread(this, [&] {
        ImageList* previous = m_model->SmallImages();
        m_model->SetSmallImages(images);
        return previous;
    });
}

ImageList* CReportCtrl::GetSmallImageList() const
{
    return CallOnObjectThread(this, [&] { return m_model->SmallImages(); });
}

void CReportCtrl::SetRedraw(bool redraw)
{
    CallOnObjectThread(this, [&] {
        // The switch is not counted: a single SetRedraw(true) undoes however many SetRedraw(false)
        // calls came before it.
        setUpdatesEnabled(redraw);
        if (redraw)
            viewport()->update();
    });
}

bool CReportCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // True from PreTranslateMessage stops the key here; false lets it go on to the list or the
    // editor as usual.
    if (event->type() == QEvent::KeyPress && (watched == this || watched == editor))
        return PreTranslateMessage(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::ContextMenu && watched == m_header->viewport()) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        // A menu opened from the keyboard has no mouse position, so HandleContextMenu gets (-1,
        // -1) in place of a screen point.
        const bool byKey = menuEvent->reason() == QContextMenuEvent::Keyboard;
        return HandleContextMenu(byKey ? QPoint(-1, -1) : menuEvent->globalPos());
    }
    return QTreeView::eventFilter(watched, event);
}

void CReportCtrl::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (!emptyHint || m_model->RowCount() > 0)
        return;
    // Opened only after the base class has finished its own painting, since a widget takes one
    // active painter at a time. The hint therefore lies over the empty view.
    QPainter painter(viewport());
    PaintEmptyListHint(painter, viewport()->rect(), GetTickCount(), font(), palette());
}

void CReportCtrl::keyPressEvent(QKeyEvent* event)
{
    // A key the open editor left unused must not move the rows under it.
    if (IsCellEditorOpen()) {
        // Accepting the key also keeps it from travelling on to the list's parent.
        event->accept();
        return;
    }
    if (!HandleKeyDown(event))
        QTreeView::keyPressEvent(event);
}

void CReportCtrl::focusInEvent(QFocusEvent* event)
{
    // The plain item view makes the first row current when it takes the focus; here a
    // row is focused only when the user or the owner focuses one.
    QAbstractScrollArea::focusInEvent(event);
    // The skipped item view handler would also have repainted, and selected rows can look
    // different with the focus.
    viewport()->update();
}

bool CReportCtrl::HandleKeyDown(QKeyEvent* event)
{
    // Only the plus on the numeric keypad counts, and Ctrl must be held; further modifiers such as
    // Shift do not matter.
    const bool keypadPlus = event->key() == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier);
    if (!keypadPlus || !(event->modifiers() & Qt::ControlModifier))
        return false;
    AutoFitColumns(-1, false);
    return true;
}

void CReportCtrl::wheelEvent(QWheelEvent* event)
{
    // Discards the open edit before the rows move, so the editor is not left lying over another
    // cell.
    CloseCellEditor(false);
    QTreeView::wheelEvent(event);
}

void CReportCtrl::scrollTo(const QModelIndex& index, ScrollHint)
{
    // Moving the focus scrolls only vertically, as the classic list does, and a focus
    // change of the list's own (a sort, a row state) does not scroll at all.
    if (!m_quietFocus && index.isValid())
        EnsureVisible(index.row(), false);
}
