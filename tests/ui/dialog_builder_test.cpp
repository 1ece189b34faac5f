/*
 * Checks the path from a dialog's text template to a working window: unit conversion, parsing,
 * building the controls, and the behaviour of CDialog on top. Most tests load template 9001 and
 * compare widgets with the parsed controls or with fixed values from it; id 4242 serves as the one
 * that does not exist. Expected pixel sizes are computed from the font in force, so the tests do
 * not depend on the desktop's font size.
 */
#include "ui/dialog.h"
#include "ui/dialog_builder.h"
#include "ui/dialog_units.h"

#include "application_font.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(DialogUnits, ConvertWithTheBaseUnitsRoundingHalvesAwayFromZero)
{
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height. With 6 and 13, 3 units give 4.5, so 5 pixels across, and 4.875, so 5 down; -1 gives
    // -1.5, which must become -2 and not -1.
    const DialogBaseUnits units{6, 13};
    const struct {
        int du, x, y;
    } cases[] = {{0, 0, 0}, {4, 6, 7}, {8, 12, 13}, {1, 2, 2}, {3, 5, 5}, {-1, -2, -2}, {367, 551, 596}};
    for (const auto& c : cases) {
        EXPECT_EQ(DialogXToPixels(c.du, units), c.x) << c.du;
        EXPECT_EQ(DialogYToPixels(c.du, units), c.y) << c.du;
    }
    // Each of the four numbers is converted by itself: 7 across is 10.5, so 11, while the width
    // 354 is exactly 531.
    EXPECT_EQ(DialogRectToPixels(7, 4, 354, 48, units), QRect(11, 7, 531, 78));
}

TEST(DialogUnits, BaseUnitsFollowTheFont)
{
    QFont small = QApplication::font(), large = QApplication::font();
    small.setPointSize(8);
    large.setPointSize(16);
    // The height must equal the font's own line height, but the width is only held to be positive
    // and to grow with the font, which leaves its exact measure to BaseUnitsOf.
    const DialogBaseUnits a = BaseUnitsOf(small), b = BaseUnitsOf(large);
    EXPECT_GT(a.x, 0);
    EXPECT_EQ(a.y, QFontMetrics(small).height());
    EXPECT_GT(b.x, a.x);
    EXPECT_GT(b.y, a.y);
}

TEST(DialogTemplate, TheTextFormParses)
{
    DialogTemplate dlg;
    QString error;
    ASSERT_TRUE(LoadDialogTemplate(9001, dlg, &error)) << error.toStdString();
    EXPECT_EQ(dlg.width, 200);
    EXPECT_EQ(dlg.height, 120);
    EXPECT_EQ(dlg.fontFamily, "Tahoma");
    EXPECT_EQ(dlg.fontPoints, 8);
    EXPECT_EQ(dlg.caption, "Builder \"test\"");
    // Fatal on a mismatch, because the next line indexes into the list.
    ASSERT_EQ(dlg.controls.size(), 12u);
    const DialogControl& edit = dlg.controls[6];
    EXPECT_EQ(edit.id, 1007);
    EXPECT_EQ(edit.kind, "edit");
    EXPECT_EQ(edit.text, "C:\\Out");
    EXPECT_EQ(QRect(edit.x, edit.y, edit.w, edit.h), QRect(118, 70, 70, 13));
    // Compared as a whole, so a style flag too many fails the test just as a missing one does.
    EXPECT_EQ(edit.styles, ES_READONLY | ES_AUTOHSCROLL | ES_RIGHT);
}

TEST(DialogTemplate, MalformedLinesAreRefusedWithTheirNumber)
{
    const QString header = "DIALOG 100 50 \"Tahoma\" 8 \"x\"\n";
    const struct {
        QString text;
        QString error;
    } cases[] = {
        {"", "no DIALOG line"},
        {"# only a comment\n", "no DIALOG line"},
        {"1 label \"a\" 0 0 1 1 0\n", "line 1"},
        {"DIALOG 100 \"Tahoma\" 8 \"x\"\n", "line 1"},
        {"DIALOG 0 50 \"Tahoma\" 8 \"x\"\n", "line 1"},
        {header + "1 label \"open 0 0 1 1 0\n", "line 2"},
        {header + "\n# c\n1 label \"a\" 0 0 1 0\n", "line 4"},
        {header + "1 label \"a\" 0 zero 1 1 0\n", "line 2"},
        {header + "1 label \"a\" 0 0 -1 1 0\n", "line 2"},
        {header + "1 label \"a\" 0 0 1 1 SS_RIGTH\n", "line 2"},
    };
    for (const auto& c : cases) {
        DialogTemplate dlg;
        QString error;
        EXPECT_FALSE(ParseDialogTemplate(c.text, dlg, &error)) << c.text.toStdString();
        // Only the start of the message is fixed; the wording after the line number may change
        // freely.
        EXPECT_TRUE(error.startsWith(c.error)) << c.text.toStdString() << " gave " << error.toStdString();
    }
    DialogTemplate dlg;
    QString error;
    EXPECT_FALSE(LoadDialogTemplate(4242, dlg, &error));
}

