#pragma once
#include "app/file_list_panel.h"
#include "platform/message_box.h"
#include "ui/report/report_ctrl.h"

#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A main window stand-in: the file list with its columns, sorted by Name.
class ListWindow : public QWidget {
public:
    ListWindow();
    CReportCtrl& list() { return *m_list; }

private:
    CReportCtrl* m_list;
};

// Records message boxes instead of showing them, answering with a set answer.
class RecordedBoxes final : public MessageBoxes {
public:
    explicit RecordedBoxes(int answer = IDOK) : m_answer(answer) { SetMessageBoxes(this); }
    ~RecordedBoxes() override { SetMessageBoxes(nullptr); }
    int Show(const std::string& text, const std::string&, unsigned) override;
    std::vector<std::string> Texts();

private:
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
    int m_answer;
};

// A reader of made-up files "f<n>.mp4" for paths "<n>": size n MB, duration n seconds.
// It reads no further than the gate lets it (the number of paths it may read), so a
// test can act between batches, and throws on the path named failAt.
struct GatedReader {
    std::shared_ptr<std::atomic<int>> gate = std::make_shared<std::atomic<int>>(1 << 30);
    std::shared_ptr<std::atomic<int>> read = std::make_shared<std::atomic<int>>(0);
    int failAt = -1;
    int msPerFile = 0;

    FileReader Reader() const;
};

// Paths "0" ... "count-1" for the gated reader.
QStringList NumberPaths(int count, int first = 0);

// Every row's cells agree with the record the row holds (name, size, duration).
bool RowsMatchRecords(CReportCtrl& list);
// Waits, with a generous bound, until no load runs.
bool WaitLoadEnd(FileListPanel& panel);

// A file's contents, or "<missing>" when it cannot be read, so a failed check tells a
// missing file from an empty one.
std::string ReadOrMissing(const std::string& path);
