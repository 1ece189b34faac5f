#include "cut_labels.h"
#include "progress_test_support.h"
#include "application_font.h"

#include "app/lane_rows.h"
#include "app/progress_window.h"
#include "app/qt_batch_view.h"
#include "batch/progress_controls.h"
#include "engine/messages.h"
#include "platform/ticks.h"
#include "temp_dir.h"
#include "ui/report/report_ctrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace {

// A progress window with a real batch over fixtures, shown without a modal loop.
struct BatchWindow {
    TempDir dir;
    EncoderSettings settings;
    std::unique_ptr<CConvProgWindow> window = std::make_unique<CConvProgWindow>();
    std::shared_ptr<ParallelBatch> batch;
    std::vector<FileOutcome> outcomes;

    BatchWindow() { settings.DesDir = dir / "out/"; }

    bool Start(const std::vector<ListedFile>& files, size_t lanes = 1, bool goOn = false)
    {
        std::vector<CConversionTask> tasks = BuildTasks(files, settings);
        return tasks.size() == files.size() && StartTasks(std::move(tasks), lanes, goOn);
    }

    bool StartTasks(std::vector<CConversionTask> tasks, size_t lanes = 1, bool goOn = false)
    {
        auto view = std::make_shared<QtBatchView>(window.get());
        batch = std::make_shared<ParallelBatch>(std::move(tasks), lanes, view, view);
        batch->GoOnAfterFailure(goOn);
        window->SetBatch(batch, settings.DesDir);
        window->SetFileEndedHandler([this](const FileOutcome& outcome) { outcomes.push_back(outcome); });
        window->show();
        return window->isVisible();
    }

    CConvProg& Lane() { return batch->Lane(0); }

    std::vector<QString> Log()
    {
        window->FlushLog();
        std::vector<QString> lines;
        for (int row = 0; row < LogRows(*window); ++row)
            lines.push_back(CellText(*window, row, 3));
        return lines;
    }

    bool Logged(const QString& line)
    {
        const auto lines = Log();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    bool LoggedStartingWith(const QString& start)
    {
        const auto lines = Log();
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(start); });
    }
};

QString Caption(const CConvProgWindow& window)
{
    return window.windowTitle();
}

// A task that fails stops the batch: the log names what is left, the buttons are those of
// a finished batch, "Open Dir" opens the folder as a file: URL, and "Finish" closes.
TEST(ProgressWindow, AStoppedBatchOffersOpenDirAndFinish)
{
    ScriptedBoxes boxes(IDYES);
    OpenedUrls opened;
    BatchWindow w;
    std::vector<ListedFile> files = {ListedFixture(w.dir.path(), "a.mp4", 1.0),
                                     ListedFixture(w.dir.path(), "b.mp4", 1.0)};
    std::filesystem::remove(w.dir / "b.mp4");
    ASSERT_TRUE(w.Start(files));
    ASSERT_TRUE(PumpUntil([&] { return w.batch->Stopped(); }));
    QCoreApplication::processEvents();

    EXPECT_TRUE(w.LoggedStartingWith("Failed: " + QString::fromStdString(w.dir / "b.mp4") + " (File Error: "));
    EXPECT_EQ(Caption(*w.window), "Stopped Converting");
    EXPECT_EQ(ButtonOf(*w.window, IDC_PAUSE_BUTTON)->text(), "Open Dir");
    EXPECT_EQ(ButtonOf(*w.window, IDC_PAUSE_BUTTON)->accessibleName(), "Open Dir");
    EXPECT_TRUE(ButtonOf(*w.window, IDC_PAUSE_BUTTON)->isEnabled());
    EXPECT_EQ(ButtonOf(*w.window, IDC_CANCEL_BUTTON)->text(), "Finish");

    ButtonOf(*w.window, IDC_PAUSE_BUTTON)->click();
    ASSERT_EQ(opened.urls.size(), 1u);
    EXPECT_EQ(opened.urls[0].toString(), QUrl::fromLocalFile(QString::fromStdString(w.dir / "out")).toString());
    EXPECT_TRUE(w.window->isVisible()) << "Open Dir leaves the window open";

    ButtonOf(*w.window, IDC_CANCEL_BUTTON)->click();
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_EQ(w.window->result(), 0);
    EXPECT_TRUE(boxes.Asked().empty()) << "a stopped batch closes without a question";
    EXPECT_TRUE(QSettings("Quelmont Corporation", "Tonvera")
                    .contains("Position/{104A7F6F-FFA3-4293-B808-9578D46FEC55}"))
        << "the placement is saved under the window's own entry";
}

