/*
 * Follows a stream handle through opening, encoding, flushing, closing and tagging, and checks
 * which calls each state accepts. After a flush the handle is released only when both the close
 * and the tag step have been made, in either order; a stream closed without a flush is released at
 * once. The tests also pin down which files the tag writer agrees to touch, what it leaves in
 * errno, and that two streams can be encoded in parallel.
 */
#include "lame_api.h"
#include "mp3_checks.h"
#include "temp_dir.h"
#include "tone_encoder.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// Every entry point that takes a handle, called with it; all must say BE_ERR_INVALID_HANDLE.
void ExpectHandleRefusedEverywhere(HBE_STREAM handle)
{
    // The buffers are real and large enough for 1152 samples, so the handle is the only thing
    // wrong with the chunk and flush calls.
    const EncoderEntryPoints& lame = Lame();
    std::vector<uint8_t> out(16384);
    std::vector<float> samples(1152);
    uint32_t bytes = 0;
    EXPECT_EQ(lame.encodeChunk(handle, 1152, samples.data(), samples.data(), out.data(), &bytes), BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(lame.deinitStream(handle, out.data(), &bytes), BE_ERR_INVALID_HANDLE);
    // The path does not exist either, yet the handle's code is expected: the handle has to be
    // judged before the file, whose own failure gives BE_ERR_INVALID_FORMAT_PARAMETERS.
    EXPECT_EQ(lame.writeInfoTag(handle, "/nonexistent/x.mp3"), BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(lame.closeStream(handle), BE_ERR_INVALID_HANDLE);
}

HBE_STREAM OpenStream()
{
    BE_CONFIG config = MakeEncoderConfig(44100, 2, 128);
    uint32_t samples = 0, bufferSize = 0;
    HBE_STREAM stream = 0;
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_EQ(Lame().initStream(&config, &samples, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
    return stream;
}

class StreamLifecycle : public ::testing::Test {
protected:
    // A failed assertion in SetUp makes the framework skip the test body, so the bodies can call
    // the entry points without checking them again.
    void SetUp() override { ASSERT_TRUE(Lame().Complete()); }
    TempDir m_dir;
};

TEST_F(StreamLifecycle, MadeUpAndReleasedHandlesAreRefused)
{
    ExpectHandleRefusedEverywhere(0);
    ExpectHandleRefusedEverywhere(0xDEADBEEF);

    // Closed before any flush: there is no tag to wait for, so the handle goes at once.
    const HBE_STREAM stream = OpenStream();
    ASSERT_EQ(Lame().closeStream(stream), BE_ERR_SUCCESSFUL);
    ExpectHandleRefusedEverywhere(stream);
}

TEST_F(StreamLifecycle, ClosedStreamWaitsForItsTagThenGoes)
{
    const std::string path = m_dir / "tone.mp3";
    const EncodedStream stream = EncodeTone(MakeEncoderConfig(44100, 2, 128), path, 1.0);
    ASSERT_EQ(stream.error, BE_ERR_SUCCESSFUL);
    std::vector<uint8_t> out(stream.outputBufferSize);
    std::vector<float> samples(1152);
    uint32_t bytes = 0;
    // EncodeTone has already flushed and closed this stream. In that state more samples and a
    // second close are refused, while the tag step below still finds the handle.
    EXPECT_EQ(Lame().encodeChunk(stream.handle, 1152, samples.data(), samples.data(), out.data(), &bytes),
              BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(Lame().closeStream(stream.handle), BE_ERR_INVALID_HANDLE);

    ASSERT_EQ(Lame().writeInfoTag(stream.handle, path.c_str()), BE_ERR_SUCCESSFUL);
    EXPECT_TRUE(HasInfoTag(path));
    ExpectHandleRefusedEverywhere(stream.handle);
}

TEST_F(StreamLifecycle, TagBeforeCloseIsWrittenAndTheCloseReleases)
{
    const std::string path = m_dir / "tone.mp3";
    // The last argument leaves the stream flushed but open.
    const EncodedStream stream = EncodeTone(MakeEncoderConfig(44100, 2, 128), path, 1.0, false);
    ASSERT_EQ(stream.error, BE_ERR_SUCCESSFUL);

    // Writing the tag first does not release the handle, as the successful close after it shows;
    // only then is the handle refused everywhere.
    ASSERT_EQ(Lame().writeInfoTag(stream.handle, path.c_str()), BE_ERR_SUCCESSFUL);
    EXPECT_EQ(Lame().closeStream(stream.handle), BE_ERR_SUCCESSFUL);
    ExpectCbrTone(path, {44100, 2, 128, stream.samplesPerChannel});
    ExpectHandleRefusedEverywhere(stream.handle);
}

TEST_F(StreamLifecycle, VbrHeaderTagsTheLastClosedStream)
{
    const std::string first = m_dir / "first.mp3";
    const std::string last = m_dir / "last.mp3";
    const EncodedStream a = EncodeTone(MakeEncoderConfig(44100, 2, 128), first, 0.5);
    // Closed after the first stream, which makes this the one writeVbrHeader refers to, as that
    // call takes a file name but no handle. The two formats differ, so tag data from the wrong
    // stream would not fit this file.
    const EncodedStream b = EncodeTone(MakeEncoderConfig(22050, 1, 64), last, 1.0);
    ASSERT_EQ(a.error, BE_ERR_SUCCESSFUL);
    ASSERT_EQ(b.error, BE_ERR_SUCCESSFUL);

    ASSERT_EQ(Lame().writeVbrHeader(last.c_str()), BE_ERR_SUCCESSFUL);
    ExpectCbrTone(last, {22050, 1, 64, b.samplesPerChannel});
    EXPECT_FALSE(HasInfoTag(first));
    // The first call used up the last closed stream. A repeat must not fall back to the earlier
    // one, although that still waits for its tag.
    EXPECT_EQ(Lame().writeVbrHeader(last.c_str()), BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(Lame().writeInfoTag(b.handle, last.c_str()), BE_ERR_INVALID_HANDLE);

    // The earlier stream still waits for its own tag.
    ASSERT_EQ(Lame().writeInfoTag(a.handle, first.c_str()), BE_ERR_SUCCESSFUL);
    EXPECT_TRUE(HasInfoTag(first));
}

struct TagTarget {
    const char* name;
    bool exists;
    std::string content;
    int error; // the errno the failed tag step leaves, so the caller can say why
};

// StreamLifecycle already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class TagTargets : public StreamLifecycle, public ::testing::WithParamInterface<TagTarget> {};

TEST_P(TagTargets, TagGoesOnlyOverAnEncodedFile)
{
    const std::string encoded = m_dir / "tone.mp3";
    const EncodedStream stream = EncodeTone(MakeEncoderConfig(44100, 2, 128), encoded, 0.5);
    ASSERT_EQ(stream.error, BE_ERR_SUCCESSFUL);
    const std::string other = m_dir / "other.mp3";
    if (GetParam().exists)
        std::ofstream(other, std::ios::binary) << GetParam().content;

    // Successful calls need not reset errno, so an old value could otherwise pass for the one
    // expected.
    errno = 0;
    EXPECT_EQ(Lame().writeInfoTag(stream.handle, other.c_str()), BE_ERR_INVALID_FORMAT_PARAMETERS);
    EXPECT_EQ(errno, GetParam().error);
    // A refused file must keep its content byte for byte, and a missing one must not be created by
    // the attempt.
    if (GetParam().exists) {
        const auto bytes = ReadFileBytes(other);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), GetParam().content);
    } else {
        EXPECT_FALSE(std::filesystem::exists(other));
    }
    // The tag step was made: the stream is gone, failure or not.
    ExpectHandleRefusedEverywhere(stream.handle);
}

// "Short" has 10 bytes. "NotAFrame" has 4000, so size is no excuse there, but it begins with 'x'
// (0x78) where a frame needs 0xFF.
INSTANTIATE_TEST_SUITE_P(Files, TagTargets,
                         ::testing::Values(TagTarget{"Missing", false, "", ENOENT},
                                           TagTarget{"Short", true, "not an mp3", EINVAL},
                                           TagTarget{"NotAFrame", true, std::string(4000, 'x'), EINVAL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamLifecycle, TwoStreamsEncodeAtOnceOnTwoThreads)
{
    const std::string stereo = m_dir / "stereo.mp3";
    const std::string mono = m_dir / "mono.mp3";
    EncodedStream a, b;
    std::thread first([&] { a = EncodeTone(MakeEncoderConfig(44100, 2, 128), stereo, 2.0); });
    std::thread second([&] { b = EncodeTone(MakeEncoderConfig(22050, 1, 64), mono, 2.0); });
    // Both results are written by the threads, so they may be read only after the joins.
    first.join();
    second.join();
    ASSERT_EQ(a.error, BE_ERR_SUCCESSFUL);
    ASSERT_EQ(b.error, BE_ERR_SUCCESSFUL);
    // Either stream may have been closed last, so the tags go by handle and not through
    // writeVbrHeader. They are written from a thread other than the one that encoded.
    ASSERT_EQ(Lame().writeInfoTag(a.handle, stereo.c_str()), BE_ERR_SUCCESSFUL);
    ASSERT_EQ(Lame().writeInfoTag(b.handle, mono.c_str()), BE_ERR_SUCCESSFUL);

    ExpectCbrTone(stereo, {44100, 2, 128, a.samplesPerChannel});
    ExpectCbrTone(mono, {22050, 1, 64, b.samplesPerChannel});
}

} // namespace

namespace {

// The tag writer re-opens the file by name; a symbolic link put in its place (even one to
// the very file just encoded) is not followed.
TEST_F(StreamLifecycle, TagIsNeverWrittenThroughASymbolicLink)
{
    const std::string encoded = m_dir / "tone.mp3";
    const EncodedStream stream = EncodeTone(MakeEncoderConfig(44100, 2, 128), encoded, 0.5);
    ASSERT_EQ(stream.error, BE_ERR_SUCCESSFUL);
    const std::string link = m_dir / "link.mp3";
    std::filesystem::create_symlink(encoded, link);
    // Taken before the attempt. The link leads to a proper encoded file, so the content cannot be
    // the reason for the refusal, and any write through the link would show as a difference.
    const auto before = ReadFileBytes(encoded);

    EXPECT_EQ(Lame().writeInfoTag(stream.handle, link.c_str()), BE_ERR_INVALID_FORMAT_PARAMETERS);
    EXPECT_EQ(ReadFileBytes(encoded), before);
    EXPECT_FALSE(HasInfoTag(encoded));
}

} // namespace
