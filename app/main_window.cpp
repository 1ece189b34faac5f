/*
 * Ties together the toolbar, keys, context menus, file list and status panes of the program's
 * window. OnInitDialog builds them in a fixed order; a user command then runs through a QAction
 * made from one table, and many of them end in the file list panel, whose signals refresh the
 * status panes. Files from a later start, a drop or a chosen folder all come together in the
 * panel's AddFiles. Closing sets a flag that refuses conversions and drops, stops the load and
 * saves the settings, the placement and the list layout.
 */
#include "app/main_window.h"

#include "app/about_dialog.h"
#include "app/dropped_paths.h"
#include "app/file_list_panel.h"
#include "app/main_window_files.h"
#include "app/options_dialog.h"
#include "app/progress_window.h"
#include "app/toolbar_icons.h"
#include "batch/batch_builder.h"
#include "platform/folders.h"
#include "settings/encoder_settings.h"
#include "ui/folder_dialog.h"
#include "ui/keyboard_menu.h"
#include "ui/report/list_busy.h"
#include "ui/report/report_ctrl.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace {

constexpr const char* kPlacementKey = "{08498238-9FCE-4F3C-861C-BE77C5E25FD5}";
constexpr const char* kPlacementSection = "Position";
constexpr int kToolbarIcon = 48;
// A load still running at close gets this long to stop before it is left behind.
constexpr uint32_t kCloseLoadWaitMs = 2000;
// The default widths were chosen for a small font in which a Last Modified cell, the
// widest fixed text, takes kDefaultDateWidth pixels of its column's 120.
constexpr const char* kWidestDate = "0000/00/00 00:00:00";
constexpr double kDefaultDateWidth = 104.0;

struct CommandEntry {
    int id;
    const char* text;
    QKeyCombination key; // Qt::Key_unknown: no key
    // The text of the key is added to this when the action is made, so it is not written here.
    const char* tip;
};

const CommandEntry kCommands[] = {
    {ID_ADD_FILES, "Add Files", Qt::Key_F6, "Add audio files to the current file list"},
    {ID_ADD_FOLDER, "Add Folder", Qt::CTRL | Qt::SHIFT | Qt::Key_O,
     "Add the audio files of a folder and its subfolders to the file list"},
    {ID_CONVERT_ALL, "Convert All", Qt::Key_F3, "Convert the files in the list"},
    {ID_OPTIONS, "Options", Qt::CTRL | Qt::Key_O, "Open the option dialog"},
    {ID_ABOUT, "About", Qt::Key_unknown, "About Tonvera"},
    {ID_MANUAL, "Manual", Qt::Key_F1, "Open the manual"},
    {ID_CONVERT_SELECTED, "Convert Selected", Qt::SHIFT | Qt::Key_F3, ""},
    {ID_FILE_OPEN, "Open", Qt::Key_unknown, ""},
    {ID_FILE_PROPERTIES, "Properties", Qt::Key_unknown, ""},
    {ID_FILE_RENAME, "Rename", Qt::Key_F2, ""},
    {ID_FILE_REMOVE, "Remove", Qt::Key_Delete, ""},
    {ID_SELECT_ALL, "Select All", Qt::CTRL | Qt::Key_A, ""},
};

struct ColumnSpec {
    const char* caption;
    int format;
};

// A row's place is its column number, by which stored widths and sort keys are matched. Moving a
// row would give its stored width to another column; a row added at the end gets its default width
// when the stored data is older and shorter.
const ColumnSpec kColumns[kFileListColumns] = {
    {"Name", LVCFMT_LEFT},          {"Path", LVCFMT_LEFT},      {"Type", LVCFMT_RIGHT},
    {"Size(MB)", LVCFMT_RIGHT},     {"Last Modified", LVCFMT_RIGHT}, {"Duration", LVCFMT_RIGHT},
    {"Frequency", LVCFMT_RIGHT},    {"Channel", LVCFMT_RIGHT},       {"Status", LVCFMT_LEFT},
    {"Chapters", LVCFMT_RIGHT},
};

} // namespace

// Leaves the list, the panel and the panes null: OnInitDialog creates them and has to run before
// the window is used or closed.
CKIRODlg::CKIRODlg(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle("Tonvera");
    setWindowIcon(AppIcon());
    setAccessibleName("Tonvera");
    // Files and folders dropped anywhere on the window are added; the list and the bars
    // leave drops to the window.
    setAcceptDrops(true);
}

