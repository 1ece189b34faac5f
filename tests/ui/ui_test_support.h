#pragma once
#include "platform/message_box.h"
#include "platform/ticks.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The profile store lives in a temporary folder for the whole test run (set up by
// main), so a test never reads or writes the user's own settings.
void UseProfileFolder(const std::string& folder);
const std::string& ProfileFolder();

// Removes every value of the test profile.
void ClearProfile();

// While it lives, every profile write fails: the store's folder would have to be made
// under a regular file, which even root cannot do.
class BrokenProfile {
public:
    BrokenProfile();
    ~BrokenProfile();
    BrokenProfile(const BrokenProfile&) = delete;
    BrokenProfile& operator=(const BrokenProfile&) = delete;
};

// Records message boxes instead of showing them.
class RecordedMessageBoxes final : public MessageBoxes {
public:
    RecordedMessageBoxes() { SetMessageBoxes(this); }
    ~RecordedMessageBoxes() override { SetMessageBoxes(nullptr); }
    int Show(const std::string& text, const std::string&, unsigned) override
    {
        std::lock_guard lock(m_mutex);
        m_texts.push_back(text);
        return IDOK;
    }
    std::vector<std::string> texts()
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

// Processes events until done() holds or the bound runs out; true when done() held.
bool PumpUntil(const std::function<bool()>& done, uint32_t boundMs = 20000);
