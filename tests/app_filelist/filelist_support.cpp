/*
 * Shared helpers for the file list tests: a window with the list, a recorder for message boxes, a
 * reader of made-up files and a few waiting and checking functions. The reader derives each field
 * of a row from the number in its path, and RowsMatchRecords relies on that to find cells that
 * have parted from their record.
 */
#include "filelist_support.h"

#include "platform/ticks.h"

#include <QTest>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

const QStringList kHeadings = {"Name", "Path", "Type", "Size(MB)", "Last Modified", "Duration", "Frequency",
                               "Channel", "Status", "Chapters"};
// One width per heading; the loop in ListWindow runs over the headings and indexes this array, so
// both must grow together.
const int kWidths[10] = {150, 150, 65, 85, 120, 88, 96, 88, 88, 70};

} // namespace

ListWindow::ListWindow()
{
    resize(1000, 400);
    setWindowTitle(QStringLiteral("Tonvera"));
    m_list = new CReportCtrl(this);
    m_list->setGeometry(0, 0, 1000, 400);
    for (int column = 0; column < kHeadings.size(); ++column)
        m_list->AddColumn(column, kHeadings[column], column < 2 ? LVCFMT_LEFT : LVCFMT_RIGHT, kWidths[column], column);
    m_list->SetWholeNumberColumn(kChaptersColumn);
    m_list->GetSortKeys() = {ColumnSortInfo{0, 1}};
    m_list->AddEditableColumn(0);
}

int RecordedBoxes::Show(const std::string& text, const std::string&, unsigned)
{
    // Guards the texts against a box shown on another thread while the test reads them; Texts
    // hands out a copy for the same reason.
    std::lock_guard lock(m_mutex);
    m_texts.push_back(text);
    return m_answer;
}

std::vector<std::string> RecordedBoxes::Texts()
{
    std::lock_guard lock(m_mutex);
    return m_texts;
}

FileReader GatedReader::Reader() const
{
    // The shared pointers are copied, so the test can still move the gate and read the count after
    // the reader is handed over. failAt and msPerFile are copied as plain values and must be set
    // before this call.
    return [gate = gate, read = read, failAt = failAt, msPerFile = msPerFile](const std::string& path, FileRow& row) {
        const int n = std::stoi(path);
        // Bounded: a test that forgets to open the gate fails instead of hanging.
        for (int waited = 0; n >= gate->load() && waited < 60000; ++waited)
            Sleep(1);
        // Thrown before the count goes up, so a failed path is not counted as read.
        if (n == failAt)
            throw std::runtime_error("made-up failure");
        if (msPerFile)
            Sleep(uint32_t(msPerFile));
        // Padding to five digits (7 gives "f00007.mp4") makes the order by name agree with the
        // order by number.
        SetRowPath(row, QStringLiteral("/made/up/f%1.mp4").arg(n, 5, 10, QLatin1Char('0')).toStdString());
        row.type = QStringLiteral("MP4");
        row.entry.sizeMB = n;
        row.entry.durationSec = n;
        row.entry.sampleRate = 44100;
        row.entry.channels = 2;
        row.entry.totalSamples = uint64_t(n) * 88200;
        row.duration = QString::number(n);
        row.mimeType = QStringLiteral("video/mp4");
        read->fetch_add(1);
        return true;
    };
}

QStringList NumberPaths(int count, int first)
{
    QStringList paths;
    for (int n = first; n < first + count; ++n)
        paths << QString::number(n);
    return paths;
}

bool RowsMatchRecords(CReportCtrl& list)
{
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const auto* entry = static_cast<const FileEntry*>(list.GetRowUserData(row));
        if (!entry)
            return false;
        // The size is the path's number, so it yields the name expected; this holds only for rows
        // from a GatedReader.
        const int n = int(entry->sizeMB);
        if (list.GetCellText(row, 0) != QStringLiteral("f%1.mp4").arg(n, 5, 10, QLatin1Char('0'))
            || list.GetCellText(row, 5) != QString::number(int(entry->durationSec)))
            return false;
    }
    return true;
}

bool WaitLoadEnd(FileListPanel& panel)
{
    // qWaitFor keeps the event loop running, so signals queued from the loader can arrive during
    // the wait.
    return QTest::qWaitFor([&] { return !panel.IsLoading(); }, 60000);
}

std::string ReadOrMissing(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Tests the input stream, not text: copying an empty file sets the fail state of text alone,
    // so an empty file still gives "".
    return in ? text.str() : std::string("<missing>");
}
