/*
 * Opens files of several kinds and checks that a stream comes only for a regular file or a link to
 * one, and that OpenFailure tells the refusals apart. The kinds run through OpenInChild, whose
 * exit code carries the result; the failure texts are checked by opening in the test's own
 * process.
 */
#include "platform/regular_file.h"
#include "../support/temp_dir.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the open in a child that an alarm ends, so a blocking open fails the test instead
// of hanging it. The child's exit code: 0 opened, 1 refused as not regular, 2 other error.
int OpenInChild(const std::string& path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        OpenFailure failure;
        FILE* file = OpenRegularFileStream(path, failure);
        if (file) {
            char byte = 0;
            const size_t got = std::fread(&byte, 1, 1, file);
            // 3 is a file that opened but did not give the "x" written to it, which no case
            // expects.
            _exit(got == 1 && byte == 'x' ? 0 : 3);
        }
        _exit(failure.notRegular ? 1 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal comes out negative, so a blocked open ended by SIGALRM shows as -14 on
    // Linux and matches no case.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(RegularFile, OnlyRegularFilesAndLinksToThemOpen)
{
    TempDir dir;
    std::ofstream(dir / "file.mp4") << "x";
    ASSERT_EQ(symlink((dir / "file.mp4").c_str(), (dir / "link.mp4").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "fifo.mp4").c_str(), 0600), 0);
    // These links lead to devices that open without trouble, so the kind of the target has to be
    // checked.
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero.mp4").c_str()), 0);
    ASSERT_EQ(symlink("/dev/urandom", (dir / "random.mp4").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "folder.mp4").c_str(), 0700), 0);

    const struct {
        std::string name;
        int expected;
    } cases[] = {
        {"file.mp4", 0}, {"link.mp4", 0}, {"fifo.mp4", 1}, {"zero.mp4", 1},
        {"random.mp4", 1}, {"folder.mp4", 1}, {"missing.mp4", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenInChild(dir / c.name), c.expected) << c.name;
}

TEST(RegularFile, FailureTextsSayWhy)
{
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    OpenFailure failure;
    EXPECT_EQ(OpenRegularFile(dir / "fifo", failure), -1);
    EXPECT_EQ(OpenFailureText(failure), "not a regular file");
    EXPECT_EQ(OpenRegularFile(dir / "missing", failure), -1);
    EXPECT_EQ(failure.error, ENOENT);
    EXPECT_EQ(OpenFailureText(failure), "No such file or directory");
}

} // namespace