// Gives each test a freshly built dialog from template 9001 together with the parsed template to
// compare it with. A fatal failure in SetUp keeps the test body from running, so the bodies can
// rely on both. The dialog is never shown here.
class Built : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(LoadDialogTemplate(9001, dlg, &error));
        ASSERT_TRUE(BuildDialog(&dialog, dlg, nullptr, &error)) << error.toStdString();
    }
    DialogTemplate dlg;
    QWidget dialog;
};

TEST_F(Built, ControlsSitWhereTheDialogFontsUnitsPutThem)
{
    // The desktop's font, not the classic one the template names.
    EXPECT_EQ(dialog.font(), QApplication::font());
    EXPECT_EQ(dialog.windowTitle(), "Builder \"test\"");
    const DialogBaseUnits units = BaseUnitsOf(dialog.font());
    // The template's size of 200 by 120 units is the size of the dialog's own area, without a
    // window frame.
    EXPECT_EQ(dialog.size(), QSize(DialogXToPixels(200, units), DialogYToPixels(120, units)));
    for (const DialogControl& c : dlg.controls) {
        QWidget* w = GetDlgItem(&dialog, c.id);
        // Stops before the lines below use a missing control.
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(GetDlgCtrlID(w), c.id);
        EXPECT_EQ(w->geometry(), DialogRectToPixels(c.x, c.y, c.w, c.h, units)) << c.id;
    }
    // An unknown id and a null dialog both give null, so callers may test the result alone.
    EXPECT_EQ(GetDlgItem(&dialog, 4242), nullptr);
    EXPECT_EQ(GetDlgItem(nullptr, 1001), nullptr);
}

TEST(DialogBuilder, DialogUnitsFollowTheDesktopFont)
{
    DialogTemplate dlg;
    QString error;
    ASSERT_TRUE(LoadDialogTemplate(9001, dlg, &error));
    QFont large = QApplication::font();
    large.setPointSize(20);
    QFont small = QApplication::font();
    small.setPointSize(6);
    // Filled in loop order, the large font first, which the two comparisons at the end rely on.
    QSize sizes[2];
    int index = 0;
    for (const QFont& font : {large, small}) {
        // Declared before the dialog, so it is in place while BuildDialog runs and outlives the
        // dialog. No font is passed to BuildDialog; the dialog has to pick it up by itself.
        ApplicationFont desktop(font);
        QWidget dialog;
        ASSERT_TRUE(BuildDialog(&dialog, dlg, nullptr, &error)) << error.toStdString();
        EXPECT_EQ(dialog.font().pointSize(), font.pointSize());
        const DialogBaseUnits units = BaseUnitsOf(font);
        EXPECT_EQ(dialog.size(), QSize(DialogXToPixels(200, units), DialogYToPixels(120, units)));
        const DialogControl& edit = dlg.controls[6];
        EXPECT_EQ(GetDlgItem(&dialog, edit.id)->geometry(), DialogRectToPixels(edit.x, edit.y, edit.w, edit.h, units));
        // The controls must carry the font too, or their texts would not match boxes sized by its
        // units.
        EXPECT_EQ(GetDlgItem(&dialog, edit.id)->font().pointSize(), font.pointSize());
        sizes[index++] = dialog.size();
    }
    EXPECT_GT(sizes[0].width(), sizes[1].width());
    EXPECT_GT(sizes[0].height(), sizes[1].height());
}

TEST_F(Built, KindsAndStylesBecomeTheirWidgets)
{
    // The cast gives null for a widget of another class as well as for a missing one, so the
    // assertion below covers both.
    auto label = [&](int id) { return qobject_cast<QLabel*>(GetDlgItem(&dialog, id)); };
    ASSERT_TRUE(label(1001) && label(1002) && label(1003));
    EXPECT_EQ(label(1001)->text(), "Done:");
    EXPECT_EQ(label(1001)->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(label(1002)->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(label(1003)->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_EQ(label(1003)->frameShape(), QFrame::Box);

    auto* group = qobject_cast<QGroupBox*>(GetDlgItem(&dialog, 1004));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title(), "Frame");

    auto* ok = qobject_cast<QPushButton*>(GetDlgItem(&dialog, 1005));
    auto* off = qobject_cast<QPushButton*>(GetDlgItem(&dialog, 1006));
    ASSERT_TRUE(ok && off);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(off->isDefault());
    EXPECT_FALSE(off->isEnabled());

    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(&dialog, 1007));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "C:\\Out");
    EXPECT_TRUE(edit->isReadOnly());
    // Tests the one bit, since a line edit's alignment may hold a vertical flag beside the
    // horizontal one.
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);

    EXPECT_TRUE(qobject_cast<QComboBox*>(GetDlgItem(&dialog, 1008)));
    auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(&dialog, 1009));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_TRUE(qobject_cast<QTreeWidget*>(GetDlgItem(&dialog, 1010)));
}

