#include "platform/folders.h"
#include "../support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(CreateFolderTree, CreatesEveryMissingParent)
{
    TempDir dir;
    const std::string deep = dir / "a/b/c";
    ASSERT_TRUE(CreateFolderTree(deep));
    EXPECT_TRUE(IsFolder(dir / "a") && IsFolder(dir / "a/b") && IsFolder(deep));
    EXPECT_TRUE(CreateFolderTree(deep)) << "an existing tree is fine";
    EXPECT_TRUE(CreateFolderTree(dir / "x/y/")) << "a trailing separator is fine";
    EXPECT_TRUE(IsFolder(dir / "x/y"));
}

TEST(CreateFolderTree, FailsWhenAFileIsInTheWay)
{
    TempDir dir;
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(CreateFolderTree(dir / "file"));
    EXPECT_FALSE(CreateFolderTree(dir / "file/sub/deeper"));
    EXPECT_FALSE(CreateFolderTree(""));
    EXPECT_FALSE(CreateFolderTree(std::string(5000, 'a')));
}

} // namespace
