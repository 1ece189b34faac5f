#pragma once
#include <atomic>
#include <csignal>

// Counts the SIGTERMs the test process gets while it is in scope: the test process stands
// in for the program that a reader taken over would signal.
class SignalCounter {
public:
    SignalCounter()
    {
        Count() = 0;
        struct sigaction count {};
        count.sa_handler = [](int) { Count().fetch_add(1); };
        sigemptyset(&count.sa_mask);
        sigaction(SIGTERM, &count, &m_before);
    }
    ~SignalCounter() { sigaction(SIGTERM, &m_before, nullptr); }
    SignalCounter(const SignalCounter&) = delete;
    SignalCounter& operator=(const SignalCounter&) = delete;

    int Received() const { return Count().load(); }

private:
    static std::atomic<int>& Count()
    {
        static std::atomic<int> count{0};
        return count;
    }
    struct sigaction m_before {};
};
