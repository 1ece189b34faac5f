// The source stage's opener and callbacks, which the probe shares.
#include "engine/mp4_file_source.h"
#include "temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(Mp4SourceFile, OnlyRegularFilesOpen)
{
    TempDir dir;
    std::ofstream(dir / "file.mp4") << "0123456789abcdef";
    // Nothing writes to this FIFO, so a plain blocking open for reading would wait without end.
    // That the test comes back at all is part of what it checks.
    ASSERT_EQ(mkfifo((dir / "fifo.mp4").c_str(), 0600), 0);
    std::string reason;
    FILE* file = OpenMp4Source(dir / "file.mp4", reason);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(OpenMp4Source(dir / "fifo.mp4", reason), nullptr);
    EXPECT_EQ(reason, "not a regular file");
    EXPECT_EQ(OpenMp4Source(dir / "none.mp4", reason), nullptr);
    EXPECT_EQ(reason, "No such file or directory");
}

// A device opened by other means still gives the reader nothing to loop on.
TEST(Mp4SourceFile, CallbacksReadNothingFromADevice)
{
    TempDir dir;
    std::ofstream(dir / "file.mp4") << "0123456789abcdef";
    // The file holds exactly as many bytes as the buffer, 16, so a full read is expected from it.
    // The two devices could fill a buffer of any size and must still give 0.
    for (const auto& [path, expected] : {std::pair<std::string, uint32_t>{dir / "file.mp4", 16}, {"/dev/zero", 0}, {"/dev/urandom", 0}}) {
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << path;
        mp4ff_callback_t callbacks = Mp4FileCallbacks(file);
        char buffer[16];
        EXPECT_EQ(callbacks.read(callbacks.user_data, buffer, sizeof buffer), expected) << path;
        std::fclose(file);
    }
}

TEST(Mp4SourceFile, ARaisedStopEmptiesEveryRead)
{
    TempDir dir;
    std::ofstream(dir / "file.mp4") << "0123456789abcdef";
    std::string reason;
    std::atomic<bool> stop{false};
    // The flag is passed by address, so a change made after the callbacks are built reaches the
    // next read.
    Mp4FileInput input{OpenMp4Source(dir / "file.mp4", reason), &stop};
    ASSERT_NE(input.file, nullptr);
    mp4ff_callback_t callbacks = Mp4FileCallbacks(input);
    char buffer[8];
    EXPECT_EQ(callbacks.read(callbacks.user_data, buffer, sizeof buffer), 8u);
    // Eight of the 16 bytes are still unread here, so the 0 below comes from the flag and not from
    // the end of the file.
    stop = true;
    EXPECT_EQ(callbacks.read(callbacks.user_data, buffer, sizeof buffer), 0u);
    std::fclose(input.file);
}

} // namespace