CKIRODlg::~CKIRODlg()
{
    // Taken off before the members are destroyed, so that no later event of the application is
    // filtered by a half-destroyed window.
    qApp->removeEventFilter(this);
    // The header images die with this object, before the base class hides the list.
    if (fileList)
        fileList->SetHeaderImageList(nullptr);
}

// The order matters: the settings are read before their pane shows them, the toolbar takes its
// actions from CreateCommands, CreateFileList looks up a toolbar button for the Tab order, and the
// panel needs the finished list control. The window is shown last, with its columns and texts in
// place.
void CKIRODlg::OnInitDialog()
{
    InitSettings();
    CreateCommands();
    CreateToolBar();
    CreateStatusBar();
    CreateFileList();
    panel = new FileListPanel(fileList, this, this);
    connect(panel, &FileListPanel::TotalsChanged, this, &CKIRODlg::UpdateTotalsStatus);
    connect(panel, &FileListPanel::SelectionChanged, this, &CKIRODlg::UpdateSelectionStatus);
    ApplyListState(LoadFileListState());
    UpdateTotalsStatus();
    SetPane(1, " No file selected", "No file selected");
    UpdateSettingsStatus();
    // Keys typed into the in-place editor belong to the editor, never to a command.
    qApp->installEventFilter(this);
    RestorePlacement();
}

void CKIRODlg::CreateCommands()
{
    for (const CommandEntry& command : kCommands) {
        auto* action = new QAction(tr(command.text), this);
        QString tip = tr(command.tip);
        if (command.key.key() != Qt::Key_unknown) {
            action->setShortcut(QKeySequence(command.key));
            // Read back from the action, the key is spelt as the platform does, so the Add Files
            // tip ends in "(F6)".
            tip += QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
        }
        action->setToolTip(tip);
        // Adding the action to the window makes its key work wherever the focus is in the window,
        // also for Select All, which is on no toolbar or menu.
        addAction(action);
        commands[command.id] = action;
    }
    Command(ID_ADD_FILES)->setIcon(AddFilesIcon());
    Command(ID_ADD_FOLDER)->setIcon(AddFolderIcon());
    Command(ID_CONVERT_ALL)->setIcon(ConvertIcon());
    Command(ID_OPTIONS)->setIcon(OptionsIcon());
    Command(ID_ABOUT)->setIcon(AboutIcon());

    connect(Command(ID_ADD_FILES), &QAction::triggered, this, [this] { panel->ChooseAndAddFiles(); });
    connect(Command(ID_ADD_FOLDER), &QAction::triggered, this, &CKIRODlg::AddFolder);
    connect(Command(ID_CONVERT_ALL), &QAction::triggered, this, [this] { ConvertFiles(false); });
    connect(Command(ID_CONVERT_SELECTED), &QAction::triggered, this, [this] { ConvertFiles(true); });
    connect(Command(ID_OPTIONS), &QAction::triggered, this, &CKIRODlg::ShowOptions);
    connect(Command(ID_ABOUT), &QAction::triggered, this, &CKIRODlg::ShowAbout);
    connect(Command(ID_MANUAL), &QAction::triggered, this, [this] { OpenManual(this); });
    connect(Command(ID_FILE_OPEN), &QAction::triggered, this, [this] { panel->OpenSelected(); });
    connect(Command(ID_FILE_PROPERTIES), &QAction::triggered, this, [this] { panel->ShowPropertiesOfSelected(); });
    connect(Command(ID_FILE_RENAME), &QAction::triggered, this, [this] { panel->RenameSelected(); });
    connect(Command(ID_FILE_REMOVE), &QAction::triggered, this, [this] { panel->RemoveSelected(); });
    connect(Command(ID_SELECT_ALL), &QAction::triggered, this, [this] { panel->SelectAll(); });

    CreateMenus();
}

