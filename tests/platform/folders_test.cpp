#include "platform/folders.h"
#include "../support/temp_dir.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct TreeResult {
    bool ended = false;
    bool created = false;
    int error = -1;
};

// On a thread of its own, so that a creation that never ends fails the test instead of
// hanging it; such a thread is left behind and ends with the process.
TreeResult CreateBounded(const std::string& path)
{
    auto promise = std::make_shared<std::promise<TreeResult>>();
    std::future<TreeResult> future = promise->get_future();
    std::thread([promise, path] {
        TreeResult r{true, false, -1};
        r.created = CreateFolderTree(path, &r.error);
        promise->set_value(r);
    }).detach();
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        return {};
    return future.get();
}

TEST(CreateFolderTree, CreatesEveryMissingParent)
{
    TempDir dir;
    const std::string deep = dir / "a/b/c";
    ASSERT_TRUE(CreateFolderTree(deep));
    EXPECT_TRUE(IsFolder(dir / "a") && IsFolder(dir / "a/b") && IsFolder(deep));
    EXPECT_TRUE(CreateFolderTree(deep)) << "an existing tree is fine";
    EXPECT_TRUE(CreateFolderTree(dir / "x/y/")) << "a trailing separator is fine";
    EXPECT_TRUE(IsFolder(dir / "x/y"));
    int error = -1;
    EXPECT_TRUE(CreateFolderTree(dir / "x//z", &error));
    EXPECT_EQ(error, 0);
}

TEST(CreateFolderTree, EveryFailureEndsWithTheSystemsReason)
{
    TempDir dir;
    std::ofstream(dir / "file") << "x";
    ASSERT_TRUE(CreateFolderTree(dir / "locked"));
    chmod((dir / "locked").c_str(), 0555);
    // A user the permissions bind (root passes them by).
    const bool permissionsBind = access((dir / "locked").c_str(), W_OK) != 0;
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {"/proc/x", ENOENT},                   // a parent that takes no new folders
        {"/proc/x/y/z", ENOENT},
        {"/sys/tonvera-test", EPERM},
        {dir / "file", EEXIST},                // a file in the way
        {dir / "file/sub/deeper", ENOTDIR},
        {dir / "locked/sub/deeper", EACCES},   // a read-only folder
        {"", ENOENT},
        {std::string(5000, 'a'), ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 80));
        if (c.error == EACCES && !permissionsBind)
            continue;
        const TreeResult r = CreateBounded(c.path);
        ASSERT_TRUE(r.ended) << "the creation never ended";
        EXPECT_FALSE(r.created);
        EXPECT_EQ(r.error, c.error) << std::strerror(r.error);
    }
    EXPECT_FALSE(IsFolder(dir / "locked/sub") && permissionsBind);
}

} // namespace
