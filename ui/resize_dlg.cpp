#include "ui/resize_dlg.h"

#include "platform/message_box.h"
#include "ui/screen_room.h"

#include <QMouseEvent>
#include <QWindowStateChangeEvent>

namespace {

constexpr const char* kPlacementSection = "Position";

// The edges a drag moves, by the classic sizing-edge code 1 to 8.
constexpr MovedEdges kSizingEdges[9] = {
    {},
    {.left = true},
    {.right = true},
    {.top = true},
    {.left = true, .top = true},
    {.top = true, .right = true},
    {.bottom = true},
    {.left = true, .bottom = true},
    {.right = true, .bottom = true},
};

constexpr int kEdgeBottomLeft = 7;
constexpr int kEdgeBottomRight = 8;

bool UsesPositionFraction(int nearMode, int farMode)
{
    return nearMode == AnchorCentre || nearMode == AnchorScale || farMode == AnchorCentre || farMode == AnchorScale;
}

} // namespace

CResizeDlg::CResizeDlg(int templateId, QWidget* parent) : CDialog(templateId, parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
}

CResizeDlg::~CResizeDlg()
{
    if (EndWindow())
        SavePlacement();
}

bool CResizeDlg::OnInitDialog()
{
    const bool result = CDialog::OnInitDialog();
    initialClientRect = ClientRectOnScreen(width(), height());
    lastClientRect = initialClientRect;
    if (sizeGrip.CreateGrip(this, true, true))
        sizeGrip.widget()->installEventFilter(this);
    setMinimumSize(minTrackSize);
    return result;
}

void CResizeDlg::OnDestroy()
{
    CDialog::OnDestroy();
    SavePlacement();
}

void CResizeDlg::AnchorControl(unsigned id, int xNearMode, int xFarMode, int yNearMode, int yFarMode, int flags,
                               double xRatio, double cxRatio, double yRatio, double cyRatio)
{
    QWidget* control = GetDlgItem(static_cast<int>(id));
    if (!control)
        return;
    AnchorRecord record;
    record.id = id;
    record.xNearMode = xNearMode & 0xF;
    record.xFarMode = xFarMode & 0xF;
    record.yNearMode = yNearMode & 0xF;
    record.yFarMode = yFarMode & 0xF;
    record.ExcludeFromErase = (flags & AnchorExcludeFromErase) ? 1 : 0;
    record.RepaintOnMove = (flags & AnchorRepaintOnMove) ? 1 : 0;
    record.rect = WinRect::From(control->geometry());
    record.xRatio = xRatio;
    record.cxRatio = cxRatio;
    record.yRatio = yRatio;
    record.cyRatio = cyRatio;
    if (UsesPositionFraction(record.xNearMode, record.xFarMode))
        record.xRatio = (record.rect.left + record.rect.right) * 0.5 / width();
    if (UsesPositionFraction(record.yNearMode, record.yFarMode))
        record.yRatio = (record.rect.top + record.rect.bottom) * 0.5 / height();
    // The control paints its own background, so the dialog leaves its area alone: the
    // dialog's erase skips it.
    if (record.ExcludeFromErase)
        control->setAutoFillBackground(true);

    for (AnchorRecord& existing : anchors) {
        if (existing.id == id) {
            existing = record;
            return;
        }
    }
    anchors.push_back(record);
}

void CResizeDlg::HideSizeGrip()
{
    if (sizeGrip.widget())
        sizeGrip.widget()->hide();
}

void CResizeDlg::OnSize(int sizeType, int cx, int cy)
{
    if (!anchors.empty()) {
        if (sizeType == SIZE_MINIMIZED)
            return;
        const WinRect client = ClientRectOnScreen(cx, cy);
        if (sizeType == SIZE_RESTORED || sizeType == SIZE_MAXIMIZED)
            LayoutAnchors(client, kSizingEdges[kEdgeBottomRight]);
        else if (sizingEdge >= 1 && sizingEdge <= 8)
            LayoutAnchors(client, kSizingEdges[sizingEdge]);
        lastClientRect = client;
    }
    sizingEdge = 0;
    sizeGrip.SetShown(!isMaximized());
    sizeGrip.PlaceInCorner(this);
}

void CResizeDlg::OnSizing(int edge)
{
    sizingEdge = edge;
}

// The widget's own size, not the event's: a forwarded resize can carry a stale size
// when a move and a resize of the window arrive together.
void CResizeDlg::resizeEvent(QResizeEvent* event)
{
    CDialog::resizeEvent(event);
    OnSize(SizeTypeNow(), width(), height());
}

// Minimise and restore change no size in Qt, yet the classic window hears of them as
// size changes; so does this one. A change of the active flag alone is none.
void CResizeDlg::changeEvent(QEvent* event)
{
    CDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const Qt::WindowStates sizing = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if ((static_cast<QWindowStateChangeEvent*>(event)->oldState() & sizing) != (windowState() & sizing))
        OnSize(SizeTypeNow(), width(), height());
}

// Dragging the grip is sizing from the lower-right corner (lower-left in right-to-left
// layout, where the grip resizes that way).
bool CResizeDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sizeGrip.widget() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) &&
        (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))
        OnSizing(layoutDirection() == Qt::RightToLeft ? kEdgeBottomLeft : kEdgeBottomRight);
    return CDialog::eventFilter(watched, event);
}

WinRect CResizeDlg::ClientRectOnScreen(int cx, int cy) const
{
    return WinRect::From(QRect(mapToGlobal(QPoint(0, 0)), QSize(cx, cy)));
}

int CResizeDlg::SizeTypeNow() const
{
    if (isMinimized())
        return SIZE_MINIMIZED;
    return isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// All moves of one size change in one batch: painting is held until every control has
// its new place, so the window repaints once.
void CResizeDlg::LayoutAnchors(const WinRect& client, const MovedEdges& moved)
{
    const LayoutFrame frame{client.width(),
                            client.height(),
                            client.width() - lastClientRect.width(),
                            client.height() - lastClientRect.height(),
                            client.width() - initialClientRect.width(),
                            client.height() - initialClientRect.height(),
                            initialClientRect.width(),
                            initialClientRect.height()};
    const bool painting = updatesEnabled();
    setUpdatesEnabled(false);
    for (AnchorRecord& record : anchors) {
        QWidget* control = GetDlgItem(static_cast<int>(record.id));
        if (!control)
            continue;
        const AnchorPlacement placement = LayoutAnchor(record, WinRect::From(control->geometry()), frame, moved);
        if (!placement.moves)
            continue;
        if (record.RepaintOnMove)
            control->update();
        control->setGeometry(placement.target.ToQRect());
        if (record.RepaintOnMove)
            update(placement.comparison.ToQRect());
    }
    setUpdatesEnabled(painting);
}

void CResizeDlg::SavePlacement()
{
    if (placementKey.empty())
        return;
    if (!placementStore.Save(this, placementKey, kPlacementSection))
        ShowMessageBox("Fail to Save!", MB_OK);
}

void CResizeDlg::FitHandPlaced()
{
    KeepInRoom(this);
}
