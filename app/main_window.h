#pragma once
#include "app/main_window_state.h"
#include "app/status_panes.h"
#include "ui/report/image_list.h"
#include "ui/window_message.h"
#include "ui/window_placement_store.h"

#include <QByteArrayList>
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <map>
#include <string>
#include <vector>

class CReportCtrl;
class FileListPanel;
class QAction;
class QMenu;
class QToolBar;

// Command numbers, shared by the toolbar, the keys and the context menu.
enum MainCommand : int {
    ID_FILE_OPEN = 32780,
    ID_FILE_REMOVE = 32788,
    ID_SELECT_ALL = 32823,
    ID_FILE_RENAME = 32853,
    ID_FILE_PROPERTIES = 32855,
    ID_ADD_FILES = 32861,
    ID_ADD_FOLDER = 32862,
    ID_CONVERT_SELECTED = 32873,
    ID_CONVERT_ALL = 32874,
    ID_OPTIONS = 32875,
    ID_ABOUT = 32889,
    ID_MANUAL = 32890,
};

// The main window: the toolbar with the four main commands, the file list, and three
// status panes (totals, selection, settings summary). It keeps its placement, the list's
// column layout and its sort keys between runs, and saves the settings when it closes.
class CKIRODlg : public QMainWindow {
    Q_OBJECT
public:
    explicit CKIRODlg(QWidget* parent = nullptr);
    ~CKIRODlg() override;

    // Builds the window, reads the settings and the stored layout, and shows the window
    // where it was last (maximised on a first start).
    void OnInitDialog();

    // A later start asked for the window: bring it to the front and add its files.
    void Activate(const QByteArrayList& files);
    // Adds files and folders (searched for MP4 audio) as a start given them would: the
    // way of a later start's files, a drop and Add Folder.
    void AddPaths(const QStringList& paths);
    // The same for paths as the file system spells them (the program's own arguments), so
    // that a name which is not UTF-8 keeps its bytes.
    void AddNativePaths(const std::vector<std::string>& paths);

    CReportCtrl* FileList() const { return fileList; }
    FileListPanel* Panel() const { return panel; }
    QAction* Command(int id) const;
    StatusBarPane* StatusPane(int pane) const { return panes[pane]; }
    QMenu* ListMenu() const { return listMenu; }
    QMenu* EmptyAreaMenu() const { return emptyAreaMenu; }
    // The layout and sort keys as they would be saved now.
    FileListState CurrentListState() const;

signals:
    // The window accepted a close: the settings and the layout are saved.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateCommands();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateFileList();
    void ApplyListState(const FileListState& state);
    int ScaledDefaultWidth(int width) const;
    void RestorePlacement();
    bool CloseMainWindow();

    bool CommandsRefused() const;
    void ConvertFiles(bool selectedOnly);
    void ShowOptions();
    void ShowAbout();
    void AddFolder();
    void ShowListMenu(const QPoint& position);
    void OnListDoubleClick();
    void OnListSorted(int column, bool ascending);
    void UpdateTotalsStatus();
    void UpdateSelectionStatus();
    void UpdateSettingsStatus();
    void SetPane(int pane, const QString& text, const QString& tip);
    bool IsCellEditor(QObject* object) const;

    CReportCtrl* fileList = nullptr;
    FileListPanel* panel = nullptr;
    QToolBar* toolBar = nullptr;
    std::array<StatusBarPane*, 3> panes{};
    std::map<int, QAction*> commands;
    QMenu* listMenu = nullptr;
    QMenu* emptyAreaMenu = nullptr;
    ImageList headerImages;
    WindowPlacementStore placementStore;
    MessageMap messageMap;
    bool closing = false;
};
