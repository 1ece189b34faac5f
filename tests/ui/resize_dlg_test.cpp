/*
 * Checks how CResizeDlg lays out anchored controls, handles its size grip and saves its placement.
 * TestDlg opens at 400 x 300 and runs a setup function that places and anchors controls; the tests
 * then change the size and compare exact rectangles. Most sizes go through real Qt resize events,
 * which need pumping, while the sizing edge test calls OnSize directly. The placement test ends a
 * dialog in different ways and reads the profile afterwards.
 */
#include "ui_test_support.h"

#include "ui/profile_store.h"
#include "ui/resize_dlg.h"

#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int kTemplate = 9002;
const QSize kInitial(400, 300);

// A resizable dialog whose client area starts at kInitial, so that layouts can be
// checked in exact pixels.
class TestDlg : public CResizeDlg {
public:
    TestDlg() : CResizeDlg(kTemplate) {}
    ~TestDlg() override = default;

    using CResizeDlg::anchors;
    using CResizeDlg::OnSize;
    using CResizeDlg::placementKey;
    using CResizeDlg::sizeGrip;
    using CResizeDlg::sizingEdge;

    // Runs at the end of OnInitDialog, when the controls exist and the client area is already 400
    // x 300. It must be set before the dialog is shown or created.
    std::function<void(TestDlg&)> setup;
    std::vector<int> edgesSeen;

    void Place(int id, const QRect& rect) { GetDlgItem(id)->setGeometry(rect); }
    QRect At(int id) const { return GetDlgItem(id)->geometry(); }
    QWidget* Grip() const { return sizeGrip.widget(); }
    // Both corners are in the dialog's client coordinates, so they can be compared directly. The
    // width check also catches a grip whose widget and record disagree.
    bool GripInCorner() const
    {
        return Grip()->geometry().bottomRight() == rect().bottomRight() && Grip()->width() == sizeGrip.width();
    }

    // Notes the edge before the base class handles it, because sizingEdge is back at 0 once the
    // size change has been laid out.
    void OnSizing(int edge) override
    {
        edgesSeen.push_back(edge);
        CResizeDlg::OnSizing(edge);
    }

protected:
    bool OnInitDialog() override
    {
        // The size is set before the base class initialises, so that its own set-up and the
        // anchors registered later start from the same client area.
        resize(kInitial);
        const bool result = CResizeDlg::OnInitDialog();
        if (setup)
            setup(*this);
        return result;
    }
};

// Waits for the initial size as well as visibility, because the expected rectangles are worked out
// from 400 x 300.
bool ShowAndWait(TestDlg& dlg)
{
    dlg.show();
    return PumpUntil([&] { return dlg.isVisible() && dlg.size() == kInitial; });
}

bool ResizeAndWait(TestDlg& dlg, QSize size)
{
    dlg.resize(size);
    return PumpUntil([&] { return dlg.size() == size; });
}

struct AnchorCase {
    const char* name;
    QRect start;
    int xNear, xFar, yNear, yFar;
    double xRatio, cxRatio, yRatio, cyRatio;
    QRect after1, after2; // at 440 x 330, then at 420 x 360
};

// Gains are 40 x 30 at the first size and 20 x 60 at the second. Centre: the middle is at 100 of
// 400, a quarter, so at 440 it is at 110 and the left edge at 60. Scale: left and width 100 become
// 100 * 440 / 400 = 110. Share: left is 100 + 0.5 * 40 = 120 and width 100 + 0.25 * 40 = 110. On
// the other axis, scaling by 330 / 300 turns top 130 into 143 and height 40 into 44.
const AnchorCase kAnchorCases[] = {
    {"stretch widens by the gain", {10, 10, 100, 20}, AnchorStretch, AnchorStretch, AnchorKeep, AnchorKeep,
     -1, -1, -1, -1, {10, 10, 140, 20}, {10, 10, 120, 20}},
    {"move keeps the distance from the bottom", {10, 270, 50, 20}, AnchorKeep, AnchorKeep, AnchorMove, AnchorMove,
     -1, -1, -1, -1, {10, 300, 50, 20}, {10, 330, 50, 20}},
    {"centre keeps its fraction of the width", {50, 40, 100, 20}, AnchorCentre, AnchorCentre, AnchorKeep, AnchorKeep,
     1.0, -1, -1, -1, {60, 40, 100, 20}, {55, 40, 100, 20}},
    {"scale from the initial size", {100, 70, 100, 20}, AnchorScale, AnchorScale, AnchorKeep, AnchorKeep,
     -1, -1, -1, -1, {110, 70, 110, 20}, {105, 70, 105, 20}},
    {"share of the growth since initialisation", {100, 100, 100, 20}, AnchorShare, AnchorShare, AnchorKeep,
     AnchorKeep, 0.5, 0.25, -1, -1, {120, 100, 110, 20}, {110, 100, 105, 20}},
    {"keep beside scale on the other axis", {30, 130, 60, 40}, AnchorKeep, AnchorKeep, AnchorScale, AnchorScale,
     -1, -1, -1, -1, {30, 143, 60, 44}, {30, 156, 60, 48}},
    {"share takes all the extra height", {300, 150, 50, 40}, AnchorKeep, AnchorKeep, AnchorShare, AnchorShare,
     -1, -1, 0.0, 1.0, {300, 150, 50, 70}, {300, 150, 50, 100}},
    {"near-edge modes wait for a near edge", {200, 180, 50, 20}, AnchorStretch, AnchorKeep, AnchorMove, AnchorKeep,
     -1, -1, -1, -1, {200, 180, 50, 20}, {200, 180, 50, 20}},
    {"modes above 5 change nothing", {300, 200, 50, 20}, 9, 15, 6, 6, -1, -1, -1, -1, {300, 200, 50, 20},
     {300, 200, 50, 20}},
};