// A finished batch: the final figures, the caption, and a folder that has meanwhile become
// something else is not handed to the opener.
TEST(ProgressWindow, AFinishedBatchOpensOnlyAFolder)
{
    OpenedUrls opened;
    BatchWindow w;
    ASSERT_TRUE(w.Start({ListedFixture(w.dir.path(), "a.mp4", 1.0)}));
    ASSERT_TRUE(PumpUntil([&] { return w.batch->Finished(); }));
    EXPECT_EQ(Caption(*w.window), "Finished Converting");
    EXPECT_EQ(qobject_cast<QProgressBar*>(w.window->GetDlgItem(IDC_OVERALL_BAR))->value(), 100);
    EXPECT_TRUE(w.Logged("Finished converting, all done"));

    std::filesystem::remove_all(w.dir / "out");
    std::ofstream(w.dir / "out") << "a file where the folder was";
    ButtonOf(*w.window, IDC_PAUSE_BUTTON)->click();
    EXPECT_TRUE(opened.urls.empty());
    EXPECT_TRUE(w.Logged("Cannot open the output folder " + QString::fromStdString(w.settings.DesDir) +
                         ": it is not a folder."));
}

// Cancel answered Yes returns at once: the waits for the threads run on a timer, so the
// window handles events and shows "Aborting, Please Wait..." until it closes.
TEST(ProgressWindow, CancelWaitsWithoutBlockingTheWindow)
{
    ScriptedBoxes boxes(IDYES);
    BatchWindow w;
    ASSERT_TRUE(w.Start({ListedFixture(w.dir.path(), "long.mp4", 30.0), ListedFixture(w.dir.path(), "b.mp4", 1.0)}));
    ASSERT_TRUE(PumpUntil([&] { return w.Lane().m_fileDone.load() > 0; }));

    bool eventsRan = false;
    QTimer::singleShot(0, [&] { eventsRan = true; });
    ButtonOf(*w.window, IDC_CANCEL_BUTTON)->click();

    EXPECT_EQ(boxes.Asked(), std::vector<std::string>{"Do You Want to Cancel?"});
    EXPECT_TRUE(w.window->isVisible()) << "the click returned before the waits";
    EXPECT_TRUE(w.window->Aborting());
    EXPECT_EQ(Caption(*w.window), "Aborting, Please Wait...");
    EXPECT_FALSE(ButtonOf(*w.window, IDC_PAUSE_BUTTON)->isEnabled());
    EXPECT_FALSE(ButtonOf(*w.window, IDC_CANCEL_BUTTON)->isEnabled());
    ASSERT_TRUE(PumpUntil([&] { return !w.window->isVisible(); }, 20000));
    EXPECT_TRUE(eventsRan) << "the window thread handled events while it waited";
    EXPECT_EQ(Caption(*w.window), "Aborting, Please Wait...") << "no later caption hides the abort";
    EXPECT_EQ(w.window->result(), 0);
    EXPECT_TRUE(PumpUntil([&] { return w.batch->ThreadsEnded(); }, 20000));
    EXPECT_FALSE(w.Logged("Finished converting, all done"));
    // Each file heard how it ended before the window went, the one never started too.
    std::map<std::string, std::string> ended;
    for (const FileOutcome& outcome : w.outcomes)
        ended[outcome.source] = std::string(FileStatusText(outcome.status)) + " (" + outcome.reason + ")";
    EXPECT_EQ(ended, (std::map<std::string, std::string>{{w.dir / "long.mp4", "Skipped (cancelled)"},
                                                         {w.dir / "b.mp4", "Skipped (cancelled)"}}));
}

