// The descriptor the program hands the reader, and the reader's callbacks over it.
#include "platform/regular_file.h"
#include "reader/fd_source.h"
#include "temp_dir.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ReaderSource, OnlyRegularFilesOpen)
{
    TempDir dir;
    std::ofstream(dir / "file.mp4") << "0123456789abcdef";
    ASSERT_EQ(mkfifo((dir / "fifo.mp4").c_str(), 0600), 0);
    OpenFailure failure;
    const int fd = OpenRegularFile(dir / "file.mp4", failure);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(OpenRegularFile(dir / "fifo.mp4", failure), -1);
    EXPECT_EQ(OpenFailureText(failure), "not a regular file");
    EXPECT_EQ(OpenRegularFile(dir / "none.mp4", failure), -1);
    EXPECT_EQ(OpenFailureText(failure), "No such file or directory");
}

// A device handed over by other means still gives the reader nothing to loop on.
TEST(ReaderSource, CallbacksReadNothingFromADevice)
{
    TempDir dir;
    std::ofstream(dir / "file.mp4") << "0123456789abcdef";
    for (const auto& [path, expected] : {std::pair<std::string, uint32_t>{dir / "file.mp4", 16}, {"/dev/zero", 0}, {"/dev/urandom", 0}}) {
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << path;
        FdInput input = MakeFdInput(fd);
        mp4ff_callback_t callbacks = FdCallbacks(input);
        char buffer[16];
        EXPECT_EQ(callbacks.read(callbacks.user_data, buffer, sizeof buffer), expected) << path;
        close(fd);
    }
}

// Reads are positioned: a seek anywhere, then reads that stop at the file's end.
TEST(ReaderSource, ReadsFollowTheSeekAndEndWithTheFile)
{
    TempDir dir;
    std::ofstream(dir / "file.mp4") << "0123456789abcdef";
    const int fd = open((dir / "file.mp4").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    FdInput input = MakeFdInput(fd);
    mp4ff_callback_t callbacks = FdCallbacks(input);
    char buffer[8] = {};
    EXPECT_EQ(callbacks.seek(callbacks.user_data, 12), 0u);
    EXPECT_EQ(callbacks.read(callbacks.user_data, buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(callbacks.read(callbacks.user_data, buffer, sizeof buffer), 0u);
    callbacks.seek(callbacks.user_data, 1000);
    EXPECT_EQ(callbacks.read(callbacks.user_data, buffer, sizeof buffer), 0u);
    close(fd);
}

} // namespace
