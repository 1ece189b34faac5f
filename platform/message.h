#pragma once
#include <any>
#include <atomic>
#include <cstdint>

// A window message. The parameters own what they hold (a heap text, a float, a plain
// number), so a message that is dropped or never handled frees its payload too.
struct Message {
    uint32_t id = 0;
    std::any wParam;
    std::any lParam;
};

// Where a worker delivers messages: the progress window, the command-line view, a test.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;

    // Queues the message for the target's thread; false when the target is gone.
    virtual bool Post(Message msg) = 0;

    // Delivers the message and waits until it has been handled. Gives up, returning
    // false, once keepWaiting reads false, so a cancel can never deadlock on it.
    virtual bool Send(Message msg, const std::atomic<bool>& keepWaiting) = 0;
};

// Reads an integer parameter stored as any integral type; 0 when it holds something else.
intptr_t MessageInt(const std::any& param);