void PressEnterAndEscape(QWidget* target)
{
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(target, key);
    QCoreApplication::processEvents();
}

// Neither Escape nor Enter closes the window or presses a button, wherever the focus
// is, while the batch runs and after it.
TEST(ProgressWindow, EscapeAndEnterNeitherCloseNorPress)
{
    ScriptedBoxes boxes(IDYES);
    OpenedUrls opened;
    BatchWindow w;
    ASSERT_TRUE(w.Start({ListedFixture(w.dir.path(), "a.mp4", 4.0)}));
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (int id : {1096, int(IDC_PAUSE_BUTTON), int(IDC_CANCEL_BUTTON)})
        clicks.push_back(std::make_unique<QSignalSpy>(ButtonOf(*w.window, id), &QPushButton::clicked));
    auto pressEverywhere = [&] {
        PressEnterAndEscape(w.window.get());
        PressEnterAndEscape(w.window->LogList());
        for (int id : {1096, int(IDC_PAUSE_BUTTON), int(IDC_CANCEL_BUTTON)}) {
            ButtonOf(*w.window, id)->setFocus();
            PressEnterAndEscape(ButtonOf(*w.window, id));
        }
    };
    ASSERT_TRUE(PumpUntil([&] { return w.Lane().m_fileDone.load() > 0; }));
    pressEverywhere();
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_FALSE(w.Lane().m_paused.load());
    ASSERT_TRUE(PumpUntil([&] { return w.batch->Finished(); }));
    pressEverywhere();
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_TRUE(boxes.Asked().empty());
    EXPECT_TRUE(opened.urls.empty());
    for (const auto& spy : clicks)
        EXPECT_EQ(spy->count(), 0);
}

