#pragma once
#include <QString>

class QFileDialog;
class QWidget;

// Flags of the classic folder browser.
enum : unsigned {
    BIF_RETURNONLYFSDIRS = 0x1,
    BIF_STATUSTEXT = 0x4,
    BIF_EDITBOX = 0x10,
    BIF_VALIDATE = 0x20,
    BIF_NEWDIALOGSTYLE = 0x40,
};

// A modal folder chooser with the interface of the classic folder browser: DoModal gives
// 1 (a folder was chosen: GetFolderPath), 2 (cancelled) or -1 (the choice is no folder on
// disk). It opens on the initial folder when one is given, so that OK at once chooses it.
// The flags are taken for the interface's sake: the chooser always returns folders on
// disk only, has a name box and a resizable window, and refuses a typed name that is no
// folder while staying open; it has no status line.
class CFolderDialog {
public:
    CFolderDialog(const QString& title, const QString& initialFolder, QWidget* parent, unsigned flags);
    virtual ~CFolderDialog() = default;

    int DoModal();
    QString GetFolderPath() const { return selectedPath; }

protected:
    virtual void OnBrowseInitialized();

private:
    QString title;
    QString initialFolder;
    QWidget* owner;
    QString selectedPath;
    QFileDialog* browseWindow = nullptr; // only while DoModal runs
};