TEST(DialogBuilder, AFactoryMakesTheControlsItKnowsAndAnUnknownKindFails)
{
    DialogTemplate dlg;
    // Parsing accepts the kind "report" although the builder has no widget for it: kinds are
    // judged only when the dialog is built.
    ASSERT_TRUE(ParseDialogTemplate("DIALOG 100 50 \"Tahoma\" 8 \"x\"\n"
                                    "1003 report \"\" 2 2 96 40 0\n"
                                    "1 button \"OK\" 2 44 20 5 0\n",
                                    dlg, nullptr));
    QWidget withFactory;
    QString error;
    // Returning null hands the control back to the builder, which is how the OK button still
    // becomes a QPushButton.
    auto factory = [](const DialogControl& c, QWidget* parent) -> QWidget* {
        return c.kind == "report" ? new QTreeWidget(parent) : nullptr;
    };
    ASSERT_TRUE(BuildDialog(&withFactory, dlg, factory, &error));
    EXPECT_TRUE(qobject_cast<QTreeWidget*>(GetDlgItem(&withFactory, 1003)));
    EXPECT_TRUE(qobject_cast<QPushButton*>(GetDlgItem(&withFactory, 1)));

    QWidget without;
    EXPECT_FALSE(BuildDialog(&without, dlg, nullptr, &error));
    // The message names the control's id and kind, so the faulty template entry can be found from
    // it.
    EXPECT_EQ(error, "control 1003: unknown kind \"report\"");
}

// Records when and how often CDialog calls its two overridable handlers, and can refuse to be
// cancelled. Both overrides pass on to the base class, except for a refused cancel, which leaves
// the dialog open.
class CountingDialog : public CDialog {
public:
    using CDialog::CDialog;
    int inits = 0;
    // Starts as true so that only a run of OnInitDialog, made while the dialog is still hidden,
    // can turn it false.
    bool visibleAtInit = true;
    bool refuseCancel = false;
    int cancels = 0;

protected:
    void OnCancel() override
    {
        // Counted before the refusal is looked at, so refused attempts show up as well.
        ++cancels;
        if (!refuseCancel)
            CDialog::OnCancel();
    }
    bool OnInitDialog() override
    {
        ++inits;
        visibleAtInit = isVisible();
        return CDialog::OnInitDialog();
    }
};

TEST(CDialog, OnInitDialogRunsOnceBeforeTheDialogIsFirstShown)
{
    CountingDialog dialog(9001);
    EXPECT_EQ(dialog.GetDlgItem(1005), nullptr) << "controls exist only once the window is made";
    dialog.show();
    EXPECT_EQ(dialog.inits, 1);
    EXPECT_FALSE(dialog.visibleAtInit);
    EXPECT_NE(dialog.GetDlgItem(1005), nullptr);
    // Hiding and showing again must not repeat the initialisation, which would undo what the user
    // had entered.
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.inits, 1);
}

TEST(CDialog, WithoutATemplateDoModalGivesMinusOneAndNothingIsShown)
{
    CountingDialog dialog(4242);
    // The call has to return by itself here: with no template there is no window that a user could
    // close to end it.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(dialog.inits, 0);
    EXPECT_FALSE(dialog.CreateError().isEmpty());
    // A plain show() must be held back as well, not just the modal run.
    dialog.show();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(CDialog, EscapeTheCloseBoxAndButtonTwoAllGoThroughOnCancel)
{
    // Runs each of the three ways twice, once with the cancel let through and once refused.
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        // Each lambda has a type of its own; std::function gives them a common one so that they
        // fit in an array.
        const std::function<void(CountingDialog&)> ways[] = {
            [](CountingDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
            [](CountingDialog& d) { d.close(); },
            [](CountingDialog& d) { qobject_cast<QPushButton*>(d.GetDlgItem(2))->click(); },
        };
        for (const auto& cancel : ways) {
            CountingDialog dialog(9001);
            dialog.refuseCancel = refuse;
            // Needed before the cancel, since button 2 can be looked up only after the window has
            // been made.
            dialog.show();
            cancel(dialog);
            // Exactly one call: closing the dialog from within OnCancel must not lead back into
            // it, and a refused cancel must not be tried again.
            EXPECT_EQ(dialog.cancels, 1);
            EXPECT_EQ(dialog.isVisible(), refuse);
            if (!refuse) {
                EXPECT_EQ(dialog.result(), QDialog::Rejected);
            }
        }
    }
}

TEST(CDialog, ButtonOneAccepts)
{
    CountingDialog dialog(9001);
    dialog.show();
    // No OnOK is overridden here, so this exercises the base class's own handling of id 1.
    qobject_cast<QPushButton*>(dialog.GetDlgItem(1))->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