// Two files at once: the "Current Progress" group shows a row for each file in progress
// instead of the one file's figures, both rows fill while the files convert, the log
// keeps each file's lines together, and the rows are empty once the batch is done.
TEST(ProgressWindow, TwoFilesAtOnceShowARowEach)
{
    BatchWindow w;
    std::vector<ListedFile> files;
    // Long enough that both rows stay filled for a while on a busy machine.
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
        files.push_back(ListedFixture(w.dir.path(), name, 60.0));
    ASSERT_TRUE(w.Start(files, 2));
    LaneRows* lanes = w.window->Lanes();
    ASSERT_NE(lanes, nullptr);
    EXPECT_FALSE(w.window->GetDlgItem(IDC_FILE_BAR)->isVisible());
    EXPECT_FALSE(w.window->GetDlgItem(IDC_FILE_PERCENT)->isVisible());
    EXPECT_EQ(lanes->Bar(1)->accessibleName(), "File 2 progress");

    std::set<QString> shown;
    ASSERT_TRUE(PumpUntil([&] {
        for (size_t lane = 0; lane < 2; ++lane) {
            if (!lanes->NameLabel(lane)->text().isEmpty() && lanes->Bar(lane)->value() > 0)
                shown.insert(lanes->NameLabel(lane)->text() + QString::number(lane));
        }
        return shown.size() >= 2 && !lanes->NameLabel(0)->text().isEmpty() && !lanes->NameLabel(1)->text().isEmpty() &&
               lanes->NameLabel(0)->text() != lanes->NameLabel(1)->text();
    })) << "two files in progress, one in each row";
    EXPECT_TRUE(lanes->PercentLabel(0)->text().endsWith('%'));
    EXPECT_TRUE(lanes->SpeedLabel(1)->text().endsWith('x'));

    ASSERT_TRUE(PumpUntil([&] { return w.batch->Concluded(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.batch->Finished());
    EXPECT_EQ(Caption(*w.window), "Finished Converting");
    EXPECT_TRUE(lanes->NameLabel(0)->text().isEmpty());
    EXPECT_EQ(lanes->Bar(1)->value(), 0);
    EXPECT_EQ(qobject_cast<QProgressBar*>(w.window->GetDlgItem(IDC_OVERALL_BAR))->value(), 100);
    // Each file's lines come as one block: its source, then its status, before the next.
    QString open;
    int blocks = 0;
    for (const QString& line : w.Log()) {
        if (line.startsWith("Source:  ")) {
            EXPECT_TRUE(open.isEmpty()) << "a second source inside the block of " << open.toStdString();
            open = line;
            ++blocks;
        } else if (line.startsWith("Converting status: ")) {
            open.clear();
        }
    }
    EXPECT_EQ(blocks, 3);
    EXPECT_EQ(w.outcomes.size(), 3u);
}

// Many files at once: the group grows to hold every row, and whatever lies below it
// moves down by as much, so nothing overlaps and the log keeps its height.
TEST(ProgressWindow, ManyFilesAtOnceGrowTheGroupWithoutOverlap)
{
    QSettings("Quelmont Corporation", "Tonvera").remove("Position");
    CConvProgWindow single;
    ASSERT_TRUE(single.Create());
    const int logHeight = single.GetDlgItem(1003)->height();

    CConvProgWindow window;
    auto view = std::make_shared<QtBatchView>(&window);
    window.SetBatch(std::make_shared<ParallelBatch>(std::vector<CConversionTask>(12), 12, view, view), "/nowhere/");
    ASSERT_TRUE(window.Create());
    LaneRows* lanes = window.Lanes();
    ASSERT_NE(lanes, nullptr);
    auto box = [&](int id) { return window.GetDlgItem(id)->geometry(); };
    EXPECT_GE(lanes->height(), lanes->RowsHeight());
    EXPECT_LE(lanes->geometry().bottom(), box(1071).bottom());
    EXPECT_LT(box(1071).bottom(), box(1072).top());
    EXPECT_LT(box(1072).bottom(), box(1094).top());
    EXPECT_LT(box(1093).bottom(), box(1003).top());
    EXPECT_LT(box(1003).bottom(), box(2).top());
    EXPECT_LE(box(2).bottom(), window.height());
    EXPECT_EQ(box(1003).height(), logHeight);
    for (size_t lane = 0; lane + 1 < 12; ++lane)
        EXPECT_LE(lanes->Bar(lane)->geometry().bottom(), lanes->Bar(lane + 1)->geometry().top()) << lane;
}

// A batch that goes on after a failure converts the rest; the window's handler hears of
// every file's outcome, and the end names the failed file.
TEST(ProgressWindow, GoingOnAfterAFailureReportsEveryOutcome)
{
    BatchWindow w;
    std::vector<ListedFile> files = {ListedFixture(w.dir.path(), "a.mp4", 1.0),
                                     ListedFixture(w.dir.path(), "gone.mp4", 1.0),
                                     ListedFixture(w.dir.path(), "c.mp4", 1.0)};
    std::filesystem::remove(w.dir / "gone.mp4");
    ASSERT_TRUE(w.Start(files, 1, true));
    ASSERT_TRUE(PumpUntil([&] { return w.batch->Concluded(); }));
    EXPECT_EQ(Caption(*w.window), "Finished Converting");
    EXPECT_TRUE(w.LoggedStartingWith("Failed: " + QString::fromStdString(w.dir / "gone.mp4") + " (File Error: "));
    EXPECT_TRUE(w.Logged("Finished converting, 2 of 3 files converted"));
    ASSERT_EQ(w.outcomes.size(), 3u);
    std::map<std::string, FileStatus> statuses;
    for (const FileOutcome& outcome : w.outcomes)
        statuses[outcome.source] = outcome.status;
    EXPECT_EQ(statuses[w.dir / "a.mp4"], FileStatus::Converted);
    EXPECT_EQ(statuses[w.dir / "gone.mp4"], FileStatus::Failed);
    EXPECT_EQ(statuses[w.dir / "c.mp4"], FileStatus::Converted);
}

// Resizing widens the bars and the paths, keeps the buttons at the bottom and gives the
// log all the extra height; the figures keep their relative place.
TEST(ProgressWindow, ControlsFollowTheWindowSize)
{
    CConvProgWindow window;
    ASSERT_TRUE(window.Create());
    window.show();
    auto geometry = [&](int id) { return window.GetDlgItem(id)->geometry(); };
    const QRect bar = geometry(1073), log = geometry(1003), cancel = geometry(2), path = geometry(1092),
                figure = geometry(1088), caption = geometry(1094);
    window.resize(window.width() + 200, window.height() + 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(geometry(1073).width(), bar.width() + 200);
    EXPECT_EQ(geometry(1092).width(), path.width() + 200);
    EXPECT_EQ(geometry(1003).height(), log.height() + 100);
    EXPECT_EQ(geometry(1003).width(), log.width() + 200);
    EXPECT_EQ(geometry(2).top(), cancel.top() + 100);
    EXPECT_EQ(geometry(2).size(), cancel.size());
    EXPECT_GT(geometry(1088).left(), figure.left());
    EXPECT_EQ(geometry(1088).top(), figure.top());
    EXPECT_EQ(geometry(1094), caption) << "the captions are not registered";
}

int TextWidth(const QLabel& label)
{
    return label.fontMetrics().horizontalAdvance(label.text());
}

// Whatever the desktop font, every label shows its whole text, the widest figure fits its
// box, and a caption's box ends before its figure's begins.
TEST(ProgressWindow, EveryLabelHoldsItsWholeText)
{
    struct Figure {
        int caption, figure;
        const char* widest;
    };
    const Figure figures[] = {
        {1076, 1080, "100.00%"},  {1077, 1081, "100.00%"},  {1078, 1082, " 999.99x"}, {1079, 1083, " 999.99x"},
        {1085, 1087, "99:59:59"}, {1084, 1086, "99:59:59"}, {1090, 1088, "99:59:59"}, {1089, 1091, "99:59:59"},
    };
    for (const QFont& font : DialogTestFonts()) {
        SCOPED_TRACE(font.toString().toStdString());
        ApplicationFont desktop(font);
        CConvProgWindow window;
        ASSERT_TRUE(window.Create());
        EXPECT_FALSE(window.findChildren<QLabel*>(Qt::FindDirectChildrenOnly).isEmpty());
        const QStringList cut = CutLabels(window);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
        for (const Figure& f : figures) {
            auto* caption = qobject_cast<QLabel*>(window.GetDlgItem(f.caption));
            auto* figure = qobject_cast<QLabel*>(window.GetDlgItem(f.figure));
            ASSERT_TRUE(caption && figure);
            figure->setText(f.widest);
            EXPECT_GE(figure->contentsRect().width(), TextWidth(*figure)) << f.widest;
            EXPECT_LT(caption->geometry().right(), figure->x()) << caption->text().toStdString();
        }
    }
}

// What the window shows on the screen (its backing store) where the control lies.
QImage OnScreen(const QWidget& control)
{
    const QPoint at = control.mapTo(control.window(), QPoint());
    return control.screen()
        ->grabWindow(control.window()->winId(), at.x(), at.y(), control.width(), control.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A bar's new value is painted with the window's next paint, not dropped: after the
// events, the screen shows what a fresh rendering of that part of the window shows.
TEST(ProgressWindow, EveryNewBarValueReachesTheScreen)
{
    CConvProgWindow window;
    ASSERT_TRUE(window.Create());
    window.show();
    for (const int id : {IDC_FILE_BAR, IDC_OVERALL_BAR}) {
        auto* bar = qobject_cast<QProgressBar*>(window.GetDlgItem(id));
        ASSERT_NE(bar, nullptr);
        const QRect area(bar->mapTo(&window, QPoint()), bar->size());
        for (const int value : {37, 38, 100, 0, 64}) {
            SCOPED_TRACE(value);
            window.SetProgressBar(id, value);
            EXPECT_EQ(bar->value(), value);
            const QImage wanted = window.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(PumpUntil([&] { return OnScreen(*bar) == wanted; }, 5000));
        }
    }
}

// A file listed twice, and once more through a link, is converted once; the log says so,
// and the outcome reaches every path it was listed by.
TEST(ProgressWindow, AFileListedAgainIsConvertedOnceAndEveryListingHearsOfIt)
{
    TempDir dir;
    EncoderSettings settings;
    settings.DesDir = dir / "out/";
    const ListedFile file = ListedFixture(dir.path(), "a.mp4", 1.0);
    std::filesystem::create_symlink(dir / "a.mp4", dir / "link.mp4");
    ListedFile link = file;
    link.name = "link.mp4";
    std::vector<FileOutcome> outcomes;
    QStringList lines;
    // Presses Finish once the modal window's batch has finished, or closes it when it
    // never does, so the test ends either way.
    QTimer finisher;
    finisher.setInterval(50);
    const uint32_t start = GetTickCount();
    QObject::connect(&finisher, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<CConvProgWindow*>(top);
            if (!window || !window->isVisible() || !window->Batch())
                continue;
            if (window->Batch()->Finished()) {
                window->FlushLog();
                for (int row = 0; row < LogRows(*window); ++row)
                    lines << CellText(*window, row, 3);
                ButtonOf(*window, IDC_CANCEL_BUTTON)->click();
            } else if (GetTickCount() - start > 120000) {
                window->EndDialog(0);
            }
        }
    });
    finisher.start();

    RunConversion(nullptr, {file, file, link}, settings, [&](const FileOutcome& o) { outcomes.push_back(o); });

    finisher.stop();
    std::map<std::string, std::string> ended;
    for (const FileOutcome& outcome : outcomes)
        ended[outcome.source] = FileStatusText(outcome.status);
    EXPECT_EQ(ended, (std::map<std::string, std::string>{{dir / "a.mp4", "Converted"}, {dir / "link.mp4", "Converted"}}));
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "out"))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written, std::set<std::string>{"a.mp3"});
    EXPECT_TRUE(lines.contains(QString::fromStdString(dir / "a.mp4" + " is listed twice: it is converted once.")))
        << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains(QString::fromStdString(dir / "link.mp4" + " is the same file as " + dir / "a.mp4" +
                                                      ": it is converted once.")));
}

