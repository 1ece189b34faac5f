#include "app/progress_window.h"

#include "app/lane_rows.h"
#include "app/progress_window_colors.h"
#include "app/qt_batch_view.h"
#include "batch/progress_controls.h"
#include "engine/messages.h"
#include "platform/message_box.h"
#include "ui/report/color_ref.h"
#include "ui/report/column_width.h"
#include "ui/report/report_ctrl.h"
#include "ui/report/row_states.h"
#include "ui/window_placement.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <map>
#include <thread>

namespace {

constexpr const char* kAllConvertedAlready =
    "The MP3 of every file is in the output folder already, so nothing was converted.";
constexpr int kTemplate = 170;
constexpr int kLogList = 1003;
constexpr int kClearButton = 1096;
constexpr int kTimeColumn = 2;
constexpr int kDescriptionColumn = 3;
constexpr const char* kPlacementEntry = "{104A7F6F-FFA3-4293-B808-9578D46FEC55}";
constexpr const char* kPlacementSection = "Position";
// How often a confirmed Cancel looks at the threads it waits for.
constexpr int kAbortPollMs = 20;
// How often the figures of several files at once are shown, and the lanes looked at.
constexpr int kFiguresPollMs = 200;
// The rows of the files in progress, anchored like the bars.
constexpr int kLaneRowsId = 1097;
constexpr int kGroupCurrent = 1071;
constexpr int kGroupOverall = 1072;

// The one file's figures, which the rows of several files take the place of.
constexpr int kFileFigureIds[] = {IDC_FILE_BAR, 1076, IDC_FILE_PERCENT, 1078, IDC_FILE_SPEED,
                                  1085, IDC_FILE_ELAPSED, 1090, IDC_FILE_LEFT};

// Line numbers go on across every batch and every Clear of the run (UI thread only).
int g_logLines = 0;

struct Column {
    const char* heading;
    int format;
    int width;
};

const Column kColumns[] = {
    {"", LVCFMT_LEFT, 0},
    {"#", LVCFMT_CENTER, 55},
    {"Time", LVCFMT_CENTER, 63},
    {"Description", LVCFMT_LEFT, 500},
};

struct Anchor {
    int x, y, flags;
    double xRatio;
};

// Registration order and rules: group boxes and bars widen, the figures keep their
// relative place, the buttons stay at the bottom, the paths widen, the log takes the rest.
const std::pair<int, Anchor> kAnchors[] = {
    {1071, {AnchorStretch, AnchorKeep, 0, -1.0}},   {1072, {AnchorStretch, AnchorKeep, 0, -1.0}},
    {1073, {AnchorStretch, AnchorKeep, 0, -1.0}},   {1074, {AnchorStretch, AnchorKeep, 0, -1.0}},
    {1096, {AnchorCentre, AnchorMove, 0, 1.0}},     {1075, {AnchorCentre, AnchorMove, 0, 1.0}},
    {2, {AnchorCentre, AnchorMove, 0, 1.0}},        {1076, {AnchorCentre, AnchorKeep, 0, 1.0}},
    {1077, {AnchorCentre, AnchorKeep, 0, 1.0}},     {1078, {AnchorCentre, AnchorKeep, 0, 1.0}},
    {1079, {AnchorCentre, AnchorKeep, 0, 1.0}},     {1085, {AnchorCentre, AnchorKeep, 0, 1.0}},
    {1084, {AnchorCentre, AnchorKeep, 0, 1.0}},     {1090, {AnchorCentre, AnchorKeep, 0, 1.0}},
    {1089, {AnchorCentre, AnchorKeep, 0, 1.0}},     {1080, {AnchorCentre, AnchorKeep, AnchorExcludeFromErase, 1.0}},
    {1081, {AnchorCentre, AnchorKeep, 0, 1.0}},     {1082, {AnchorCentre, AnchorKeep, 0, 1.0}},
    {1083, {AnchorCentre, AnchorKeep, 0, 1.0}},     {1087, {AnchorCentre, AnchorKeep, 0, 1.0}},
    {1086, {AnchorCentre, AnchorKeep, 0, 1.0}},     {1088, {AnchorCentre, AnchorKeep, 0, 1.0}},
    {1091, {AnchorCentre, AnchorKeep, 0, 1.0}},     {1092, {AnchorStretch, AnchorKeep, 0, 1.0}},
    {1093, {AnchorStretch, AnchorKeep, 0, 1.0}},    {kLogList, {AnchorStretch, AnchorStretch, 0, 1.0}},
};

// The widest text each figure shows while a batch runs; its box is made to hold it.
const std::pair<int, const char*> kWidestFigures[] = {
    {1080, "100.00%"},   {1081, "100.00%"},   {1082, " 9999.99x"}, {1083, " 9999.99x"},
    {1087, "00:00:00"},  {1086, "00:00:00"},  {1088, "00:00:00"},  {1091, "00:00:00"},
};

// The width a label needs to show the wider of its own text and its widest figure.
int NeededWidth(QLabel* label, const char* widest)
{
    const int own = label->sizeHint().width();
    if (!widest)
        return own;
    const QString text = label->text();
    label->setText(QString::fromLatin1(widest));
    const int figure = label->sizeHint().width();
    label->setText(text);
    return std::max(own, figure);
}

// What a screen reader says for each control.
const std::pair<int, const char*> kAccessibleNames[] = {
    {1071, "Current Progress"},
    {1073, "Current file progress"},
    {1076, "Done:"},
    {1080, "Current file done"},
    {1078, "Speed:"},
    {1082, "Current file speed"},
    {1085, "Elapsed:"},
    {1087, "Current file elapsed time"},
    {1090, "ETA:"},
    {1088, "Current file time left"},
    {1072, "Overall Progress"},
    {1074, "Overall progress"},
    {1077, "Done:"},
    {1081, "Overall done"},
    {1079, "Speed:"},
    {1083, "Overall speed"},
    {1084, "Elapsed:"},
    {1086, "Overall elapsed time"},
    {1089, "ETA:"},
    {1091, "Overall time left"},
    {1094, "Source:"},
    {1092, "Source"},
    {1095, "Destination:"},
    {1093, "Destination"},
    {kLogList, "Log"},
    {kClearButton, "Clear"},
    {IDC_PAUSE_BUTTON, "Pause"},
    {IDC_CANCEL_BUTTON, "Cancel"},
};

bool IsEnterOrEscape(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

CConvProgWindow::CConvProgWindow(QWidget* parent) : CResizeDlg(kTemplate, parent)
{
    placementKey = kPlacementEntry;
    connect(&m_logTimer, &QTimer::timeout, this, &CConvProgWindow::OnLogTimer);
    m_abortTimer.setInterval(kAbortPollMs);
    connect(&m_abortTimer, &QTimer::timeout, this, &CConvProgWindow::OnAbortTimer);
    m_figuresTimer.setInterval(kFiguresPollMs);
    connect(&m_figuresTimer, &QTimer::timeout, this, &CConvProgWindow::OnFiguresTimer);
}

CConvProgWindow::~CConvProgWindow() = default;

void CConvProgWindow::SetBatch(std::shared_ptr<ParallelBatch> batch, const std::string& outputFolder)
{
    m_batch = std::move(batch);
    m_outputFolder = outputFolder;
}

QWidget* CConvProgWindow::CreateControl(const DialogControl& control)
{
    if (control.id != kLogList)
        return nullptr;
    m_log = new CReportCtrl(this);
    return m_log;
}

bool CConvProgWindow::OnInitDialog()
{
    const bool result = CResizeDlg::OnInitDialog();
    SetUpList();
    NameControls();
    FitLabelsToText();
    if (m_batch && m_batch->Lanes() > 1)
        MakeLaneRows(m_batch->Lanes());
    AnchorControls();
    ConnectButtons();
    placementStore.Restore(this, placementKey, kPlacementSection);
    // A size kept from a window with fewer rows would leave the log no room.
    if (height() < m_neededHeight) {
        resize(width(), m_neededHeight);
        KeepWithinScreens(this);
    }
    // The batch starts once the window is shown and its event loop runs, so the first
    // figures and lines land in a window on screen; the worker never waits for it.
    QTimer::singleShot(0, this, [this] {
        if (m_batch && isVisible())
            StartBatch();
    });
    return result;
}

// The lanes never start the window's timer themselves: one lane alone passes on neither
// the timer nor the buttons, which belong to the batch as a whole.
void CConvProgWindow::StartBatch()
{
    m_logTimer.start(1000);
    m_figuresTimer.start();
    m_batch->Start();
}

// The rows go where the one file's bar and figures were; when they need more height
// than those had, the group and everything below it make room, and the window grows.
void CConvProgWindow::MakeLaneRows(size_t lanes)
{
    QWidget* bar = GetDlgItem(IDC_FILE_BAR);
    QWidget* group = GetDlgItem(kGroupCurrent);
    if (!bar || !group)
        return;
    int bottom = bar->geometry().bottom();
    for (const int id : kFileFigureIds) {
        if (QWidget* control = GetDlgItem(id)) {
            bottom = std::max(bottom, control->geometry().bottom());
            control->hide();
        }
    }
    m_lanes = new LaneRows(lanes, this);
    SetDlgCtrlID(m_lanes, kLaneRowsId);
    const int room = bottom - bar->y() + 1;
    const int needed = m_lanes->RowsHeight();
    m_lanes->setGeometry(bar->x(), bar->y(), bar->width(), std::max(room, needed));
    m_lanes->show();
    if (needed > room)
        GrowBelow(group->geometry().bottom(), needed - room);
    m_neededHeight = height();
}

void CConvProgWindow::GrowBelow(int top, int height)
{
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->y() > top)
            child->move(child->x(), child->y() + height);
    }
    QWidget* group = GetDlgItem(kGroupCurrent);
    group->resize(group->width(), group->height() + height);
    resize(width(), this->height() + height);
    // The layout of every later size change starts from this size.
    initialClientRect = WinRect::From(QRect(mapToGlobal(QPoint(0, 0)), size()));
    lastClientRect = initialClientRect;
}

