/*
 * Checks how a window's placement is turned into bytes, stored in the profile and applied to a
 * window again. WindowPlacementStore saves the placement under an entry and a show override as the
 * section's own value; Restore combines the two to choose the window state. Tests write records by
 * hand or through Save, then restore them into a fresh window. FitWithinScreens is tested on its
 * own with made-up screen areas, so its results do not depend on the real screen.
 */
#include "ui_test_support.h"

#include "ui/profile_store.h"
#include "ui/window_placement_store.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const std::string kSection = "Position";
const std::string kEntry = "{08498238-9FCE-4F3C-861C-BE77C5E25FD5}";

class Placement : public ::testing::Test {
protected:
    void SetUp() override { ClearProfile(); }

    // A failed ASSERT leaves just this helper, not the test that called it, though the test is
    // still marked as failed.
    static void Store(const WindowPlacement& p)
    {
        const auto bytes = p.ToBytes();
        ASSERT_TRUE(WriteProfileBinary(kSection, kEntry, bytes.data(), bytes.size()));
    }
    static WindowPlacement Stored(uint32_t showCmd, uint32_t flags)
    {
        WindowPlacement p;
        p.length = WindowPlacement::kSize;
        p.flags = flags;
        p.showCmd = showCmd;
        p.minX = p.minY = p.maxX = p.maxY = -1;
        // The edges are left, top, right and bottom, so this is a window at 60, 50 of size 300 x
        // 200.
        p.normal = {60, 50, 360, 250};
        return p;
    }
};

TEST_F(Placement, TheRecordIsTheClassic44ByteLittleEndianLayout)
{
    QWidget window;
    window.setGeometry(100, 120, 300, 200);
    WindowPlacement p;
    ASSERT_TRUE(GetWindowPlacement(&window, p));
    // Eleven 4-byte fields make 44 bytes. The rectangle stores its right and bottom edges, not its
    // size: 100 + 300 = 400 is 0x190 and 120 + 200 = 320 is 0x140, low byte first.
    const std::vector<uint8_t> expected = {
        44, 0, 0, 0,   0, 0, 0, 0,   1, 0, 0, 0,                                 // length, flags, show
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,                          // minimised position
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,                          // maximised position
        100, 0, 0, 0,  120, 0, 0, 0,  0x90, 0x01, 0, 0,  0x40, 0x01, 0, 0,      // normal rectangle
    };
    const auto bytes = p.ToBytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);

    WindowPlacement back;
    EXPECT_TRUE(back.FromBytes(expected));
    EXPECT_EQ(back.ToBytes(), bytes);
    // One byte too few or too many is refused, so a record must have the exact length.
    EXPECT_FALSE(back.FromBytes(std::vector<uint8_t>(43)));
    EXPECT_FALSE(back.FromBytes(std::vector<uint8_t>(45)));
}

