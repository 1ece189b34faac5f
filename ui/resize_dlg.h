#pragma once
#include "ui/anchor_layout.h"
#include "ui/dialog.h"
#include "ui/size_grip.h"
#include "ui/window_placement_store.h"

#include <QSize>
#include <string>
#include <vector>

// Size types of a size change, with the classic values.
enum : int {
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    SIZE_MAXIMIZED = 2,
    SIZE_MAXSHOW = 3,
    SIZE_MAXHIDE = 4,
};

// A resizable dialog: a derived window registers its controls with an anchoring rule per
// axis, and every size change moves them all in one batch to follow the client area. The
// base shows a size grip in the lower-right corner (hidden while maximised) and saves the
// window placement in the profile section "Position" under placementKey when the window
// ends; an empty key saves nothing.
class CResizeDlg : public CDialog {
    Q_OBJECT
public:
    explicit CResizeDlg(int templateId, QWidget* parent = nullptr);
    ~CResizeDlg() override;

    // Registers (or registers again, in place) the control with the id. Ratios the modes
    // do not read are ignored; Centre and Scale take their position fraction from where
    // the control sits now.
    void AnchorControl(unsigned id, int xNearMode, int xFarMode, int yNearMode, int yFarMode, int flags,
                       double xRatio, double cxRatio, double yRatio, double cyRatio);

    // Hides the grip until the next size change that is not a minimise.
    void HideSizeGrip();

protected:
    bool OnInitDialog() override;
    // A resizable dialog shrinks into the room; its anchors lay the controls out anew.
    void FitHandPlaced() override;
    void OnDestroy() override;
    virtual void OnSize(int sizeType, int cx, int cy);
    virtual void OnSizing(int edge);

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    WindowPlacementStore placementStore;
    std::string placementKey;
    std::vector<AnchorRecord> anchors;
    WinRect lastClientRect;
    WinRect initialClientRect;
    QSize minTrackSize{0, 0};
    int sizingEdge = 0;
    CSizeGripExt sizeGrip;

private:
    WinRect ClientRectOnScreen(int cx, int cy) const;
    int SizeTypeNow() const;
    void LayoutAnchors(const WinRect& client, const MovedEdges& moved);
    void SavePlacement();
};
