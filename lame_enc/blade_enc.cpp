#include "lame_enc/blade_enc.h"

#include "lame_enc/config_check.h"
#include "lame_enc/encoder_setup.h"
#include "lame_enc/info_tag.h"
#include "lame_enc/stream_registry.h"

#include <cstring>

namespace {

// LAME's rule for a buffer that holds the worst case of one call.
uint32_t WorstCaseBytes(uint32_t samplesPerChannel)
{
    return (5 * samplesPerChannel + 3) / 4 + 7200;
}

BE_ERR FromLameResult(int result)
{
    return result == -1 ? BE_ERR_BUFFER_TOO_SMALL : BE_ERR_INVALID_FORMAT_PARAMETERS;
}

std::shared_ptr<Stream> NewStream(lame_t encoder)
{
    auto stream = std::make_shared<Stream>();
    stream->encoder = encoder;
    stream->channels = static_cast<uint32_t>(lame_get_num_channels(encoder));
    stream->samplesPerChunk = static_cast<uint32_t>(lame_get_framesize(encoder)) * stream->channels;
    stream->outputBufferSize = WorstCaseBytes(stream->samplesPerChunk / stream->channels);
    return stream;
}

std::vector<uint8_t> TagFrameOf(lame_t encoder)
{
    // Asked with no room, LAME answers the size it needs.
    std::vector<uint8_t> frame(lame_get_lametag_frame(encoder, nullptr, 0));
    if (!frame.empty() && lame_get_lametag_frame(encoder, frame.data(), frame.size()) != frame.size())
        frame.clear();
    return frame;
}

// The calls that hand out MP3 bytes check their output parameters, then the handle.
BE_ERR FindForOutput(HBE_STREAM handle, uint8_t* output, uint32_t* outputBytes, std::shared_ptr<Stream>& stream)
{
    if (!output || !outputBytes)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    *outputBytes = 0;
    stream = StreamRegistry::Instance().Find(handle);
    return stream ? BE_ERR_SUCCESSFUL : BE_ERR_INVALID_HANDLE;
}

} // namespace

BE_ERR beInitStream(BE_CONFIG* config, uint32_t* samplesPerChunk, uint32_t* outputBufferSize,
                    HBE_STREAM* stream)
{
    if (!config || !samplesPerChunk || !outputBufferSize || !stream)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    *samplesPerChunk = 0;
    *outputBufferSize = 0;
    *stream = 0;
    if (const BE_ERR refused = CheckConfig(config))
        return refused;

    BE_CONFIG checked;
    std::memcpy(&checked, config, sizeof checked);
    lame_t encoder = OpenEncoder(checked);
    if (!encoder)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    auto opened = NewStream(encoder);
    *samplesPerChunk = opened->samplesPerChunk;
    *outputBufferSize = opened->outputBufferSize;
    *stream = StreamRegistry::Instance().Add(std::move(opened));
    return BE_ERR_SUCCESSFUL;
}

BE_ERR beEncodeChunkFloatS16NI(HBE_STREAM handle, uint32_t samplesPerChannel, float* left,
                               float* right, uint8_t* output, uint32_t* outputBytes)
{
    std::shared_ptr<Stream> stream;
    if (const BE_ERR refused = FindForOutput(handle, output, outputBytes, stream))
        return refused;
    std::lock_guard guard(stream->lock);
    if (stream->closed || stream->flushed)
        return BE_ERR_INVALID_HANDLE;
    // The output size promised at init holds for one chunk, not more.
    if (samplesPerChannel > stream->samplesPerChunk / stream->channels)
        return BE_ERR_BUFFER_TOO_SMALL;
    if (samplesPerChannel == 0)
        return BE_ERR_SUCCESSFUL;
    if (!left || (stream->channels == 2 && !right))
        return BE_ERR_INVALID_FORMAT_PARAMETERS;

    const int bytes = lame_encode_buffer_float(stream->encoder, left, stream->channels == 2 ? right : left,
                                               static_cast<int>(samplesPerChannel), output,
                                               static_cast<int>(stream->outputBufferSize));
    if (bytes < 0)
        return FromLameResult(bytes);
    *outputBytes = static_cast<uint32_t>(bytes);
    return BE_ERR_SUCCESSFUL;
}

BE_ERR beDeinitStream(HBE_STREAM handle, uint8_t* output, uint32_t* outputBytes)
{
    std::shared_ptr<Stream> stream;
    if (const BE_ERR refused = FindForOutput(handle, output, outputBytes, stream))
        return refused;
    std::lock_guard guard(stream->lock);
    if (stream->closed)
        return BE_ERR_INVALID_HANDLE;
    if (stream->flushed)
        return BE_ERR_SUCCESSFUL;
    const int bytes = lame_encode_flush(stream->encoder, output, static_cast<int>(stream->outputBufferSize));
    if (bytes < 0)
        return FromLameResult(bytes);
    stream->flushed = true;
    *outputBytes = static_cast<uint32_t>(bytes);
    return BE_ERR_SUCCESSFUL;
}

// A flushed stream waits after its close for the tag step, holding only its tag frame.
// A stream closed unflushed was abandoned: it has no valid tag and goes at once.
BE_ERR beCloseStream(HBE_STREAM handle)
{
    auto& registry = StreamRegistry::Instance();
    const auto stream = registry.Find(handle);
    if (!stream)
        return BE_ERR_INVALID_HANDLE;
    std::lock_guard guard(stream->lock);
    if (stream->closed)
        return BE_ERR_INVALID_HANDLE;
    stream->closed = true;
    const bool awaitsTag = stream->flushed && !stream->tagWritten;
    if (awaitsTag)
        stream->tagFrame = TagFrameOf(stream->encoder);
    stream->CloseEncoder();
    if (awaitsTag)
        registry.SetLastClosed(handle);
    else
        registry.Release(handle);
    return BE_ERR_SUCCESSFUL;
}

// The tag step is made once per stream: a closed stream is released by it whatever the
// outcome, an open one is released by its close.
BE_ERR beWriteInfoTag(HBE_STREAM handle, const char* mp3FileName)
{
    auto& registry = StreamRegistry::Instance();
    const auto stream = registry.Find(handle);
    if (!stream)
        return BE_ERR_INVALID_HANDLE;
    std::vector<uint8_t> frame;
    {
        std::lock_guard guard(stream->lock);
        if (stream->tagWritten)
            return BE_ERR_INVALID_HANDLE;
        stream->tagWritten = true;
        if (stream->closed) {
            frame = std::move(stream->tagFrame);
            registry.Release(handle);
        } else {
            frame = TagFrameOf(stream->encoder);
        }
    }
    if (!mp3FileName)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    // Without a tag frame (none was asked for) there is nothing to write.
    return frame.empty() ? BE_ERR_SUCCESSFUL : WriteTagFrame(mp3FileName, frame);
}

BE_ERR beWriteVBRHeader(const char* mp3FileName)
{
    return beWriteInfoTag(StreamRegistry::Instance().LastClosed(), mp3FileName);
}
