#include "ui/combo_room.h"
#include "ui/dialog_builder.h"

#include <QComboBox>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

// A combo (10) with a column mate below it (11), a label right of it (12) inside a group
// that spans it (13), a button across its right edge (14), an edit left of that edge (15),
// a label right of the group (16) and a centred OK/Cancel row (1, 2).
constexpr const char* kTemplate = "DIALOG 200 100 \"Tahoma\" 8 \"Room\"\n"
                                  "10 combo \"\"       50 10 60 12 0\n"
                                  "11 combo \"\"       50 30 60 12 0\n"
                                  "12 label \"right\"  120 10 40 12 0\n"
                                  "13 group \"Group\"   5  2 165 45 0\n"
                                  "14 button \"...\"  100 55 20 14 0\n"
                                  "15 edit \"\"         5 55 90 14 0\n"
                                  "16 label \"far\"   175 10 20 12 0\n"
                                  "1 button \"OK\"     50 80 40 14 0\n"
                                  "2 button \"Cancel\" 110 80 40 14 0\n";

int NeededWidth(QComboBox* combo)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int width = combo->sizeHint().width();
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    return width;
}

struct Room : ::testing::Test {
    QWidget dialog;
    std::map<int, QRect> before;
    int dialogWidth = 0;

    QComboBox* Combo(int id) { return qobject_cast<QComboBox*>(GetDlgItem(&dialog, id)); }

    void Build(const QString& entry)
    {
        DialogTemplate dlg;
        QString error;
        ASSERT_TRUE(ParseDialogTemplate(kTemplate, dlg, &error)) << error.toStdString();
        ASSERT_TRUE(BuildDialog(&dialog, dlg, nullptr, &error)) << error.toStdString();
        Combo(10)->addItems({"short", entry});
        Combo(11)->addItems({"a", "b"});
        for (int id : {1, 2, 10, 11, 12, 13, 14, 15, 16})
            before[id] = GetDlgItem(&dialog, id)->geometry();
        dialogWidth = dialog.width();
    }
    QRect Now(int id) { return GetDlgItem(&dialog, id)->geometry(); }
};

TEST_F(Room, EntriesThatFitChangeNothing)
{
    Build("long");
    ASSERT_LE(NeededWidth(Combo(10)), Combo(10)->width());
    OpenRoomForCombos(&dialog);
    for (const auto& [id, box] : before)
        EXPECT_EQ(Now(id), box) << id;
    EXPECT_EQ(dialog.width(), dialogWidth);
}

TEST_F(Room, AStripAsWideAsTheComboLacksOpensAtItsRightEdge)
{
    Build("Automatic (Fastest & Optimal Way, Recommended)");
    const int missing = NeededWidth(Combo(10)) - Combo(10)->width();
    ASSERT_GT(missing, 0);
    OpenRoomForCombos(&dialog);
    const struct {
        int id, dx, dw;
    } cases[] = {
        {10, 0, missing},           // the combo itself
        {11, 0, missing},           // its column mate keeps the common right edge
        {12, missing, 0},           // right of the edge: moves
        {13, 0, missing},           // across the edge: grows
        {14, missing, 0},           // a button across the edge moves, never stretches
        {15, 0, 0},                 // left of the edge: stays
        {16, missing, 0},           // right of the group: moves with it
        {1, missing / 2, 0},        // the centred row stays centred
        {2, missing / 2, 0},
    };
    for (const auto& c : cases) {
        const QRect was = before[c.id];
        EXPECT_EQ(Now(c.id), QRect(was.x() + c.dx, was.y(), was.width() + c.dw, was.height())) << c.id;
    }
    EXPECT_EQ(dialog.width(), dialogWidth + missing);
    EXPECT_GE(Combo(10)->width(), NeededWidth(Combo(10)));
}

TEST_F(Room, TheDialogNeverGrowsPastItsScreen)
{
    Build(QString(400, QChar('W')));
    const int screenWidth = dialog.screen()->availableGeometry().width();
    ASSERT_GT(NeededWidth(Combo(10)) - Combo(10)->width(), screenWidth);
    OpenRoomForCombos(&dialog);
    EXPECT_EQ(dialog.width(), screenWidth);
    for (int id : {10, 12, 13, 16})
        EXPECT_TRUE(dialog.rect().contains(Now(id))) << id;
}

} // namespace
