#include "engine/conversion_task.h"
#include "engine/encoder_config.h"
#include "engine/encoder_library.h"
#include "engine/messages.h"
#include "engine/output_file.h"
#include "protocol/sample_conversion.h"
#include "settings/encoder_settings.h"
#include "platform/format_text.h"
#include "platform/message_box.h"
#include "platform/part_file.h"
#include "platform/ticks.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

float Percent(uint64_t done, uint64_t total)
{
    return total == 0 ? 0.0f : static_cast<float>(static_cast<double>(done) * 100.0 / static_cast<double>(total));
}

void ReportProgress(const CConversionTask& task, bool final)
{
    RunState& run = task.Run();
    run.ReportProgress(Percent(run.m_fileDone, task.m_totalSamples), Percent(run.m_overallDone, run.m_overallTotal), final);
}

// One open encoding stream and its destination file, from the first chunk to the tag.
class Mp3Encoding {
public:
    Mp3Encoding(CConversionTask& task, const EncoderEntryPoints& lame, FilePtr file, std::string fileName,
                HBE_STREAM stream, uint32_t chunk, uint32_t outputBytes)
        : m_task(task), m_lame(lame), m_file(std::move(file)), m_fileName(std::move(fileName)), m_stream(stream),
          m_chunk(chunk),
          m_mono(task.m_channels == 1), m_output(outputBytes), m_samples(chunk),
          m_left(m_mono ? chunk : chunk / 2), m_right(m_mono ? 0 : chunk / 2)
    {
    }

    // Runs until the input ends or the run stops; false when the encoder failed.
    bool EncodeAll();
    // True once the last chunk was read: the encoder saw every sample its input had.
    bool InputEnded() const { return m_inputEnded; }
    // Flushes and closes the file and writes the Info frame; false when any of it failed.
    bool Finish();

private:
    bool NextChunk(uint32_t& n, bool& last);
    bool EncodeChunk(uint32_t n);
    uint32_t SplitChannels(uint32_t n);
    void Write(uint32_t bytes);
    void WriteFailed();
    bool WriteInfoFrame();
    void WriteFinalTag();

    CConversionTask& m_task;
    const EncoderEntryPoints& m_lame;
    FilePtr m_file;
    std::string m_fileName;
    HBE_STREAM m_stream;
    uint32_t m_chunk;
    bool m_mono;
    bool m_writeFailed = false;
    bool m_inputEnded = false;
    uint64_t m_encodedSamples = 0;
    std::vector<uint8_t> m_output;
    std::vector<int32_t> m_samples;
    std::vector<float> m_left;
    std::vector<float> m_right;
};

bool Mp3Encoding::EncodeAll()
{
    RunState& run = m_task.Run();
    uint32_t lastReport = GetTickCount();
    while (m_task.Running()) {
        if (run.m_paused.load(std::memory_order_acquire)) {
            Sleep(100);
            continue;
        }
        const uint32_t now = GetTickCount();
        if (now - lastReport > 100) {
            lastReport = now;
            ReportProgress(m_task, false);
        }
        uint32_t n = 0;
        bool last = false;
        if (!NextChunk(n, last)) {
            Sleep(1);
            continue;
        }
        if (!EncodeChunk(n))
            return false;
        if (last) {
            m_inputEnded = true;
            break;
        }
    }
    return true;
}

// A whole chunk, or once both producers have ended whatever is left (possibly nothing).
bool Mp3Encoding::NextChunk(uint32_t& n, bool& last)
{
    SampleRing& ring = m_task.EncodeRing();
    n = m_chunk;
    if (ring.Readable(0) >= m_chunk)
        return true;
    if (m_task.m_decoding.load(std::memory_order_acquire) || m_task.m_processing.load(std::memory_order_acquire))
        return false;
    // Measured again: the ring may have grown to a whole chunk since the first look.
    const uint32_t left = ring.Readable(0);
    if (left < m_chunk) {
        n = left;
        last = true;
    }
    return true;
}

bool Mp3Encoding::EncodeChunk(uint32_t n)
{
    m_task.EncodeRing().Read(m_samples.data(), n, 0);
    const uint32_t perChannel = SplitChannels(n);
    uint32_t produced = 0;
    if (BE_ERR r = m_lame.encodeChunk(m_stream, perChannel, m_left.data(), m_mono ? nullptr : m_right.data(),
                                      m_output.data(), &produced)) {
        m_lame.closeStream(m_stream);
        m_task.Fail("beEncodeChunk() failed (" + std::to_string(r) + ")");
        return false;
    }
    Write(produced);
    m_encodedSamples += n;
    RunState& run = m_task.Run();
    run.m_fileDone += n;
    run.m_overallDone += n;
    const float secs = m_task.OutputSeconds(n);
    AddSeconds(run.m_fileSeconds, secs);
    AddSeconds(run.m_overallSeconds, secs);
    return true;
}

uint32_t Mp3Encoding::SplitChannels(uint32_t n)
{
    if (m_mono) {
        SamplesToFloats(m_samples.data(), n, m_left.data());
        return n;
    }
    SplitToFloats(m_samples.data(), n / 2, m_left.data(), m_right.data());
    return n / 2;
}

void Mp3Encoding::Write(uint32_t bytes)
{
    if (bytes > 0 && std::fwrite(m_output.data(), 1, bytes, m_file.get()) != bytes)
        WriteFailed();
}

// Once per file: the first failure is the one whose reason the user needs.
void Mp3Encoding::WriteFailed()
{
    const int error = errno;
    if (m_writeFailed)
        return;
    m_writeFailed = true;
    m_task.Fail("Output file write error", error);
}