void CConvProgWindow::SetUpList()
{
    m_log->SetExtendedStyle(LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_HEADERDRAGDROP);
    m_log->ApplyExplorerTheme();
    m_log->EnableHeaderSort(false);
    m_log->installEventFilter(this);
    // The classic widths suit a smaller font than the desktop's: they grow with the
    // list's font, and the time column always holds a whole time of day.
    const int timeWidth = m_log->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 16;
    int index = 0;
    for (const Column& c : kColumns) {
        int width = ScaleColumnWidth(c.width, m_log->font());
        if (index == kTimeColumn)
            width = std::max(width, timeWidth);
        m_log->AddColumn(index, c.heading, c.format, width, index);
        ++index;
    }
}

// The template's widths are dialog units of the font's average letter, and a caption with
// wider letters than that average ("Elapsed:") is cut by its last pixels or letter. Each
// label grows to its text's size hint (a figure to its widest text's), away from the side
// its text is aligned to, before the anchors take the layout in.
void CConvProgWindow::FitLabelsToText()
{
    QList<QLabel*> labels = findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels) {
        const int id = GetDlgCtrlID(label);
        const auto figure = std::find_if(std::begin(kWidestFigures), std::end(kWidestFigures),
                                         [id](const auto& f) { return f.first == id; });
        const char* widest = figure == std::end(kWidestFigures) ? nullptr : figure->second;
        const int missing = NeededWidth(label, widest) - label->width();
        if (missing <= 0)
            continue;
        QRect box = label->geometry();
        if (label->alignment() & Qt::AlignRight)
            box.setLeft(box.left() - missing);
        else
            box.setRight(box.right() + missing);
        label->setGeometry(box);
    }
    SeparateLabels(labels);
}