TEST_F(Placement, TheShowOverrideDecidesTheRestoredState)
{
    // Override 0 keeps a stored maximised or normal state but never comes back minimised: it gives
    // maximised if the flag says so, otherwise normal. Override 1 takes the stored state as it is,
    // 2 forces normal, 3 maximised and 4 minimised. The value 7 has no meaning of its own and acts
    // like 0.
    const struct {
        int override_;
        uint32_t showCmd, flags;
        uint32_t restoredCmd;
        Qt::WindowStates state;
    } cases[] = {
        {0, SW_SHOWMINIMIZED, WPF_RESTORETOMAXIMIZED, SW_SHOWMAXIMIZED, Qt::WindowMaximized},
        {0, SW_SHOWMINIMIZED, 0, SW_SHOWNORMAL, Qt::WindowNoState},
        {0, SW_SHOWMAXIMIZED, 0, SW_SHOWMAXIMIZED, Qt::WindowMaximized},
        {0, SW_SHOWNORMAL, 0, SW_SHOWNORMAL, Qt::WindowNoState},
        {7, SW_SHOWMINIMIZED, WPF_RESTORETOMAXIMIZED, SW_SHOWMAXIMIZED, Qt::WindowMaximized},
        {1, SW_SHOWMINIMIZED, 0, SW_SHOWMINIMIZED, Qt::WindowMinimized},
        {1, SW_SHOWMAXIMIZED, 0, SW_SHOWMAXIMIZED, Qt::WindowMaximized},
        {2, SW_SHOWMAXIMIZED, 0, SW_SHOWNORMAL, Qt::WindowNoState},
        {3, SW_SHOWNORMAL, 0, SW_SHOWMAXIMIZED, Qt::WindowMaximized},
        {4, SW_SHOWNORMAL, 0, SW_SHOWMINIMIZED, Qt::WindowMinimized},
        {0, 0, 0, 0, Qt::WindowNoState}, // a stored "hidden" never hides the window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "override " << c.override_ << ", show " << c.showCmd << ", flags "
                                        << c.flags);
        ClearProfile();
        Store(Stored(c.showCmd, c.flags));
        ASSERT_TRUE(WriteProfileInt(kSection, "", c.override_));
        QWidget window;
        // The window starts somewhere else, so the final geometry check proves that the stored
        // rectangle was applied.
        window.setGeometry(10, 10, 100, 80);
        WindowPlacementStore store;
        EXPECT_TRUE(store.Restore(&window, kEntry, kSection));
        EXPECT_EQ(store.showOverride, c.override_);
        EXPECT_EQ(store.current.showCmd, c.restoredCmd);
        // The active flag depends on focus and not on the placement, so it is masked out.
        EXPECT_EQ(window.windowState() & ~Qt::WindowActive, c.state);
        EXPECT_EQ(window.normalGeometry(), QRect(60, 50, 300, 200));
    }
}

TEST_F(Placement, AWindowMinimisedFromMaximisedComesBackMaximised)
{
    for (bool wasMaximised : {true, false}) {
        SCOPED_TRACE(wasMaximised);
        ClearProfile();
        {
            QWidget window;
            window.setGeometry(40, 40, 320, 240);
            window.show();
            if (wasMaximised) {
                window.showMaximized();
                ASSERT_TRUE(PumpUntil([&] { return window.isMaximized(); }));
            }
            // Minimising hides the earlier state, so Save has to record whether the window was
            // maximised before. Restore runs with override 0 and must bring back that state, not
            // the minimised one.
            window.showMinimized();
            ASSERT_TRUE(PumpUntil([&] { return window.isMinimized(); }));
            WindowPlacementStore store;
            ASSERT_TRUE(store.Save(&window, kEntry, kSection));
        }
        QWidget again;
        WindowPlacementStore store;
        ASSERT_TRUE(store.Restore(&again, kEntry, kSection));
        EXPECT_EQ(again.isMaximized(), wasMaximised);
        EXPECT_FALSE(again.isMinimized());
        // The normal rectangle must survive both state changes, not be replaced by the maximised
        // one.
        EXPECT_EQ(again.normalGeometry(), QRect(40, 40, 320, 240));
    }
}

TEST_F(Placement, WithoutAUsableValueTheWindowStaysAndTheFallbackIsItsPlacementCentred)
{
    const std::vector<std::vector<uint8_t>> unusable = {{}, std::vector<uint8_t>(43, 1), std::vector<uint8_t>(45, 1)};
    // The loop goes one step past the list: the last round stores nothing, which tests a missing
    // value beside the empty, short and long ones.
    for (size_t i = 0; i <= unusable.size(); ++i) {
        SCOPED_TRACE(i);
        ClearProfile();
        if (i < unusable.size()) {
            ASSERT_TRUE(WriteProfileBinary(kSection, kEntry, unusable[i].data(), unusable[i].size()));
        }
        QWidget window;
        window.setGeometry(10, 20, 301, 201);
        WindowPlacementStore store;
        EXPECT_FALSE(store.Restore(&window, kEntry, kSection));
        EXPECT_EQ(window.geometry(), QRect(10, 20, 301, 201));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The odd size checks the rounding. On a screen 800 wide, left is (800 - 301) / 2 = 249
        // and right is (800 + 301) / 2 = 550, both rounded down, so the width stays 301.
        const WinRect centred{(screen.width() - 301) / 2, (screen.height() - 201) / 2, (screen.width() + 301) / 2,
                              (screen.height() + 201) / 2};
        EXPECT_EQ(store.current.normal, centred);
        EXPECT_EQ(store.fallback.normal, centred);

        // A failed restore must not block saving: the full 44 bytes replace the unusable value,
        // and the override is written as 0.
        EXPECT_TRUE(store.Save(&window, kEntry, kSection)) << "a later save writes both values";
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(GetProfileBinary(kSection, kEntry, bytes));
        EXPECT_EQ(bytes.size(), WindowPlacement::kSize);
        EXPECT_EQ(GetProfileInt(kSection, "", -1), 0);
    }
}

