/*
 * Checks messages passed between threads through Qt's event queue: sending with a wait, posting
 * without one, and running a function on an object's thread. Worker threads send while the test's
 * own thread, where the receiver lives, pumps events or holds them back on purpose. Weak pointers
 * to the payload show whether a message that was handled late, dropped or never handled still
 * frees what it carries.
 */
#include "ui_test_support.h"

#include "ui/window_message.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// A window with a handler table, as the progress window has.
class Receiver : public QObject {
public:
    Receiver()
    {
        // The release store comes after handledOn is written, so a thread that reads the new value
        // with acquire also sees the right thread pointer.
        map.On(1124, [this](Message& m) {
            handledOn = QThread::currentThread();
            handled.store(MessageInt(m.wParam), std::memory_order_release);
        });
    }
    // The handler table gets the event first; what it does not take goes on to QObject.
    bool event(QEvent* e) override { return map.Dispatch(e) || QObject::event(e); }

    MessageMap map;
    QThread* handledOn = nullptr;
    std::atomic<int> handled{0};
};

TEST(WindowMessage, SendFromAWorkerWaitsForTheHandlerOnTheReceiversThread)
{
    Receiver receiver;
    QtMessageTarget target(&receiver);
    std::atomic<bool> keep{true}, finished{false};
    bool result = false;
    int seenAtReturn = 0;
    std::thread worker([&] {
        result = target.Send(Message{1124, 42, 0}, keep);
        // Read straight after Send returns, on the same worker, so 42 here proves that the handler
        // had already run.
        seenAtReturn = receiver.handled.load(std::memory_order_acquire);
        finished = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(seenAtReturn, 42) << "Send returned before its handler ran";
    EXPECT_EQ(receiver.handledOn, QThread::currentThread());
}

TEST(WindowMessage, SendGivesUpWhenTheRunFlagIsClearedAndTheMessageIsStillHandledLater)
{
    Receiver receiver;
    auto payload = std::make_shared<int>(7);
    std::weak_ptr<int> watch = payload;
    std::atomic<bool> keep{true};
    bool result = true;
    // The payload is moved into the message, so the test keeps just the weak pointer, which
    // expires once the message is gone.
    std::thread worker([&] { result = SendWindowMessage(&receiver, Message{1124, 5, std::move(payload)}, keep); });
    keep = false; // nobody processes events: the worker must not hang
    worker.join();
    EXPECT_FALSE(result);
    // The sender has given up and its thread has ended, but the queued message must still arrive
    // with its value 5.
    EXPECT_TRUE(PumpUntil([&] { return receiver.handled.load() == 5; }));
    EXPECT_TRUE(PumpUntil([&] { return watch.expired(); })) << "the late message's payload was not freed";
}

// Qt drops a receiver's queued events when it is destroyed; removing them by hand does
// the same without racing the sender for the receiver's lifetime.
TEST(WindowMessage, SendToAReceiverThatDropsTheMessageReportsFailureAndFreesThePayload)
{
    Receiver receiver;
    auto payload = std::make_shared<int>(7);
    std::weak_ptr<int> watch = payload;
    std::atomic<bool> keep{true}, finished{false};
    bool result = true;
    std::thread worker([&] {
        result = SendWindowMessage(&receiver, Message{1124, 5, std::move(payload)}, keep);
        finished = true;
    });
    // Removal repeats because the worker may not have posted yet on the first pass. No events are
    // processed, so the handler cannot run, and the time limit keeps a stuck sender from looping
    // here forever.
    for (uint32_t start = GetTickCount(); !finished && GetTickCount() - start < 20000; Sleep(1))
        QCoreApplication::removePostedEvents(&receiver);
    worker.join();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(result);
    EXPECT_EQ(receiver.handled.load(), 0);
    EXPECT_TRUE(watch.expired());
}

TEST(WindowMessage, APostedMessageThatIsNeverHandledFreesItsPayload)
{
    auto payload = std::make_shared<int>(7);
    std::weak_ptr<int> watch = payload;
    {
        Receiver receiver;
        // No events are processed before the block ends, so the message is still queued when the
        // receiver is destroyed, and its payload must go with it.
        PostWindowMessage(&receiver, Message{999, std::move(payload), 0});
    }
    EXPECT_TRUE(watch.expired());
}

TEST(WindowMessage, RunOnObjectThreadRunsOnTheObjectsThreadAndWaits)
{
    QObject object;
    QThread* ranOn = nullptr;
    std::atomic<bool> finished{false};
    bool result = false;
    std::thread worker([&] {
        result = RunOnObjectThread(&object, [&] { ranOn = QThread::currentThread(); });
        finished = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, QThread::currentThread());

    bool ran = false;
    // A null object must give false without calling the function at all.
    EXPECT_FALSE(RunOnObjectThread(nullptr, [&] { ran = true; }));
    EXPECT_FALSE(ran) << "without a receiver the call would run on the caller's thread";
}

} // namespace