// A grown label may run into the next one on its row: that one moves right, a space
// apart (an empty path label gives up its left part instead).
void CConvProgWindow::SeparateLabels(QList<QLabel*> labels)
{
    std::sort(labels.begin(), labels.end(), [](const QLabel* a, const QLabel* b) { return a->x() < b->x(); });
    const int gap = fontMetrics().horizontalAdvance(QLatin1Char(' '));
    for (qsizetype i = 1; i < labels.size(); ++i) {
        QRect box = labels[i]->geometry();
        for (qsizetype before = 0; before < i; ++before) {
            const QRect left = labels[before]->geometry();
            if (!left.intersects(box))
                continue;
            if (labels[i]->text().isEmpty())
                box.setLeft(left.right() + 1);
            else
                box.moveLeft(left.right() + 1 + gap);
        }
        labels[i]->setGeometry(box);
    }
}

void CConvProgWindow::AnchorControls()
{
    for (const auto& [id, a] : kAnchors)
        AnchorControl(unsigned(id), a.x, a.x, a.y, a.y, a.flags, a.xRatio, -1.0, -1.0, -1.0);
    if (m_lanes)
        AnchorControl(kLaneRowsId, AnchorStretch, AnchorStretch, AnchorKeep, AnchorKeep, 0, -1.0, -1.0, -1.0, -1.0);
    // Excluded from the erase, the label would fill its own background, which shows as a
    // box on the group frame's shade; Qt paints double-buffered, so it need not.
    if (QWidget* percent = GetDlgItem(IDC_FILE_PERCENT))
        percent->setAutoFillBackground(false);
}

