#pragma once
// Helpers for the progress window tests: scripted questions, an event pump with a
// bound, a recorder of the URLs the desktop would open, and probed fixtures.
#include "batch/batch_builder.h"
#include "platform/message_box.h"

#include <QObject>
#include <QUrl>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CConvProgWindow;
class QPushButton;

// Answers every question with one answer and remembers the questions.
class ScriptedBoxes final : public MessageBoxes {
public:
    explicit ScriptedBoxes(int answer) : m_answer(answer) { SetMessageBoxes(this); }
    ~ScriptedBoxes() override { SetMessageBoxes(nullptr); }
    int Show(const std::string& text, const std::string&, unsigned) override
    {
        std::lock_guard lock(m_mutex);
        m_asked.push_back(text);
        return m_answer;
    }
    std::vector<std::string> Asked()
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_asked;
    int m_answer;
};

// Stands in for the desktop's opener of file: URLs while it lives.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;
    std::vector<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

// Processes events until done() holds; false when it did not within boundMs.
bool PumpUntil(const std::function<bool()>& done, uint32_t boundMs = 60000);

// A probed entry of the file list for an MP4 made in folder.
ListedFile ListedFixture(const std::string& folder, const std::string& name, double seconds);

QPushButton* ButtonOf(const CConvProgWindow& window, int id);
QString CellText(const CConvProgWindow& window, int row, int column);
int LogRows(const CConvProgWindow& window);
