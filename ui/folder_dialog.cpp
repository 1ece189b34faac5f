/*
 * Runs a folder chooser on the stack and turns its outcome into the classic result codes, keeping
 * the chosen path for the caller to fetch afterwards.
 */
#include "ui/folder_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

constexpr int kChosen = 1;
constexpr int kCancelled = 2;
constexpr int kNotAFolder = -1;

} // namespace

CFolderDialog::CFolderDialog(const QString& title, const QString& initialFolder, QWidget* parent, unsigned)
    : title(title), initialFolder(initialFolder), owner(parent)
{
}

int CFolderDialog::DoModal()
{
    QFileDialog dialog(owner ? owner : QApplication::activeWindow(), title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Set before the hook, which uses it, and cleared before the dialog goes out of scope.
    browseWindow = &dialog;
    OnBrowseInitialized();
    const int answer = dialog.exec();
    // value(0) yields an empty string when nothing is selected.
    const QString path = dialog.selectedFiles().value(0);
    browseWindow = nullptr;
    if (answer != QDialog::Accepted)
        return kCancelled;
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return kNotAFolder;
    // Reached only on success, so a cancelled run keeps the earlier path.
    selectedPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return kChosen;
}

void CFolderDialog::OnBrowseInitialized()
{
    if (!initialFolder.isEmpty())
        browseWindow->setDirectory(initialFolder);
}