TEST(CResizeDlg, EveryAnchorModeFollowsTheClientArea)
{
    TestDlg dlg;
    dlg.setup = [](TestDlg& d) {
        int id = 1;
        for (const AnchorCase& c : kAnchorCases) {
            d.Place(id, c.start);
            // Ids run from 1 in table order, which is why the checks below look up entry id - 1.
            d.AnchorControl(id++, c.xNear, c.xFar, c.yNear, c.yFar, 0, c.xRatio, c.cxRatio, c.yRatio, c.cyRatio);
        }
    };
    ASSERT_TRUE(ShowAndWait(dlg));
    for (int id = 1; id <= 9; ++id)
        EXPECT_EQ(dlg.At(id), kAnchorCases[id - 1].start) << kAnchorCases[id - 1].name << " moved when shown";
    ASSERT_TRUE(ResizeAndWait(dlg, {440, 330}));
    for (int id = 1; id <= 9; ++id)
        EXPECT_EQ(dlg.At(id), kAnchorCases[id - 1].after1) << kAnchorCases[id - 1].name;
    // The width shrinks from 440 while the height goes on growing, so one step tests both
    // directions. The results must match a layout straight from 400 x 300, with nothing carried
    // over from the first resize.
    ASSERT_TRUE(ResizeAndWait(dlg, {420, 360}));
    for (int id = 1; id <= 9; ++id)
        EXPECT_EQ(dlg.At(id), kAnchorCases[id - 1].after2) << kAnchorCases[id - 1].name;
}

TEST(CResizeDlg, RegisteringAnIdAgainReplacesItsRecordInPlace)
{
    TestDlg dlg;
    dlg.setup = [](TestDlg& d) {
        d.Place(1, {10, 10, 100, 20});
        d.AnchorControl(1, AnchorKeep, AnchorKeep, AnchorKeep, AnchorKeep, 0, -1, -1, -1, -1);
        d.AnchorControl(2, AnchorMove, AnchorMove, AnchorKeep, AnchorKeep, 0, -1, -1, -1, -1);
        // The control is moved between its two registrations, so the second must take the new
        // rectangle as well as the new modes: left 20, and width 100 + 40 = 140 at 440.
        d.Place(1, {20, 10, 100, 20});
        d.AnchorControl(1, AnchorStretch, AnchorStretch, AnchorKeep, AnchorKeep, 0, -1, -1, -1, -1);
        // No control has this id, so the call must add no record.
        d.AnchorControl(4242, AnchorStretch, AnchorStretch, AnchorKeep, AnchorKeep, 0, -1, -1, -1, -1);
    };
    ASSERT_TRUE(ShowAndWait(dlg));
    ASSERT_EQ(dlg.anchors.size(), 2u) << "one record per existing control";
    EXPECT_EQ(dlg.anchors[0].id, 1u);
    EXPECT_EQ(dlg.anchors[1].id, 2u);
    ASSERT_TRUE(ResizeAndWait(dlg, {440, 300}));
    EXPECT_EQ(dlg.At(1), QRect(20, 10, 140, 20)) << "the later registration rules";
}

