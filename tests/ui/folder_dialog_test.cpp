/*
 * Drives CFolderDialog as a user would, by answering the QFileDialog that DoModal puts up.
 * RunChooser queues the answer on a zero timer before it calls DoModal, because DoModal blocks
 * until the chooser ends. The fixture gives the tests a temporary Music folder with an Out
 * subfolder. DoModal is expected to return 1 for a choice, 2 for cancel and -1 for a choice that
 * is no folder on disk, with a path only after 1.
 */
#include "temp_dir.h"
#include "ui_test_support.h"

#include "ui/folder_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr unsigned kOptionsFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;

// Runs DoModal while answer() plays the user on the chooser once it is up.
int RunChooser(CFolderDialog& chooser, const std::function<void(QFileDialog&)>& answer)
{
    // The references captured here stay valid because DoModal returns only after its chooser has
    // ended, while this frame is still alive.
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = nullptr;
        if (PumpUntil([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }))
            answer(*dialog);
    });
    return chooser.DoModal();
}

class FolderChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "Music/Out");
        music = QString::fromStdString(dir / "Music");
    }
    TempDir dir;
    QString music;
};

TEST_F(FolderChooser, OkOnTheInitialFolderChoosesItWithItsFullPath)
{
    CFolderDialog chooser("Specify the Output Folder", music, nullptr, kOptionsFlags);
    QString title, shown;
    const int result = RunChooser(chooser, [&](QFileDialog& d) {
        title = d.windowTitle();
        shown = d.directory().absolutePath();
        // QFileDialog makes accept() protected, so the call goes through the public QDialog one;
        // being virtual, it still runs the file dialog's version.
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(title, "Specify the Output Folder");
    EXPECT_EQ(shown, music);
    EXPECT_EQ(chooser.GetFolderPath(), music);
}

TEST_F(FolderChooser, AChosenSubfolderIsReturnedWithoutATrailingSeparator)
{
    // The start folder ends in a slash here, which must not leak into the returned path.
    CFolderDialog chooser("Specify the Output Folder", music + "/", nullptr, kOptionsFlags);
    const int result = RunChooser(chooser, [&](QFileDialog& d) {
        d.selectFile(music + "/Out");
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(chooser.GetFolderPath(), music + "/Out");
}

TEST_F(FolderChooser, CancelGivesTwoAndKeepsThePathEmpty)
{
    CFolderDialog chooser("Specify the Output Folder", music, nullptr, kOptionsFlags);
    EXPECT_EQ(RunChooser(chooser, [](QFileDialog& d) { d.reject(); }), 2);
    EXPECT_TRUE(chooser.GetFolderPath().isEmpty());
}

TEST_F(FolderChooser, AChoiceThatIsNoFolderOnDiskGivesMinusOne)
{
    CFolderDialog chooser("Specify the Output Folder", music, nullptr, kOptionsFlags);
    const int result = RunChooser(chooser, [&](QFileDialog& d) {
        d.selectFile(music + "/Out");
        QDir(music + "/Out").removeRecursively();
        static_cast<QDialog&>(d).done(QDialog::Accepted); // the folder went away under the open chooser
    });
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(chooser.GetFolderPath().isEmpty());
}

} // namespace