// Nothing readable to convert: no window opens and nothing is written.
TEST(ProgressWindow, RunConversionWithoutReadableFilesOpensNoWindow)
{
    TempDir dir;
    EncoderSettings settings;
    settings.DesDir = dir / "out/";
    ListedFile unreadable{dir.path() + "/", "bad.mp4", {}};
    unreadable.entry.unreadable = 1;
    const auto windows = QApplication::topLevelWidgets().count();
    EXPECT_EQ(RunConversion(nullptr, {unreadable}, settings), 0);
    EXPECT_EQ(RunConversion(nullptr, {}, settings), 0);
    EXPECT_EQ(QApplication::topLevelWidgets().count(), windows);
}

TEST(ProgressWindow, EveryControlHasAnAccessibleName)
{
    CConvProgWindow window;
    ASSERT_TRUE(window.Create());
    int controls = 0;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (GetDlgCtrlID(child) == 0)
            continue;
        ++controls;
        EXPECT_FALSE(child->accessibleName().isEmpty()) << GetDlgCtrlID(child);
    }
    EXPECT_EQ(controls, 28);
}

} // namespace

// A book split per chapter: each chapter is a task of its own, named with the chapter
// wherever the window names what it converts: the source line with one file at a time,
// a row each beside others; the overall figures count every chapter.
TEST(ProgressWindow, ASplitBookNamesTheChapterInProgress)
{
    for (const size_t lanes : {size_t{1}, size_t{2}}) {
        SCOPED_TRACE(lanes);
        BatchWindow w;
        w.settings.SplitChapters = true;
        ListedFile book = ListedFixture(w.dir.path(), "book.m4b", 90.0);
        book.chapters = {{0, "One"}, {44100 * 30, "Two"}, {44100 * 60, "Three"}};
        std::vector<CConversionTask> tasks = BuildTasks({book}, w.settings);
        ASSERT_EQ(tasks.size(), 3u);
        ASSERT_TRUE(w.StartTasks(std::move(tasks), lanes));
        const QString path = QString::fromStdString(w.dir / "book.m4b");
        auto* source = qobject_cast<QLabel*>(w.window->GetDlgItem(IDC_SOURCE));
        std::set<QString> named, tips;
        ASSERT_TRUE(PumpUntil([&] {
            if (LaneRows* rows = w.window->Lanes()) {
                for (size_t lane = 0; lane < lanes; ++lane) {
                    named.insert(rows->NameLabel(lane)->text());
                    tips.insert(rows->NameLabel(lane)->toolTip());
                }
            } else {
                named.insert(source->toolTip());
            }
            return w.batch->Concluded();
        }));
        named.erase(QString());
        tips.erase(QString());
        EXPECT_FALSE(named.empty());
        auto namesChapter = [](const QString& text, const QString& prefix) {
            return QRegularExpression("^" + QRegularExpression::escape(prefix) + ", chapter [123]/3$").match(text).hasMatch();
        };
        for (const QString& text : named)
            EXPECT_TRUE(namesChapter(text, lanes == 1 ? path : QString("book.m4b"))) << text.toStdString();
        // Beside others, a row's tooltip holds the whole path with the chapter.
        for (const QString& tip : tips)
            EXPECT_TRUE(namesChapter(tip, path)) << tip.toStdString();
        if (lanes == 1) {
            EXPECT_EQ(source->toolTip(), path + ", chapter 3/3") << "the last chapter stays named";
        }
        EXPECT_EQ(Caption(*w.window), "Finished Converting");
        EXPECT_TRUE(w.Logged("Finished converting, all done"));
        EXPECT_EQ(qobject_cast<QProgressBar*>(w.window->GetDlgItem(IDC_OVERALL_BAR))->value(), 100);
        std::set<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(w.dir / "out/book"))
            written.insert(entry.path().filename().string());
        EXPECT_EQ(written, (std::set<std::string>{"01 - One.mp3", "02 - Two.mp3", "03 - Three.mp3"}));
    }
}