// The library reopens the file to write the frame; it leaves errno set when that failed.
bool Mp3Encoding::WriteInfoFrame()
{
    errno = 0;
    const BE_ERR r = m_lame.writeInfoTag ? m_lame.writeInfoTag(m_stream, m_fileName.c_str())
                                         : m_lame.writeVbrHeader(m_fileName.c_str());
    if (r == BE_ERR_SUCCESSFUL)
        return true;
    if (errno == 0)
        errno = EIO;
    WriteFailed();
    return false;
}

// The tag went out before the length of the sound was known: the chapters it marks end
// where the source was estimated to end. Now that the MP3's length is known, the tag is
// written again in its place, its last chapter ending with the sound. A tag that would
// not fit its place exactly keeps the estimate.
void Mp3Encoding::WriteFinalTag()
{
    const uint32_t channels = m_mono ? 1 : 2;
    const std::vector<uint8_t> tag = m_task.FinalId3Tag(m_encodedSamples / channels);
    if (tag.empty() || tag.size() != m_task.Id3Tag().size())
        return;
    if (std::fflush(m_file.get()) != 0 || std::fseek(m_file.get(), 0, SEEK_SET) != 0 ||
        std::fwrite(tag.data(), 1, tag.size(), m_file.get()) != tag.size())
        WriteFailed();
}

bool Mp3Encoding::Finish()
{
    uint32_t produced = 0;
    if (BE_ERR r = m_lame.deinitStream(m_stream, m_output.data(), &produced)) {
        m_lame.closeStream(m_stream);
        m_task.Fail("beExitStream failed (" + std::to_string(r) + ")");
        return false;
    }
    Write(produced);
    m_lame.closeStream(m_stream);
    WriteFinalTag();
    // Buffered bytes reach the file only now; losing them is a write error too.
    if (std::fclose(m_file.release()) != 0)
        WriteFailed();
    if (m_writeFailed || m_task.Failed())
        return false;
    return WriteInfoFrame();
}

// The settings offer every bitrate at every rate; the encoder takes the nearest one that
// the output rate allows, and says so.
uint32_t EncoderBitrate(const CConversionTask& task)
{
    const auto chosen = static_cast<uint32_t>(SettingsBitrate(g_settings));
    const uint32_t used = NearestBitrate(task.m_rate, chosen);
    if (used != chosen)
        task.Run().PostLog(FormatText("%u kbit/s is not available at %u Hz; the file is encoded at %u kbit/s.", chosen,
                                      task.m_rate, used),
                           LogWarning);
    return used;
}

// Puts the tag rendered from the source's tags at the start of the new MP3, in front of
// its first frame (the Info frame, written last, follows it); false (the task failed,
// with the system's reason) when it could not be written.
bool WriteId3Tag(CConversionTask& task, FILE* file)
{
    const std::vector<uint8_t>& tag = task.Id3Tag();
    if (tag.empty() || std::fwrite(tag.data(), 1, tag.size(), file) == tag.size())
        return true;
    task.Fail("Error writing the tag of " + task.m_destination, errno);
    return false;
}

} // namespace

bool CConversionTask::RunEncoder()
{
    try {
        return EncodeMp3();
    } catch (...) {
        Fail("An error occurred while encoding " + m_destination);
        return false;
    }
}

bool CConversionTask::EncodeMp3()
{
    void* library = LoadEncoderLibrary();
    if (!library) {
        // Cleared before the box, so the task ends as failed however long the box stays.
        Fail(std::string("Error loading ") + kEncoderLibraryName);
        ShowMessageBox(std::string("Error Loading ") + kEncoderLibraryName, MB_OK | MB_ICONERROR);
        return false;
    }
    const EncoderEntryPoints lame = FindEncoderEntryPoints(library);
    if (!lame.Complete()) {
        Fail("Unable to get LAME interfaces");
        ShowMessageBox("Unable to Get LAME Interfaces", MB_OK | MB_ICONERROR);
        return false;
    }
    BE_CONFIG config = MakeEncoderConfig(m_rate, m_channels, EncoderBitrate(*this), WantsJointStereo(g_settings));
    PartFile part;
    FilePtr file(CreateOutputFile(*this, part));
    if (!file)
        return false;
    if (!WriteId3Tag(*this, file.get())) {
        file.reset();
        DiscardOutputFile(*this, part);
        return false;
    }
    uint32_t chunk = 0;
    uint32_t outputBytes = 0;
    HBE_STREAM stream = 0;
    if (BE_ERR r = lame.initStream(&config, &chunk, &outputBytes, &stream)) {
        Fail("Error opening encoding stream (" + std::to_string(r) + ")");
        lame.closeStream(stream);
        file.reset();
        DiscardOutputFile(*this, part);
        return false;
    }
    Mp3Encoding encoding(*this, lame, std::move(file), part.Path(), stream, chunk, outputBytes);
    const bool encoded = encoding.EncodeAll() && encoding.Finish();
    // Only the whole source is kept: a shortened MP3 that plays well would pass for a
    // complete one, so a cancel leaves nothing, as a failure does. A run still going
    // means no stage stopped early.
    const bool whole = encoded && encoding.InputEnded() && m_sourceEnded.load(std::memory_order_acquire) && Running();
    if (!whole) {
        DiscardOutputFile(*this, part);
        return false;
    }
    // Before the rename, so that nothing is left to do once the file has its name.
    ReportProgress(*this, true);
    return KeepOutputFile(*this, part);
}