// A size change of a kind Qt never reports (the classic "some other window maximised")
// takes its moved edges from the last sizing edge; a restored size always uses right and
// bottom, whatever edge was dragged.
TEST(CResizeDlg, TheSizingEdgeChoosesTheModeOnlyForOtherSizeTypes)
{
    // The near edges move and the far edges stretch, with gains of 40 and 30. Edge 1 (left) gives
    // left 100 + 40 = 140; edge 2 (right) gives width 50 + 40 = 90; edge 4 (top left) moves both
    // left and top; edge 6 (bottom) gives height 20 + 30 = 50; edge 8 (lower right) stretches both
    // ways. Edges 0 and 9 name no side, so nothing changes.
    const struct {
        int sizeType, edge;
        QRect expected;
    } cases[] = {
        {SIZE_MAXSHOW, 1, {140, 100, 50, 20}}, {SIZE_MAXSHOW, 2, {100, 100, 90, 20}},
        {SIZE_MAXSHOW, 4, {140, 130, 50, 20}}, {SIZE_MAXSHOW, 6, {100, 100, 50, 50}},
        {SIZE_MAXSHOW, 8, {100, 100, 90, 50}}, {SIZE_MAXSHOW, 0, {100, 100, 50, 20}},
        {SIZE_MAXSHOW, 9, {100, 100, 50, 20}}, {SIZE_RESTORED, 1, {100, 100, 90, 50}},
        {SIZE_RESTORED, 4, {100, 100, 90, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size type " << c.sizeType << ", edge " << c.edge);
        TestDlg dlg;
        dlg.setup = [](TestDlg& d) {
            d.Place(1, {100, 100, 50, 20});
            d.AnchorControl(1, AnchorMove, AnchorStretch, AnchorMove, AnchorStretch, 0, -1, -1, -1, -1);
        };
        // Create builds the dialog without the test showing it, and the sizes are handed to OnSize
        // by hand, since Qt would not report SIZE_MAXSHOW.
        ASSERT_TRUE(dlg.Create());
        dlg.OnSizing(c.edge);
        dlg.OnSize(c.sizeType, 440, 330);
        EXPECT_EQ(dlg.At(1), c.expected);
        // The edge counts for one size change and is then forgotten.
        EXPECT_EQ(dlg.sizingEdge, 0);
        // The same size again means no gain, so even a control that edges 0 or 9 left in place
        // must not catch up now.
        dlg.OnSize(SIZE_RESTORED, 440, 330);
        EXPECT_EQ(dlg.At(1), c.expected) << "the size was taken as laid out";
    }
}

// Starts each test with a shown dialog, a visible grip in the corner and three controls: 1 widens
// with the dialog, 2 keeps its centre at the same fraction of the width, and 3 stays 30 pixels
// from the bottom.
class Laid : public ::testing::Test {
protected:
    void SetUp() override
    {
        dlg.setup = [](TestDlg& d) {
            d.Place(1, {10, 10, 100, 20});
            d.Place(2, {150, 40, 100, 20});
            d.Place(3, {10, 270, 50, 20});
            d.AnchorControl(1, AnchorStretch, AnchorStretch, AnchorKeep, AnchorKeep, 0, -1, -1, -1, -1);
            d.AnchorControl(2, AnchorCentre, AnchorCentre, AnchorKeep, AnchorKeep, 0, 1.0, -1, -1, -1);
            d.AnchorControl(3, AnchorKeep, AnchorKeep, AnchorMove, AnchorMove, 0, -1, -1, -1, -1);
        };
        ASSERT_TRUE(ShowAndWait(dlg));
        ASSERT_TRUE(dlg.Grip()->isVisible());
        ASSERT_TRUE(dlg.GripInCorner());
    }
    std::vector<QRect> Controls() const { return {dlg.At(1), dlg.At(2), dlg.At(3)}; }
    TestDlg dlg;
};

TEST_F(Laid, MinimiseAndRestoreLeaveTheControlsAndAHiddenGripUntilRestored)
{
    const auto before = Controls();
    // The grip is hidden by hand first, so that its visibility tells whether the minimise or the
    // restore brought it back.
    dlg.HideSizeGrip();
    dlg.showMinimized();
    ASSERT_TRUE(PumpUntil([&] { return dlg.isMinimized(); }));
    EXPECT_EQ(Controls(), before);
    EXPECT_FALSE(dlg.Grip()->isVisible()) << "a minimise is no size change for the grip";
    dlg.showNormal();
    ASSERT_TRUE(PumpUntil([&] { return !dlg.isMinimized() && dlg.Grip()->isVisible(); }));
    EXPECT_EQ(Controls(), before);
    EXPECT_TRUE(dlg.GripInCorner());
}

TEST_F(Laid, MaximiseHidesTheGripAndRestoreBringsItBackInTheNewCorner)
{
    const auto before = Controls();
    dlg.showMaximized();
    ASSERT_TRUE(PumpUntil([&] { return dlg.isMaximized() && dlg.size() != kInitial; }));
    // The maximised size depends on the screen, so the expected widths are worked out from the
    // actual gain.
    const int gain = dlg.width() - kInitial.width();
    EXPECT_FALSE(dlg.Grip()->isVisible());
    EXPECT_EQ(dlg.At(1), before[0].adjusted(0, 0, gain, 0));
    // Control 3 began at top 270 in a height of 300, so its top must stay 30 above the bottom.
    EXPECT_EQ(dlg.At(3).top(), dlg.height() - 30);
    dlg.showNormal();
    ASSERT_TRUE(PumpUntil([&] { return !dlg.isMaximized() && dlg.size() == kInitial; }));
    EXPECT_TRUE(dlg.Grip()->isVisible());
    EXPECT_TRUE(dlg.GripInCorner());
    EXPECT_EQ(Controls(), before);
}

TEST_F(Laid, DraggingTheGripResizesFromTheLowerRightCorner)
{
    QWidget* grip = dlg.Grip();
    const QPoint from = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, {}, from);
    // The drag of 30 x 20 must take the dialog from 400 x 300 to 430 x 320, so control 1 widens
    // from 100 to 130 and control 3 moves down from 270 to 290.
    QTest::mouseMove(grip, from + QPoint(30, 20));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, from + QPoint(30, 20));
    ASSERT_TRUE(PumpUntil([&] { return dlg.size() == QSize(430, 320); })) << dlg.width() << "x" << dlg.height();
    EXPECT_EQ(dlg.At(1), QRect(10, 10, 130, 20));
    EXPECT_EQ(dlg.At(3), QRect(10, 290, 50, 20));
    EXPECT_TRUE(dlg.GripInCorner());
    // Edge 8 is the lower right corner. It must have been reported during the drag, and sizingEdge
    // must be back at 0 after it.
    EXPECT_NE(std::find(dlg.edgesSeen.begin(), dlg.edgesSeen.end(), 8), dlg.edgesSeen.end());
    EXPECT_EQ(dlg.sizingEdge, 0);
}