void CConvProgWindow::NameControls()
{
    for (const auto& [id, name] : kAccessibleNames) {
        if (QWidget* control = GetDlgItem(id))
            control->setAccessibleName(name);
    }
    // Figures and paths stay on one line; a long path is cut, and its tooltip shows it.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        label->setWordWrap(false);
    for (const int id : {IDC_SOURCE, IDC_DESTINATION}) {
        if (QWidget* path = GetDlgItem(id))
            path->installEventFilter(this);
    }
}

void CConvProgWindow::ConnectButtons()
{
    // No button may be pressed by Enter, so none is a default button.
    for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    if (QPushButton* pause = Button(IDC_PAUSE_BUTTON))
        connect(pause, &QPushButton::clicked, this, &CConvProgWindow::OnPauseButton);
    if (QPushButton* clear = Button(kClearButton))
        connect(clear, &QPushButton::clicked, this, &CConvProgWindow::OnClearButton);
}

QPushButton* CConvProgWindow::Button(int id) const
{
    return qobject_cast<QPushButton*>(GetDlgItem(id));
}

void CConvProgWindow::SetControlText(int id, const QString& text)
{
    auto* label = qobject_cast<QLabel*>(GetDlgItem(id));
    if (!label)
        return;
    if (id != IDC_SOURCE && id != IDC_DESTINATION) {
        label->setText(text);
        return;
    }
    label->setToolTip(text);
    label->setAccessibleDescription(text);
    ShowPath(label);
}

// A path too long for its label is cut in the middle: the end names the file, and for
// one chapter of a book the chapter. The whole text is the label's tooltip.
void CConvProgWindow::ShowPath(QLabel* label)
{
    const QString whole = label->toolTip();
    label->setText(label->fontMetrics().elidedText(whole, Qt::ElideMiddle, std::max(0, label->contentsRect().width())));
}

// QProgressBar::setValue repaints the bar (and the group box under it) at once; with
// its updates held around the call, the bar is painted with the figures of the same
// report in the window's next paint instead.
void CConvProgWindow::SetProgressBar(int id, int position)
{
    auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(id));
    const int value = std::clamp(position, 0, 100);
    if (!bar || bar->value() == value)
        return;
    bar->setUpdatesEnabled(false);
    bar->setValue(value);
    bar->setUpdatesEnabled(true);
}

void CConvProgWindow::AddLogLine(const QString& text, int level)
{
    AddLogLine(text, level, QTime::currentTime());
}

void CConvProgWindow::AddLogLine(const QString& text, int level, const QTime& time)
{
    ++g_logLines;
    m_pendingLines.push_back({LogLineNumber(g_logLines), LogTimeOfDay(time), text, level});
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &CConvProgWindow::FlushLog, Qt::QueuedConnection);
    }
}

// A flood of lines is appended as one change to the list (one layout, one repaint of
// what changed), and the description column is measured against the new lines only.
void CConvProgWindow::FlushLog()
{
    m_flushQueued = false;
    if (m_pendingLines.empty() || !m_log)
        return;
    const QFontMetrics metrics = m_log->fontMetrics();
    const LogColors colors = LogColorsFor(m_log->palette());
    const int padding = 2 * (m_log->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_log) + 1) + 6;
    const size_t levelsBefore = m_levels.size();
    const int first = m_log->GetItemCount();
    std::vector<ReportRowData> rows;
    rows.reserve(m_pendingLines.size());
    for (const PendingLine& line : m_pendingLines) {
        m_levels.push_back(line.level);
        ReportRowData row;
        row.texts = {QString(), line.number, line.time, line.text};
        row.textColors.assign(std::size(kColumns), RefFromColor(colors.TextFor(line.level)));
        row.backColors.assign(std::size(kColumns), RefFromColor(colors.BackFor(first + int(rows.size()))));
        row.userData = &m_levels.back();
        rows.push_back(std::move(row));
        m_pendingWidth = std::max(m_pendingWidth, metrics.horizontalAdvance(line.text) + padding);
    }
    m_pendingLines.clear();
    if (m_log->AppendRows(std::move(rows)) < 0)
        m_levels.resize(levelsBefore);
    m_log->scrollToBottom();
    // While the batch's timer runs it fits the column once a second; otherwise now.
    if (!m_logTimer.isActive())
        FitDescriptionColumn();
}