void CKIRODlg::CreateMenus()
{
    listMenu = new QMenu(this);
    listMenu->setAccessibleName("File menu");
    for (int id : {int(ID_CONVERT_SELECTED), int(ID_FILE_OPEN), int(ID_FILE_PROPERTIES), 0, int(ID_FILE_RENAME), int(ID_FILE_REMOVE)}) {
        if (id == 0)
            listMenu->addSeparator();
        else
            listMenu->addAction(Command(id));
    }
    listMenu->setDefaultAction(Command(ID_CONVERT_SELECTED));
    // The menu measures an item with the action's font, so the bold default item fits.
    QFont bold = Command(ID_CONVERT_SELECTED)->font();
    bold.setBold(true);
    Command(ID_CONVERT_SELECTED)->setFont(bold);

    emptyAreaMenu = new QMenu(this);
    emptyAreaMenu->setAccessibleName("Add menu");
    emptyAreaMenu->addAction(Command(ID_ADD_FILES));
    emptyAreaMenu->addAction(Command(ID_ADD_FOLDER));
    // About has no key of its own; it and the manual are here as well as on the toolbar.
    emptyAreaMenu->addSeparator();
    emptyAreaMenu->addAction(Command(ID_MANUAL));
    emptyAreaMenu->addAction(Command(ID_ABOUT));
}

// Gives null for an id that is not in kCommands. The menus and the toolbar use the result
// unchecked, so an id put there needs an entry in that table.
QAction* CKIRODlg::Command(int id) const
{
    const auto found = commands.find(id);
    return found == commands.end() ? nullptr : found->second;
}

void CKIRODlg::CreateToolBar()
{
    toolBar = addToolBar("Commands");
    toolBar->setObjectName("toolBar");
    toolBar->setAccessibleName("Commands");
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->toggleViewAction()->setVisible(false);
    toolBar->setIconSize(QSize(kToolbarIcon, kToolbarIcon));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Tab reaches each button, as it reaches every other control of the window.
    QWidget* previous = nullptr;
    for (int id : {ID_ADD_FILES, ID_ADD_FOLDER, ID_CONVERT_ALL, ID_OPTIONS, ID_ABOUT}) {
        toolBar->addAction(Command(id));
        QWidget* button = toolBar->widgetForAction(Command(id));
        button->setAccessibleName(Command(id)->text());
        button->setFocusPolicy(Qt::TabFocus);
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }
    // Keeps QMainWindow from opening its own menu of toolbars on a right-click; the list gets a
    // policy of its own in CreateFileList.
    setContextMenuPolicy(Qt::NoContextMenu);
}

void CKIRODlg::CreateStatusBar()
{
    // The pane numbers used in this class are 0 for totals, 1 for selection and 2 for settings, in
    // the order of these names.
    const char* names[] = {"Totals", "Selection", "Settings"};
    auto* all = new StatusPanes(this);
    for (int pane = 0; pane < 3; ++pane) {
        panes[pane] = all->Pane(pane);
        panes[pane]->setAccessibleName(names[pane]);
    }
    all->setAccessibleName("Status panes");
    statusBar()->addWidget(all, 1);
    statusBar()->setAccessibleName("Status");
}

void CKIRODlg::CreateFileList()
{
    fileList = new CReportCtrl(this);
    fileList->Create(this, 1003, nullptr, LVS_REPORT);
    fileList->setObjectName("fileList");
    fileList->setAccessibleName("File list");
    setCentralWidget(fileList);
    // The toolbar comes first in the Tab order, then the list.
    if (QWidget* lastButton = toolBar->widgetForAction(Command(ID_ABOUT)))
        setTabOrder(lastButton, fileList);
    // The last column takes the rest of the list's width. A hidden column is one of no
    // width, so the header's least width, which a stretch enforces on every column, is none.
    fileList->header()->setMinimumSectionSize(0);
    fileList->header()->setStretchLastSection(true);
    fileList->SetNotifyWindow(this);
    fileList->SetExtendedStyle(LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    fileList->ApplyExplorerTheme();
    // The images get the indexes 0, 1 and 2 here, which OnListSorted uses for not sorted,
    // ascending and descending.
    for (int image = 0; image < 3; ++image)
        headerImages.Add(SortImage(image));
    fileList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fileList, &QWidget::customContextMenuRequested, this, &CKIRODlg::ShowListMenu);
    connect(fileList, &QAbstractItemView::doubleClicked, this, &CKIRODlg::OnListDoubleClick);
    // The handler runs from event(), which offers each event to this map first. Both parameters
    // must hold an int, or any_cast throws std::bad_any_cast.
    messageMap.On(WM_LIST_SORTED, [this](Message& msg) {
        OnListSorted(std::any_cast<int>(msg.wParam), std::any_cast<int>(msg.lParam) != 0);
    });
}