// A dialog can end by close() or by being destroyed while still open, and both must save the
// placement.
enum class Ending { Closed, DeletedWhileOpen };

TEST(CResizeDlg, ThePlacementIsSavedWhenTheWindowEndsOnlyWithAKey)
{
    const std::string key = "{104A7F6F-FFA3-4293-B808-9578D46FEC55}";
    const struct {
        std::string key;
        Ending ending;
        bool broken;
        bool saved;
        std::vector<std::string> boxes;
    } cases[] = {
        {key, Ending::Closed, false, true, {}},
        {key, Ending::DeletedWhileOpen, false, true, {}},
        {"", Ending::Closed, false, false, {}},
        {key, Ending::Closed, true, false, {"Fail to Save!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key '" << c.key << "' ending " << int(c.ending) << " broken " << c.broken);
        ClearProfile();
        // Declared outside the inner block, so the recorder is still installed when the dialog is
        // destroyed and a failed save reports its message.
        RecordedMessageBoxes boxes;
        QRect geometry;
        {
            // Declared before the dialog, so the profile stays broken through the dialog's
            // destruction. The block ends before the checks, which therefore read the working
            // profile folder again.
            std::optional<BrokenProfile> broken;
            if (c.broken)
                broken.emplace();
            auto dlg = std::make_unique<TestDlg>();
            dlg->placementKey = c.key;
            ASSERT_TRUE(ShowAndWait(*dlg));
            geometry = dlg->geometry();
            if (c.ending == Ending::Closed)
                dlg->close();
            dlg.reset();
        }
        std::vector<uint8_t> bytes;
        // Reads under the fixed key and not c.key, so the case without a key proves that nothing
        // was stored there.
        EXPECT_EQ(GetProfileBinary("Position", key, bytes), c.saved);
        // A save also writes the section's own value, 0 here; without a save the default -1 comes
        // back.
        EXPECT_EQ(GetProfileInt("Position", "", -1), c.saved ? 0 : -1);
        EXPECT_EQ(boxes.texts(), c.boxes);
        WindowPlacement stored;
        if (c.saved && stored.FromBytes(bytes)) {
            EXPECT_EQ(stored.showCmd, uint32_t(SW_SHOWNORMAL));
            EXPECT_EQ(stored.normal.ToQRect(), geometry);
        }
    }
}

} // namespace
