// The tag copy on arbitrary bytes as the source MP4: TagLib's walk of the atoms and the
// ilst, the checks that drop damaged items, and the ID3v2 tag written into a scratch MP3.
#include "engine/id3_tags.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/fuzz_tags-XXXXXX";
        return std::string(mkdtemp(name) ? name : "/tmp");
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string source = ScratchFolder() + "/in.mp4";
    const std::string mp3 = ScratchFolder() + "/out.mp3";
    static const uint8_t kNothing = 0;
    if (!WriteFile(source, data, size) || !WriteFile(mp3, &kNothing, 0))
        return 0;
    std::vector<std::string> warnings;
    CopyMp4Tags(source, mp3, kId3v24, warnings);
    return 0;
}
