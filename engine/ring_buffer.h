#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

// Lock-free ring with one writer and N readers, each with its own read index; the writer
// respects reader 0. One slot always stays empty. Elements are copied before the index
// that publishes them is stored (release), and indices are loaded with acquire.
template <typename T, unsigned N = 1>
class RingBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit RingBuffer(uint32_t capacity)
        : m_buffer(new T[capacity]), m_capacity(capacity)
    {
        for (auto& r : m_read)
            r.store(0, std::memory_order_relaxed);
    }
    virtual ~RingBuffer() = default;

    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    uint32_t Capacity() const { return m_capacity; }

    uint32_t Readable(unsigned r) const
    {
        uint32_t w = m_write.load(std::memory_order_acquire);
        uint32_t rd = m_read[r].load(std::memory_order_acquire);
        return w >= rd ? w - rd : m_capacity - rd + w;
    }

    uint32_t Writable() const
    {
        uint32_t rd = m_read[0].load(std::memory_order_acquire);
        uint32_t w = m_write.load(std::memory_order_acquire);
        return static_cast<uint32_t>((uint64_t{rd} + m_capacity - w - 1) % m_capacity);
    }

    // Copies up to n elements; the destination's tail past what was there is zeroed.
    uint32_t Read(T* dest, uint32_t n, unsigned r)
    {
        uint32_t available = Readable(r);
        if (n > available) {
            std::fill(dest + available, dest + n, T{});
            n = available;
        }
        if (n == 0)
            return 0;
        uint32_t start = m_read[r].load(std::memory_order_relaxed);
        uint32_t first = std::min(n, m_capacity - start);
        std::memcpy(dest, m_buffer.get() + start, first * sizeof(T));
        std::memcpy(dest + first, m_buffer.get(), (n - first) * sizeof(T));
        m_read[r].store((start + n) % m_capacity, std::memory_order_release);
        return n;
    }

    uint32_t Write(const T* src, uint32_t n)
    {
        n = std::min(n, Writable());
        if (n == 0)
            return 0;
        uint32_t start = m_write.load(std::memory_order_relaxed);
        uint32_t first = std::min(n, m_capacity - start);
        std::memcpy(m_buffer.get() + start, src, first * sizeof(T));
        std::memcpy(m_buffer.get(), src + first, (n - first) * sizeof(T));
        m_write.store((start + n) % m_capacity, std::memory_order_release);
        return n;
    }

    // Only while no reader or writer runs: the storage is left as it is.
    void Reset()
    {
        m_write.store(0, std::memory_order_release);
        for (auto& r : m_read)
            r.store(0, std::memory_order_release);
    }

protected:
    // For tests that start from a given position in the storage.
    void SetIndices(uint32_t write, uint32_t read0)
    {
        m_write.store(write, std::memory_order_release);
        m_read[0].store(read0, std::memory_order_release);
    }
    const T* Storage() const { return m_buffer.get(); }

private:
    std::unique_ptr<T[]> m_buffer;
    std::atomic<uint32_t> m_write{0};
    std::array<std::atomic<uint32_t>, N> m_read;
    uint32_t m_capacity;
};

constexpr uint32_t kRingCapacity = 1048576;

// How long a stage waits before it looks again for room in a full ring. A full ring
// holds seconds of sound, far more than its reader takes in this time; a longer wait
// spares the processor the wake-ups of a producer that is ahead.
constexpr uint32_t kRoomWaitMs = 5;

using SampleRing = RingBuffer<int32_t, 1>;

// Samples the effects chain moves per step, so also the most it takes from the decode
// ring or puts into the encode ring at once. Each filter step is a parallel region of
// libsox's OpenMP runtime (with one thread, but set up and ended each time, at the cost
// of a futex call); at the library's default of 8192 that is about 2,600 system calls per
// minute of stereo sound. Eight times the block does the same work in an eighth of the
// steps, for about a megabyte more per chain.
constexpr size_t kEffectsBlock = 65536;