// A row's tooltip is the whole path of its file, for one chapter of a book with the
// chapter, also for a file at the top of the tree; an empty row has none.
TEST(ProgressWindow, ARowsTooltipIsTheWholePathWithTheChapter)
{
    struct Case {
        LaneFigures figures;
        const char* tip;
    };
    const Case cases[] = {
        {{true, "/books/b.m4b", "b.m4b, chapter 2/3"}, "/books/b.m4b, chapter 2/3"},
        {{true, "/b.m4b", "b.m4b, chapter 1/3"}, "/b.m4b, chapter 1/3"},
        {{true, "/music/a.mp4", "a.mp4"}, "/music/a.mp4"},
        {{}, ""},
    };
    LaneRows rows(1, nullptr);
    for (const Case& c : cases) {
        rows.Show(0, c.figures);
        EXPECT_EQ(rows.NameLabel(0)->toolTip().toStdString(), c.tip);
    }
}

// A path longer than its line is cut in the middle: the chapter at its end stays in
// sight, the whole text is the tooltip, and a wider window shows more of it.
TEST(ProgressWindow, ALongSourceKeepsItsChapterInSight)
{
    CConvProgWindow window;
    ASSERT_TRUE(window.Create());
    window.show();
    const QString whole = "/home/user/Audiobooks/" + QString("Very Long Series Name/").repeated(8) +
                          "The Far Shore.m4b, chapter 12/12";
    window.SetControlText(IDC_SOURCE, whole);
    auto* source = qobject_cast<QLabel*>(window.GetDlgItem(IDC_SOURCE));
    const QString cut = source->text();
    EXPECT_TRUE(cut.startsWith("/home/")) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith("chapter 12/12")) << cut.toStdString();
    EXPECT_TRUE(cut.contains(QChar(0x2026))) << cut.toStdString();
    EXPECT_LE(source->fontMetrics().horizontalAdvance(cut), source->contentsRect().width());
    EXPECT_EQ(source->toolTip(), whole);
    window.resize(window.width() + 300, window.height());
    QCoreApplication::processEvents();
    EXPECT_GT(source->text().size(), cut.size());
    EXPECT_TRUE(source->text().endsWith("chapter 12/12"));
}
