/*
 * Sends each message box to one replaceable service, held in an atomic pointer so any thread can
 * show a box.
 */
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace {

class StderrMessageBoxes final : public MessageBoxes {
public:
    int Show(const std::string& text, const std::string& caption, unsigned flags) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        // The low four bits hold the buttons: 0x24 (MB_YESNO with MB_ICONQUESTION) masks to 4 and
        // answers IDNO.
        return (flags & 0xF) == MB_YESNO ? IDNO : IDOK;
    }
};

StderrMessageBoxes g_stderrBoxes;
std::atomic<MessageBoxes*> g_service{&g_stderrBoxes};

} // namespace

void SetMessageBoxes(MessageBoxes* service)
{
    // Only the pointer is kept, so the service must outlive its use.
    g_service.store(service ? service : &g_stderrBoxes, std::memory_order_release);
}

int ShowMessageBox(const std::string& text, unsigned flags, const std::string& caption)
{
    return g_service.load(std::memory_order_acquire)->Show(text, caption, flags);
}
