/*
 * Fills a temporary folder with taken names and checks which free name MakeUniqueName gives for a
 * path in it.
 */
#include "batch/unique_name.h"

#include "temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(MakeUniqueName, NumbersFromTwoBeforeTheFileNamesExtension)
{
    TempDir dir;
    // The folder's own dot matters for the name without an extension: split at the last dot of the
    // whole path, "my.music/mp3" would become "my (2).music/mp3".
    const std::string folder = dir / "my.music";
    std::filesystem::create_directory(folder);
    const struct {
        std::vector<const char*> taken;
        const char* path;
        const char* unique;
    } cases[] = {
        {{"song.mp3"}, "song.mp3", "song (2).mp3"},
        {{"song.mp3", "song (2).mp3"}, "song.mp3", "song (3).mp3"},
        {{"a.b.mp3"}, "a.b.mp3", "a.b (2).mp3"},
        // A folder of that name is taken too.
        {{"clip.mp3", "clip (2).mp3/"}, "clip.mp3", "clip (3).mp3"},
        // Without an extension the number goes at the end, inside the same folder.
        {{"mp3"}, "mp3", "mp3 (2)"},
    };
    // The cases share one folder, so their order counts: "song (2).mp3" must be free in the first
    // and is made by the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        for (const char* name : c.taken) {
            const std::string path = folder + "/" + name;
            if (path.back() == '/')
                std::filesystem::create_directory(path);
            else
                std::ofstream(path) << "x";
        }
        EXPECT_EQ(MakeUniqueName(folder + "/" + c.path), folder + "/" + c.unique);
    }
}

} // namespace