// Widens a default width in step with the font. With a date that measures 156 pixels the scale is
// 156 / 104 = 1.5, so 120 becomes 180 and 65 becomes 97, the fraction dropped. A smaller font
// leaves the widths as they are, because the scale is at least 1.
int CKIRODlg::ScaledDefaultWidth(int width) const
{
    const double scale = std::max(1.0, fontMetrics().horizontalAdvance(kWidestDate) / kDefaultDateWidth);
    return static_cast<int>(width * scale);
}

void CKIRODlg::ApplyListState(const FileListState& state)
{
    for (int column = 0; column < kFileListColumns; ++column) {
        // A stored width was taken from the column on screen and is used as it is; scaling it
        // would widen the column again at each start.
        const int width = state.columnsStored ? state.columns[column].width : ScaledDefaultWidth(state.columns[column].width);
        fileList->AddColumn(column, tr(kColumns[column].caption), kColumns[column].format, width, column);
    }
    for (int column = 0; column < kFileListColumns; ++column) {
        if (!state.columns[column].shown)
            fileList->SetColumnShown(column, false);
    }
    fileList->SetWholeNumberColumn(kChaptersColumn);
    fileList->SetHeaderImageList(&headerImages);
    fileList->EnableHeaderSort(true);
    fileList->GetSortKeys() = state.sortKeys;
    fileList->EnableCellEditing(true);
    fileList->AddEditableColumn(0);
    fileList->SetEmptyListHint(true);
}

FileListState CKIRODlg::CurrentListState() const
{
    FileListState state;
    for (int column = 0; column < kFileListColumns; ++column) {
        // A hidden column has no width on screen, so its savedWidth is taken; storing 0 would
        // bring the column back without any width.
        const bool shown = fileList->IsColumnShown(column);
        state.columns[column] = {shown, shown ? fileList->GetColumnWidth(column) : fileList->GetColumnInfo(column).savedWidth};
    }
    state.sortKeys = fileList->GetSortKeys();
    return state;
}

void CKIRODlg::RestorePlacement()
{
    if (placementStore.Restore(this, kPlacementKey, kPlacementSection)) {
        show();
        return;
    }
    // The size it returns to when un-maximised, and keeps where nothing maximises it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // On a free area of 1920 by 1080 at 0,0 the window gets 1440 by 810 and goes to 240,135:
        // the area's centre 959,539 less the window's own centre 719,404.
        const QRect area = screen->availableGeometry();
        resize(area.width() * 3 / 4, area.height() * 3 / 4);
        move(area.center() - rect().center());
    }
    showMaximized();
}

void CKIRODlg::Activate(const QByteArrayList& files)
{
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    std::vector<std::string> paths;
    for (const QByteArray& file : files)
        paths.push_back(file.toStdString());
    AddNativePaths(paths);
}

void CKIRODlg::AddPaths(const QStringList& paths)
{
    if (!paths.isEmpty())
        panel->AddFiles(ExpandFolders(paths));
}

void CKIRODlg::AddNativePaths(const std::vector<std::string>& paths)
{
    if (!paths.empty())
        panel->AddFiles(CollectInputFiles(paths));
}

void CKIRODlg::AddFolder()
{
    // As Add Files: a new choice replaces the load that runs.
    panel->StopLoading(FileListPanel::kReplaceWaitMs);
    CFolderDialog chooser(tr("Add Folder"), QString(), this, BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE);
    // When the chooser is cancelled nothing is added, yet the load before it has already been told
    // to stop.
    if (chooser.DoModal() == 1)
        AddPaths({chooser.GetFolderPath()});
}

void CKIRODlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (!closing)
        AcceptFileDrop(event);
}

void CKIRODlg::dragMoveEvent(QDragMoveEvent* event)
{
    if (!closing)
        AcceptFileDrop(event);
}

void CKIRODlg::dropEvent(QDropEvent* event)
{
    if (!closing && AcceptFileDrop(event))
        AddPaths(DroppedPaths(event->mimeData()));
}

// A further close during or after the first is ignored, so the settings are saved once and Closed
// is emitted once.
void CKIRODlg::closeEvent(QCloseEvent* event)
{
    if (!CloseMainWindow()) {
        event->ignore();
        return;
    }
    event->accept();
    emit Closed();
}

