/*
 * Checks MessageQueue with the test thread pumping and, in most tests, a worker posting or
 * sending. Handlers run inside Pump, so a test decides when a message is handled by when it pumps.
 */
#include "platform/message_queue.h"
#include "platform/ticks.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(MessageQueue, PostedMessagesArriveInOrderWithTheirPayloads)
{
    std::vector<std::string> seen;
    MessageQueue queue([&](Message& m) { seen.push_back(std::to_string(m.id) + ":" + *std::any_cast<std::string>(&m.wParam)); });
    std::thread worker([&] {
        queue.Post(Message{1, std::string("a"), 0});
        queue.Post(Message{2, std::string("b"), 0});
    });
    worker.join();
    // The worker has been joined, so both messages are already queued and one pump without waiting
    // must take them.
    EXPECT_EQ(queue.Pump(0), 2u);
    EXPECT_EQ(seen, (std::vector<std::string>{"1:a", "2:b"}));
}

TEST(MessageQueue, SendWaitsForTheHandler)
{
    std::atomic<bool> keep{true};
    std::atomic<int> handled{0};
    MessageQueue queue([&](Message&) { handled.fetch_add(1); });
    std::atomic<bool> sent{false};
    std::thread worker([&] { sent = queue.Send(Message{7, {}, {}}, keep); });
    // Pumping has to come before the join, because the worker stays inside Send until its message
    // is handled. The time bound ends the loop if none arrives.
    for (uint32_t start = GetTickCount(); handled == 0 && GetTickCount() - start < 10000;)
        queue.Pump(10);
    worker.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(handled, 1);
}

TEST(MessageQueue, SendGivesUpWhenTheRunFlagIsCleared)
{
    std::atomic<bool> keep{true};
    MessageQueue queue([](Message&) {});
    // Starts as true, so the false checked below can only come from Send.
    std::atomic<bool> result{true};
    std::thread worker([&] { result = queue.Send(Message{7, {}, {}}, keep); });
    keep = false; // nobody pumps: the sender must not hang
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(queue.Pump(0), 1u) << "the abandoned message is still handled and freed";
}

TEST(MessageQueue, UnhandledPayloadsAreFreed)
{
    // The move leaves the queued message as the only owner, so the weak pointer expires only if
    // destroying the unpumped queue frees it.
    auto payload = std::make_shared<int>(1);
    std::weak_ptr<int> watch = payload;
    {
        MessageQueue queue([](Message&) {});
        queue.Post(Message{1, std::move(payload), 0});
    }
    EXPECT_TRUE(watch.expired());
}

} // namespace