TEST_F(Placement, APlacementOffEveryScreenComesBackOnThePrimaryScreen)
{
    WindowPlacement p = Stored(SW_SHOWNORMAL, 0);
    // The rectangle is 300 x 200. Its size must be kept while its position changes.
    p.normal = {5000, 5000, 5300, 5200};
    Store(p);
    QWidget window;
    WindowPlacementStore store;
    ASSERT_TRUE(store.Restore(&window, kEntry, kSection));
    EXPECT_EQ(window.geometry().size(), QSize(300, 200));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(window.geometry()));
}

// Two screens side by side, the primary one first, each with a panel taking its top 30
// pixels; the frame is a title bar of 24 and borders of 4.
TEST(FitWithinScreens, AWindowComesBackWhollyOnOneScreen)
{
    // With the frame taken off, the primary screen leaves x from 4 to 1596 and y from 54 to 996,
    // or 1592 x 942. A window 800 wide at 1000 would end at 1800, so it moves left to 1596 - 800 =
    // 796. One on no screen is centred: 4 + (1592 - 400) / 2 = 600 and 54 + (942 - 300) / 2 = 375.
    // The second screen leaves 470 - 28 = 442 in height, which is what the 900 high window is cut
    // to.
    const std::vector<QRect> areas = {QRect(0, 30, 1600, 970), QRect(1600, 30, 800, 470)};
    const QMargins frame(4, 24, 4, 4);
    const struct {
        const char* name;
        QRect normal;
        QRect fitted;
    } cases[] = {
        {"inside the primary screen", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {"inside the second screen", QRect(1700, 100, 400, 300), QRect(1700, 100, 400, 300)},
        {"title bar above the panel", QRect(100, 20, 800, 600), QRect(100, 54, 800, 600)},
        {"past the right edge", QRect(1000, 100, 800, 600), QRect(796, 100, 800, 600)},
        {"mostly on the second screen", QRect(1500, 100, 500, 300), QRect(1604, 100, 500, 300)},
        {"off every screen", QRect(5000, 5000, 400, 300), QRect(600, 375, 400, 300)},
        {"off every screen, larger than the primary one", QRect(-9000, 0, 4000, 3000), QRect(4, 54, 1592, 942)},
        {"kept at 1x, back at 2x", QRect(10, 40, 3180, 1800), QRect(4, 54, 1592, 942)},
        {"taller than the second screen", QRect(1700, 100, 400, 900), QRect(1700, 54, 400, 442)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitWithinScreens(c.normal, frame, areas), c.fitted);
    }
    // With an empty screen list the rectangle must come back unchanged.
    EXPECT_EQ(FitWithinScreens(QRect(5000, 5000, 10, 10), frame, {}), QRect(5000, 5000, 10, 10))
        << "without screens nothing is known to fit";
}

TEST_F(Placement, SaveReportsAFailedWriteAndNeedsAWindow)
{
    QWidget window;
    WindowPlacementStore store;
    // Tested while the profile still works, so the failure can come from the null window alone.
    EXPECT_FALSE(store.Save(nullptr, kEntry, kSection));
    BrokenProfile broken;
    EXPECT_FALSE(store.Save(&window, kEntry, kSection));
}

} // namespace