bool CKIRODlg::CloseMainWindow()
{
    if (closing)
        return false;
    // Set before the wait below, so that whatever runs meanwhile finds conversions and drops
    // refused. It is not cleared again.
    closing = true;
    // A loader that does not stop in time is left to end on its own; the panel keeps
    // what it touches alive until then.
    panel->StopLoading(kCloseLoadWaitMs);
    SaveSettings();
    placementStore.Save(this, kPlacementKey, kPlacementSection);
    SaveFileListState(CurrentListState());
    return true;
}

bool CKIRODlg::event(QEvent* event)
{
    return messageMap.Dispatch(event) || QMainWindow::event(event);
}

bool CKIRODlg::IsCellEditor(QObject* object) const
{
    // The list is null until CreateFileList has run. An editor that exists but is hidden does not
    // count, so its keys stay shortcuts.
    const QLineEdit* editor = fileList ? fileList->GetCellEditor() : nullptr;
    return editor && object == editor && editor->isVisible();
}

// Installed on the application, this sees the events of its other windows too. Typing Delete in
// the cell editor removes a character and not the selected files, as the shortcut is held back.
bool CKIRODlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && IsCellEditor(watched)) {
        // Accepting the override hands the key to the editor instead of a shortcut.
        event->accept();
        return true;
    }
    if (IsMenuKeyChord(event) && watched->isWidgetType())
        return OpenKeyboardContextMenu(static_cast<QWidget*>(watched));
    return QMainWindow::eventFilter(watched, event);
}

// True while closing, while the panel loads, or while g_listBusy is set; a conversion refused for
// this is dropped silently, not queued.
bool CKIRODlg::CommandsRefused() const
{
    return closing || panel->IsLoading() || g_listBusy.load(std::memory_order_acquire);
}

void CKIRODlg::ConvertFiles(bool selectedOnly)
{
    if (CommandsRefused())
        return;
    const std::vector<ListedFile> files = panel->Files(selectedOnly);
    if (files.empty()) {
        // Nothing selected: no window, but the output folder is made ready.
        if (selectedOnly)
            CreateFolderTree(OutputFolderOf(g_settings.DesDir));
        return;
    }
    // The list is read once and given to both calls, and the panel is prepared before the run can
    // report its first outcome to ShowOutcome.
    panel->BeginOutcomes(files);
    RunConversion(this, files, g_settings, [this](const FileOutcome& outcome) { panel->ShowOutcome(outcome); });
}

void CKIRODlg::ShowOptions()
{
    ShowOptionsDialog(this, g_settings, [this](const QString& summary) { SetPane(2, summary, summary); });
    UpdateSettingsStatus();
}

void CKIRODlg::ShowAbout()
{
    ShowAboutDialog(this);
}

void CKIRODlg::ShowListMenu(const QPoint& position)
{
    // The position is in the coordinates of the list's viewport, as indexAt expects, so it is
    // mapped to the screen from there and not from the window.
    QMenu* menu = fileList->indexAt(position).isValid() ? listMenu : emptyAreaMenu;
    menu->popup(fileList->viewport()->mapToGlobal(position));
}

void CKIRODlg::OnListDoubleClick()
{
    // With nothing selected ConvertFiles(true) would still create the output folder, so it is not
    // called then.
    if (fileList->CountRowsWith(ROWSTATE_SELECTED) != 0)
        ConvertFiles(true);
}

void CKIRODlg::OnListSorted(int column, bool ascending)
{
    // Every header goes back to image 0 first, so the mark of the column sorted before does not
    // stay next to the new one.
    for (int c = 0; c < fileList->GetColumnCount(); ++c)
        fileList->SetHeaderSortImage(c, 0, false);
    fileList->SetHeaderSortImage(column, ascending ? 1 : 2, false);
}

void CKIRODlg::UpdateTotalsStatus()
{
    const QString text = panel->TotalsText();
    SetPane(0, text, text);
}

void CKIRODlg::UpdateSelectionStatus()
{
    panes[1]->SetPaneText(panel->SelectionText());
}

void CKIRODlg::UpdateSettingsStatus()
{
    const QString summary = SettingsSummaryText(g_settings);
    SetPane(2, summary, summary);
}

void CKIRODlg::SetPane(int pane, const QString& text, const QString& tip)
{
    panes[pane]->SetPaneTip(tip);
    panes[pane]->SetPaneText(text);
}
