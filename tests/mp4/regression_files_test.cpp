// Inputs that once broke the reader (found by fuzz/), kept so they never do again.
#include "inspect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

TEST(Mp4Reader, RegressionFilesAreReadSafely)
{
    std::error_code noFolderYet;
    for (const auto& entry : std::filesystem::directory_iterator(TONVERA_MP4_REGRESSIONS, noFolderYet)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const Inspection seen = Inspect(bytes);
        EXPECT_LE(seen.readable, seen.samples);
        EXPECT_EQ(Inspect(bytes, 5), seen);
    }
}

} // namespace
