#include "placement_cases.h"

#include "app/progress_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

constexpr const char* kProgressEntry = "{104A7F6F-FFA3-4293-B808-9578D46FEC55}";

// Whatever placement the last batch kept, the next progress window opens shown, in the
// state the store gives back and wholly on the screen there is now.
TEST(ProgressWindowPlacement, AStoredPlacementOpensTheWindowOnScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const PlacementCase& c : PlacementCases(area)) {
        SCOPED_TRACE(c.name);
        QSettings("Quelmont Corporation", "Tonvera").remove("Position");
        ASSERT_TRUE(StorePlacementCase(kProgressEntry, c));
        CConvProgWindow window;
        ASSERT_TRUE(window.Create());
        // DoModal's own showing, without its event loop.
        window.show();
        EXPECT_EQ(PlacementProblem(window, c, area).toStdString(), "");
        window.hide();
    }
    QSettings("Quelmont Corporation", "Tonvera").remove("Position");
}

} // namespace