void CConvProgWindow::ColourRow(int row, const LogColors& colors)
{
    const int level = *static_cast<const int*>(m_log->GetRowUserData(row));
    m_log->SetCellTextColor(row, -1, RefFromColor(colors.TextFor(level)), false);
    m_log->SetCellBackColor(row, -1, RefFromColor(colors.BackFor(row)), false);
}

void CConvProgWindow::ColourAllRows()
{
    if (!m_log)
        return;
    const LogColors colors = LogColorsFor(m_log->palette());
    for (int row = 0; row < m_log->GetItemCount(); ++row)
        ColourRow(row, colors);
    m_log->viewport()->update();
}

void CConvProgWindow::FitDescriptionColumn()
{
    if (m_pendingWidth > m_log->GetColumnWidth(kDescriptionColumn))
        m_log->SetColumnWidth(kDescriptionColumn, m_pendingWidth);
    m_pendingWidth = 0;
}

void CConvProgWindow::SetCaption(const QString& text)
{
    // A caption the worker sent before it saw the cancel must not hide the abort.
    if (!Aborting())
        setWindowTitle(text);
}

void CConvProgWindow::SetButtonText(int id, const QString& text)
{
    if (QPushButton* button = Button(id)) {
        button->setText(text);
        button->setAccessibleName(text);
    }
}

void CConvProgWindow::EnableButton(int id, bool enabled)
{
    if (QPushButton* button = Button(id))
        button->setEnabled(enabled);
}

void CConvProgWindow::StartTimer(int id, uint32_t periodMs)
{
    if (id == kLogTimer)
        m_logTimer.start(int(periodMs));
}

void CConvProgWindow::EndDialog(int result)
{
    m_logTimer.stop();
    m_figuresTimer.stop();
    done(result);
}

void CConvProgWindow::HandleMessage(Message& msg)
{
    if (m_batch)
        m_batch->HandleMessage(msg);
}

void CConvProgWindow::FileEnded(const FileOutcome& outcome)
{
    if (m_fileEnded)
        m_fileEnded(outcome);
}

void CConvProgWindow::ShowLane(size_t lane, const LaneFigures& figures)
{
    if (m_lanes)
        m_lanes->Show(lane, figures);
}

void CConvProgWindow::OnLogTimer()
{
    FitDescriptionColumn();
    if (!m_batch || !m_batch->Running())
        m_logTimer.stop();
}

// Once every lane has ended, the batch concludes behind what the lanes queued before
// they ended: posted events are handled in order, and their wake-up came first.
void CConvProgWindow::OnFiguresTimer()
{
    if (!m_batch || m_batch->Concluded()) {
        m_figuresTimer.stop();
        return;
    }
    m_batch->ShowFigures();
    if (m_concludeQueued || Aborting() || !m_batch->LanesEnded())
        return;
    m_concludeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!Aborting())
                m_batch->Conclude();
        },
        Qt::QueuedConnection);
}

void CConvProgWindow::OnPauseButton()
{
    if (!m_batch || !m_batch->TogglePause())
        OpenOutputFolder();
}

void CConvProgWindow::OnClearButton()
{
    m_pendingLines.clear();
    m_log->RemoveRows(ROWSTATE_ANY);
    m_levels.clear();
}

// Only a folder is opened, and only as a file: URL through the desktop's opener.
void CConvProgWindow::OpenOutputFolder()
{
    const QString folder = QString::fromStdString(m_outputFolder);
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) {
        AddLogLine(QString("Cannot open the output folder %1: it is not a folder.").arg(folder), LogWarning);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(info.absoluteFilePath()))))
        AddLogLine(QString("Cannot open the output folder %1.").arg(folder), LogWarning);
}

