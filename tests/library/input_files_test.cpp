/*
 * Checks how names given by a user become a list of input files: folders are searched, plain names
 * are kept literally, and a name that cannot be resolved stays in the list with an error. Most
 * tests build a small tree in a temporary folder and compare the resulting paths in order. The
 * deleted working folder is tried in a forked child that reports through its exit code.
 */
#include "library/input_files.h"
#include "temp_dir.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Touch(const std::string& path) { std::ofstream(path).put('x'); }

std::vector<std::string> Paths(const std::vector<InputFile>& files)
{
    std::vector<std::string> paths;
    for (const InputFile& file : files)
        paths.push_back(file.path);
    return paths;
}

// Read as patterns, "a*.mp4" would also match "ab.mp4" and "a?.mp4", and "[ab].mp4" would match
// "b.mp4". Exactly the two named files may come back.
TEST(InputFiles, NamesArePathsNotPatterns)
{
    TempDir dir;
    for (const char* name : {"a*.mp4", "a?.mp4", "[ab].mp4", "ab.mp4", "b.mp4"})
        Touch(dir / name);
    const auto files = CollectInputFiles({dir / "a*.mp4", dir / "[ab].mp4"});
    EXPECT_EQ(Paths(files), (std::vector<std::string>{dir / "a*.mp4", dir / "[ab].mp4"}));
}

// The upper-case extension counts as media, while .txt and .mp3 are left out. The brackets in the
// folder's name must not act as a pattern during the search.
TEST(InputFiles, FolderGivesItsMediaFilesSortedAndRecursively)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "sub[1]");
    for (const char* name : {"b.M4A", "a.mp4", "sub[1]/c.m4b", "notes.txt", "x.mp3"})
        Touch(dir / name);
    const auto files = CollectInputFiles({dir.path()});
    EXPECT_EQ(Paths(files), (std::vector<std::string>{dir / "a.mp4", dir / "b.M4A", dir / "sub[1]/c.m4b"}));
}

TEST(InputFiles, EachFileKnowsItsFolderBelowTheFolderItWasFoundIn)
{
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir / "lib/a/b");
    fs::create_directories(dir / "other/x");
    fs::create_directory_symlink(dir / "other", dir / "link");
    for (const char* name : {"lib/top.mp4", "lib/a/b/deep.m4a", "other/x/y.mp4", "direct.mp4"})
        Touch(dir / name);
    // A folder named through "..", and one through a symbolic link: the subfolder comes
    // from the path as found, below the name given.
    const auto files = CollectInputFiles({dir / "lib/a/../", dir / "link", dir / "direct.mp4"});
    const struct {
        std::string path, subfolder;
    } expected[] = {
        {dir / "lib/a/../a/b/deep.m4a", "a/b/"},
        {dir / "lib/a/../top.mp4", ""},
        {dir / "link/x/y.mp4", "x/"},
        {dir / "direct.mp4", ""},
    };
    // Stops on a wrong count, since the loop indexes expected by the size of files.
    ASSERT_EQ(files.size(), std::size(expected));
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].path, expected[i].path);
        EXPECT_EQ(files[i].subfolder, expected[i].subfolder) << files[i].path;
    }
}

TEST(InputFiles, RelativeNamesAreMadeAbsoluteKeepingDotDot)
{
    TempDir dir;
    // Starts at -1 so that the 0 expected below proves the call sets it.
    int error = -1;
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(AbsolutePath("./x//y/./z.mp4", error), cwd + "/x/y/z.mp4");
    EXPECT_EQ(error, 0);
    // ".." has to stay: if link is a symbolic link, link/.. is the parent of its target, and
    // shortening the path to /a/b.mp4 could name another file.
    EXPECT_EQ(AbsolutePath("/a/link/../b.mp4", error), "/a/link/../b.mp4");
}

TEST(InputFiles, EmptyNameComesBackWithItsError)
{
    const auto files = CollectInputFiles({""});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].error, ENOENT);
}

// The working folder is changed in a child so that the test process keeps its own.
TEST(InputFiles, RelativeNameInDeletedWorkingFolderIsAnErrorNotAnException)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "gone");
    const pid_t pid = fork();
    if (pid == 0) {
        // Exit code 3 means the setup failed, 2 an exception, 1 a wrong result and 0 success.
        // _exit runs no destructors or exit handlers, so the child does not wind up the parent's
        // TempDir or test run.
        if (chdir((dir / "gone").c_str()) != 0 || rmdir((dir / "gone").c_str()) != 0)
            _exit(3);
        try {
            const auto files = CollectInputFiles({"x.mp4", "/abs.mp4"});
            // The relative name needs the working folder and so fails, keeping its text as given;
            // the absolute one does not and must still succeed beside it.
            const bool ok = files.size() == 2 && files[0].error != 0 && files[0].path == "x.mp4" &&
                            files[1].error == 0 && files[1].path == "/abs.mp4";
            _exit(ok ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit code has a meaning only after a normal exit, so a child killed by a signal fails
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
