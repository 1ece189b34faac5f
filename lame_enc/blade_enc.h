#pragma once
// The encoder library's interface: a BladeEnc-style configuration record and entry
// points with C linkage, loaded by name at run time.
#include <cstdint>

extern "C" {

using HBE_STREAM = uintptr_t;
using BE_ERR = uint32_t;

constexpr BE_ERR BE_ERR_SUCCESSFUL = 0x00000000;
constexpr BE_ERR BE_ERR_INVALID_FORMAT = 0x00000001;
constexpr BE_ERR BE_ERR_INVALID_FORMAT_PARAMETERS = 0x00000002;
constexpr BE_ERR BE_ERR_NO_MORE_HANDLES = 0x00000003;
constexpr BE_ERR BE_ERR_INVALID_HANDLE = 0x00000004;
constexpr BE_ERR BE_ERR_BUFFER_TOO_SMALL = 0x00000005;

constexpr uint32_t BE_CONFIG_LAME = 256;
constexpr int32_t BE_MP3_MODE_STEREO = 0;
constexpr int32_t BE_MP3_MODE_JSTEREO = 1;
constexpr int32_t BE_MP3_MODE_DUALCHANNEL = 2;
constexpr int32_t BE_MP3_MODE_MONO = 3;

#pragma pack(push, 1)
struct BE_CONFIG {
    uint32_t dwConfig;
    uint32_t dwStructVersion;
    uint32_t dwStructSize;
    uint32_t dwSampleRate;
    uint32_t dwReSampleRate;
    int32_t nMode;
    uint32_t dwBitrate;
    uint32_t dwMaxBitrate;
    int32_t nPreset;
    uint32_t dwMpegVersion;
    uint32_t dwPsyModel;
    uint32_t dwEmphasis;
    int32_t bPrivate;
    int32_t bCRC;
    int32_t bCopyright;
    int32_t bOriginal;
    int32_t bWriteVBRHeader;
    int32_t bEnableVBR;
    int32_t nVBRQuality;
    uint32_t dwVbrAbr_bps;
    int32_t nVbrMethod;
    int32_t bNoRes;
    int32_t bStrictIso;
    uint16_t nQuality;
    uint8_t btReserved[237];
};
#pragma pack(pop)
static_assert(sizeof(BE_CONFIG) == 331, "the record is 331 bytes, byte-packed");

using BEINITSTREAM = BE_ERR (*)(BE_CONFIG* config, uint32_t* samplesPerChunk,
                                uint32_t* outputBufferSize, HBE_STREAM* stream);
using BEENCODECHUNKFLOATS16NI = BE_ERR (*)(HBE_STREAM stream, uint32_t samplesPerChannel,
                                           float* left, float* right, uint8_t* output,
                                           uint32_t* outputBytes);
using BEDEINITSTREAM = BE_ERR (*)(HBE_STREAM stream, uint8_t* output, uint32_t* outputBytes);
using BECLOSESTREAM = BE_ERR (*)(HBE_STREAM stream);
using BEWRITEVBRHEADER = BE_ERR (*)(const char* mp3FileName);
using BEWRITEINFOTAG = BE_ERR (*)(HBE_STREAM stream, const char* mp3FileName);

// liblame_enc.so: constant-bitrate Layer III over LAME.
//
// beInitStream refuses a record of another kind (BE_ERR_INVALID_FORMAT), one shorter than
// this record, a rate that is not an MPEG rate, a bitrate the rate's MPEG version lacks,
// an unknown mode or a VBR request (BE_ERR_INVALID_FORMAT_PARAMETERS); it then gives
// handle 0. It answers one frame's samples times the channels per chunk and an output
// buffer that holds the worst case of one chunk and of the flush.
//
// A handle serves one stream and is never reused. After beDeinitStream and beCloseStream
// the stream waits for its tag step: beWriteInfoTag with its handle, or beWriteVBRHeader
// for the last stream so closed. The tag step releases it, whether the file could be
// tagged or not; a stream closed without a flush has no tag and is released by the close.
// Calls on a released or unknown handle give BE_ERR_INVALID_HANDLE. The tag goes only over
// an existing file that starts with this stream's frames; where a frame is too small to
// hold it (8 kbit/s at 8000 Hz) LAME makes none and the tag step writes nothing.
BE_ERR beInitStream(BE_CONFIG* config, uint32_t* samplesPerChunk, uint32_t* outputBufferSize,
                    HBE_STREAM* stream);
BE_ERR beEncodeChunkFloatS16NI(HBE_STREAM stream, uint32_t samplesPerChannel, float* left,
                               float* right, uint8_t* output, uint32_t* outputBytes);
BE_ERR beDeinitStream(HBE_STREAM stream, uint8_t* output, uint32_t* outputBytes);
BE_ERR beCloseStream(HBE_STREAM stream);
BE_ERR beWriteVBRHeader(const char* mp3FileName);
BE_ERR beWriteInfoTag(HBE_STREAM stream, const char* mp3FileName);
}