// Cancel asks; on Yes the waits for the threads run on a timer, so the window keeps
// painting "Aborting, Please Wait..." and handling the stages' last messages.
void CConvProgWindow::OnCancel()
{
    if (Aborting())
        return;
    if (!m_batch) {
        EndDialog(0);
        return;
    }
    if (m_batch->AskCancel() != CConvProg::CancelAnswer::Aborting)
        return;
    m_aborting = true;
    m_logTimer.stop();
    m_figuresTimer.stop();
    m_abortTimer.start();
}

void CConvProgWindow::OnAbortTimer()
{
    if (!m_batch->StopThreadsStep())
        return;
    m_abortTimer.stop();
    // Every file hears how it ended before the window goes, those never started too.
    m_batch->Conclude();
    done(0);
}

// Neither Escape nor Enter closes the window or presses a button.
void CConvProgWindow::keyPressEvent(QKeyEvent* event)
{
    if (IsEnterOrEscape(event)) {
        event->accept();
        return;
    }
    CResizeDlg::keyPressEvent(event);
}

// The list's own palette decides its colours, and it changes after the window's.
bool CConvProgWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_log && event->type() == QEvent::PaletteChange)
        ColourAllRows();
    if (event->type() == QEvent::Resize && (watched == GetDlgItem(IDC_SOURCE) || watched == GetDlgItem(IDC_DESTINATION)))
        ShowPath(static_cast<QLabel*>(watched));
    return CResizeDlg::eventFilter(watched, event);
}

namespace {

// The outcome of a file reaches each other path it was listed by too, so every row that
// lists it shows what became of it (rows listing it by the same path get it anyway).
std::function<void(const FileOutcome&)> WithRepeatedSources(const std::function<void(const FileOutcome&)>& fileEnded,
                                                            const std::vector<RepeatedSource>& repeated)
{
    std::multimap<std::string, std::string> otherPaths;
    for (const RepeatedSource& file : repeated) {
        if (file.source != file.sameAs)
            otherPaths.emplace(file.sameAs, file.source);
    }
    if (!fileEnded || otherPaths.empty())
        return fileEnded;
    return [fileEnded, otherPaths](const FileOutcome& outcome) {
        fileEnded(outcome);
        const auto [begin, end] = otherPaths.equal_range(outcome.source);
        for (auto it = begin; it != end; ++it) {
            FileOutcome same = outcome;
            same.source = it->second;
            fileEnded(same);
        }
    };
}

} // namespace

int RunConversion(QWidget* parent, const std::vector<ListedFile>& files, const EncoderSettings& settings,
                  const std::function<void(const FileOutcome&)>& fileEnded)
{
    std::vector<FileOutcome> unreadable;
    for (const ListedFile& file : files) {
        if (file.entry.unreadable)
            unreadable.push_back({file.folder + file.name, FileStatus::Skipped, UnreadableReason(file)});
    }
    std::vector<ExistingMp3> existing;
    std::vector<RepeatedSource> repeated;
    std::vector<CConversionTask> tasks = BuildTasks(files, settings, &existing, &repeated);
    if (tasks.empty()) {
        for (const FileOutcome& outcome : unreadable) {
            if (fileEnded)
                fileEnded(outcome);
        }
        if (!existing.empty())
            ShowMessageBox(kAllConvertedAlready, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    CConvProgWindow window(parent);
    auto view = std::make_shared<QtBatchView>(&window);
    auto batch = std::make_shared<ParallelBatch>(std::move(tasks), FilesAtOnce(settings, std::thread::hardware_concurrency()),
                                                 view, view);
    batch->GoOnAfterFailure(settings.WhenFileFails == kGoOnWithNext);
    for (FileOutcome& outcome : unreadable)
        batch->AddSkipped(std::move(outcome));
    // Posted now, so the log opens with them once the window runs.
    for (const ExistingMp3& mp3 : existing)
        batch->Lane(0).PostLog("Skipped " + mp3.caption + ": its MP3 " + mp3.destination + " exists already.", LogInfo);
    for (const RepeatedSource& file : repeated)
        batch->Lane(0).PostLog(RepeatedSourceText(file), LogInfo);
    window.SetBatch(batch, settings.DesDir);
    window.SetFileEndedHandler(WithRepeatedSources(fileEnded, repeated));
    return window.DoModal();
}
