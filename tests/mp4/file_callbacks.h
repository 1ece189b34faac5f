#pragma once
// The reader opened on a file on disk through stdio callbacks, as the engine opens it.
#include "reader/mp4/mp4ff.h"

#include <cstdio>
#include <cstdlib>
#include <string>

class OpenedMp4 {
public:
    explicit OpenedMp4(const std::string& path) : m_file(std::fopen(path.c_str(), "rb"))
    {
        m_callbacks.read = [](void* user, void* buffer, uint32_t length) {
            return static_cast<uint32_t>(std::fread(buffer, 1, length, static_cast<FILE*>(user)));
        };
        m_callbacks.seek = [](void* user, uint64_t position) {
            return static_cast<uint32_t>(std::fseek(static_cast<FILE*>(user), static_cast<long>(position), SEEK_SET));
        };
        m_callbacks.user_data = m_file;
        m_reader = m_file ? mp4ff_open_read(&m_callbacks) : nullptr;
    }
    ~OpenedMp4()
    {
        mp4ff_close(m_reader);
        if (m_file)
            std::fclose(m_file);
    }
    OpenedMp4(const OpenedMp4&) = delete;
    OpenedMp4& operator=(const OpenedMp4&) = delete;

    mp4ff_t* get() const { return m_reader; }

private:
    FILE* m_file;
    mp4ff_callback_t m_callbacks{};
    mp4ff_t* m_reader = nullptr;
};

// The bytes of one sample as the reader returns them; empty when it returns none.
inline std::string Sample(mp4ff_t* file, int track, int sample)
{
    unsigned char* data = nullptr;
    unsigned int size = 0;
    const int32_t got = mp4ff_read_sample(file, track, sample, &data, &size);
    std::string bytes(reinterpret_cast<char*>(data), got > 0 ? size : 0);
    std::free(data);
    return bytes;
}
