/*
 * Reads, writes and passes file descriptors with the corner cases of the system calls handled in
 * one place: interrupted transfers are tried again, and short ones are continued or reported.
 * ReadWithin waits for data in slices and meanwhile empties a second descriptor through DrainOnce;
 * DrainEnded collects what is left there after its writer has ended. SendDescriptor and
 * ReceiveDescriptor are the two ends of one format, a four-byte number with one descriptor
 * attached, and must change together.
 */
#include "platform/descriptor_io.h"

#include "platform/ticks.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <vector>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest single poll in ReadWithin, so keepWaiting is asked again after about this long even
// while nothing arrives.
constexpr int kAskEveryMs = 100;

// Closes every descriptor in a control message but the first, which it returns.
int TakeFirstDescriptor(msghdr& message)
{
    int first = -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        // CMSG_LEN(0) is the header's share of the length; the rest is descriptors. Eight bytes of
        // four-byte ints give a count of 2.
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            if (first < 0)
                first = fd;
            else
                close(fd);
        }
    }
    return first;
}

} // namespace

bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

size_t ReadAt(int fd, uint64_t offset, void* buffer, size_t size)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        // pread takes its own offset and leaves the descriptor's file position alone.
        const ssize_t n = pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

int64_t DescriptorLength(int fd)
{
    struct stat info {};
    return fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

namespace {

constexpr size_t kSideChunk = 4096;

// Reads one chunk of `side` into its taker; marks it ended at its end or on an error.
void DrainOnce(DrainedDescriptor& side)
{
    char chunk[kSideChunk];
    const ssize_t n = read(side.fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        side.ended = true;
        return;
    }
    if (side.take)
        side.take(chunk, static_cast<size_t>(n));
}

bool Draining(const DrainedDescriptor* side)
{
    return side && side->fd >= 0 && !side->ended;
}

} // namespace

ReadWait ReadWithin(int fd, void* buffer, size_t size, uint32_t waitMs, const std::function<bool()>& keepWaiting,
                    size_t& got, DrainedDescriptor* side)
{
    got = 0;
    const uint32_t start = GetTickCount();
    for (;;) {
        // poll skips a negative descriptor and gives it no events, so a missing or ended side
        // needs no case of its own.
        pollfd p[2] = {{fd, POLLIN, 0}, {Draining(side) ? side->fd : -1, POLLIN, 0}};
        const uint32_t waited = GetTickCount() - start;
        // Unsigned subtraction stays right when the tick count wraps. With waitMs 250 and silence,
        // the polls last about 100, 100 and 50 ms.
        const uint32_t left = waited >= waitMs ? 0 : waitMs - waited;
        const int ready = poll(p, 2, static_cast<int>(std::min<uint32_t>(left, kAskEveryMs)));
        if (ready < 0 && errno != EINTR)
            return ReadWait::kFailed;
        // The side goes first, so that a writer blocked on its full pipe can get on to the data
        // awaited here.
        if (ready > 0 && p[1].revents != 0)
            DrainOnce(*side);
        if (ready > 0 && p[0].revents != 0) {
            const ssize_t n = read(fd, buffer, size);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n < 0)
                return ReadWait::kFailed;
            got = static_cast<size_t>(n);
            return n == 0 ? ReadWait::kEnd : ReadWait::kData;
        }
        if (keepWaiting && !keepWaiting())
            return ReadWait::kStopped;
        if (GetTickCount() - start >= waitMs)
            return ReadWait::kSilent;
    }
}

// Each read counts as a full chunk toward the limit, however little it brings: a limit of 10000
// allows three reads, begun at 0, 4096 and 8192.
void DrainEnded(DrainedDescriptor& side, size_t most)
{
    // Never waits: whatever the ended process wrote is in the pipe already, and a
    // descriptor something else still holds open must not hold the program.
    for (size_t read = 0; Draining(&side) && read < most; read += kSideChunk) {
        pollfd p{side.fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0)
            return;
        DrainOnce(side);
    }
}

bool SendWithDescriptors(int socket, const void* data, size_t size, const int* fds, size_t count)
{
    iovec io{const_cast<void*>(data), size};
    // Whole cmsghdr units, so that the control buffer is aligned as the header must be.
    const size_t space = CMSG_SPACE(count * sizeof(int));
    std::vector<cmsghdr> control((space + sizeof(cmsghdr) - 1) / sizeof(cmsghdr));
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = space;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(count * sizeof(int));
    std::memcpy(CMSG_DATA(c), fds, count * sizeof(int));
    for (;;) {
        const ssize_t n = sendmsg(socket, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A partial send counts as failure; the rest is not sent.
        return n == static_cast<ssize_t>(size);
    }
}

bool SendDescriptor(int socket, int fd, uint32_t number)
{
    // Highest byte first: 258 goes out as 0, 0, 1, 2.
    const uint8_t data[4] = {static_cast<uint8_t>(number >> 24), static_cast<uint8_t>(number >> 16),
                             static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)};
    return SendWithDescriptors(socket, data, sizeof data, &fd, 1);
}

int ReceiveDescriptor(int socket, uint32_t* number)
{
    uint8_t data[4] = {};
    iovec io{data, sizeof data};
    // Room for four descriptors though one is wanted: extras that fit are closed by
    // TakeFirstDescriptor, and more than that sets MSG_CTRUNC, which refuses the message.
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    for (;;) {
        const ssize_t n = recvmsg(socket, &message, MSG_CMSG_CLOEXEC | MSG_WAITALL);
        if (n < 0 && errno == EINTR)
            continue;
        const int fd = n > 0 ? TakeFirstDescriptor(message) : -1;
        // A descriptor that came with a cut-off control message or fewer than four bytes is closed
        // here, since the caller gets -1 and could not close it.
        if (fd >= 0 && ((message.msg_flags & MSG_CTRUNC) || n != static_cast<ssize_t>(sizeof data))) {
            close(fd);
            return -1;
        }
        if (number)
            *number = (uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) | (uint32_t(data[2]) << 8) | data[3];
        return fd;
    }
}

void CloseDescriptor(int fd)
{
    if (fd >= 0)
        close(fd);
}
