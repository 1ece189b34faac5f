/*
 * Checks the ring of 32-bit samples first on one thread, at its edges, then with a writer and a
 * reader running at once. The single-thread tests fill it, wrap it, read past its content and
 * reset it, comparing the counts from Readable and Writable with what Write and Read really moved.
 * Where the layout matters, a derived class opens the storage and the indices. The last test sends
 * a counting sequence through a tiny ring, so a lost, repeated or reordered sample shows as a
 * mismatch.
 */
#include "engine/ring_buffer.h"
#include "platform/thread.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// Exposes the storage and lets a test start at any position in it.
class OpenRing : public SampleRing {
public:
    using SampleRing::SampleRing;
    using SampleRing::SetIndices;
    using SampleRing::Storage;
};

// Counts up from 1 by default, so data never looks like the zeroes a short read fills in.
std::vector<int32_t> Sequence(size_t n, int32_t first = 1)
{
    std::vector<int32_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// A ring of N slots holds at most N - 1 samples, so a full ring and an empty one differ in their
// indices.
TEST(RingBuffer, FullSizeRingKeepsOneSlotEmpty)
{
    SampleRing ring(kRingCapacity);
    EXPECT_EQ(ring.Readable(0), 0u);
    EXPECT_EQ(ring.Writable(), kRingCapacity - 1);

    const auto data = Sequence(kRingCapacity - 1);
    EXPECT_EQ(ring.Write(data.data(), static_cast<uint32_t>(data.size())), kRingCapacity - 1);
    EXPECT_EQ(ring.Writable(), 0u);
    EXPECT_EQ(ring.Readable(0), kRingCapacity - 1);
    const int32_t more = 7;
    EXPECT_EQ(ring.Write(&more, 1), 0u) << "a full ring takes nothing";
}

TEST(RingBuffer, WriteAndReadWrapAroundTheEndOfTheStorage)
{
    OpenRing ring(64);
    // Starting at 58 of 64 leaves six slots before the end: samples 1 to 6 land in slots 58 to 63,
    // and 7 to 10 in slots 0 to 3.
    ring.SetIndices(58, 58);
    const auto data = Sequence(10);
    EXPECT_EQ(ring.Write(data.data(), 10), 10u);
    EXPECT_EQ(ring.Readable(0), 10u);
    EXPECT_EQ(std::vector<int32_t>(ring.Storage() + 58, ring.Storage() + 64), Sequence(6));
    EXPECT_EQ(std::vector<int32_t>(ring.Storage(), ring.Storage() + 4), Sequence(4, 7));

    std::vector<int32_t> out(10);
    EXPECT_EQ(ring.Read(out.data(), 10, 0), 10u);
    EXPECT_EQ(out, data);
    EXPECT_EQ(ring.Readable(0), 0u);
    EXPECT_EQ(ring.Writable(), 63u);
}

TEST(RingBuffer, ShortReadZeroesTheRestOfTheDestination)
{
    SampleRing ring(256);
    const auto data = Sequence(30);
    ring.Write(data.data(), 30);
    // Filled with -1 so that the 70 zeroes expected after the 30 samples can only come from Read.
    std::vector<int32_t> out(100, -1);
    EXPECT_EQ(ring.Read(out.data(), 100, 0), 30u);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + 30), data);
    EXPECT_EQ(std::vector<int32_t>(out.begin() + 30, out.end()), std::vector<int32_t>(70, 0));
    EXPECT_EQ(ring.Read(out.data(), 100, 0), 0u) << "an empty ring gives nothing";
}

TEST(RingBuffer, ResetEmptiesWithoutTouchingTheStorage)
{
    OpenRing ring(16);
    const auto data = Sequence(5);
    ring.Write(data.data(), 5);
    ring.Reset();
    EXPECT_EQ(ring.Readable(0), 0u);
    EXPECT_EQ(ring.Writable(), 15u);
    EXPECT_EQ(std::vector<int32_t>(ring.Storage(), ring.Storage() + 5), data);
}

// One writer and one reader on their own threads, through a ring much smaller than the
// stream, so every position wraps many times: the reader must see exactly the sequence.
TEST(RingBuffer, ConcurrentWriterAndReaderPassTheSequenceIntact)
{
    // Seventeen slots hold 16 samples, while the writer moves up to 5 at a time and the reader up
    // to 7, so blocks keep meeting the end of the storage at different offsets.
    SampleRing ring(17);
    constexpr int32_t kTotal = 50000;
    ThreadHandle writer = Thread::Create([&ring] {
        int32_t next = 0;
        int32_t block[5];
        while (next < kTotal) {
            const uint32_t n = std::min({5u, ring.Writable(), static_cast<uint32_t>(kTotal - next)});
            for (uint32_t i = 0; i < n; ++i)
                block[i] = next + static_cast<int32_t>(i);
            // Advances by what the ring took, not by what was offered, so the sequence would stay
            // without gaps even after a partial write.
            next += static_cast<int32_t>(ring.Write(block, n));
            if (n == 0)
                std::this_thread::yield();
        }
    });
    writer->Resume();
    // Reads everything even after a mismatch, so the writer always gets to its end.
    int32_t received = 0;
    int32_t mismatches = 0;
    int32_t block[7];
    while (received < kTotal) {
        const uint32_t n = ring.Read(block, 7, 0);
        if (n == 0)
            std::this_thread::yield();
        for (uint32_t i = 0; i < n; ++i)
            mismatches += block[i] != received++;
    }
    EXPECT_EQ(mismatches, 0);
    // The writer holds a reference to the ring, so it has to finish before the ring leaves scope.
    EXPECT_TRUE(WaitForThread(writer, 20000));
}

} // namespace
