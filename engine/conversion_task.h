#pragma once
#include "engine/reader_process.h"
#include "engine/ring_buffer.h"
#include "engine/run_state.h"
#include "protocol/records.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The two rings between the stages: decoded samples to the effects, processed samples to
// the encoder.
struct StageRings {
    std::shared_ptr<SampleRing> decode;
    std::shared_ptr<SampleRing> encode;
};

// One chapter of a book converted to an MP3 of its own: the sample frames it covers at
// the source's rate (from the first one kept, end excluded), its number among the
// book's chapters (from 1) and the title it is tagged with.
struct SourcePart {
    uint64_t first = 0;
    uint64_t end = 0;
    uint32_t number = 0;
    uint32_t count = 0;
    std::string title;
};

// How many samples (over the source's channels) a reader may send for a task.
struct SampleBounds {
    uint64_t fewest = 0;
    uint64_t most = UINT64_MAX;
};

// One conversion: MP4 source to MP3 destination through three stage threads.
// Convert runs on a task owned by a shared_ptr: each stage thread holds the task, and
// the task holds the run state and the two rings it was started with, so a thread that
// is abandoned after its bound never touches anything freed or reused. Several tasks
// convert at once when each has a run state and rings of its own.
class CConversionTask : public std::enable_shared_from_this<CConversionTask> {
public:
    static constexpr uint32_t kNotSet = static_cast<uint32_t>(-1);

    CConversionTask() = default;
    CConversionTask(const CConversionTask& other);
    CConversionTask& operator=(const CConversionTask& other);

    std::string m_source;
    uint32_t m_sourceRate = kNotSet;
    uint32_t m_sourceChannels = kNotSet;
    std::string m_destination;
    uint32_t m_rate = kNotSet;
    uint32_t m_channels = kNotSet;
    uint64_t m_totalSamples = 0;
    // Set when the task converts one chapter of its source, not the whole.
    std::optional<SourcePart> m_part;
    std::atomic<bool> m_decoding{false};
    std::atomic<bool> m_processing{false};
    // Set once the whole source went into the decode ring.
    std::atomic<bool> m_sourceEnded{false};

    // Runs the job on the calling thread with the batch's run state and empty rings;
    // returns when the source stage has ended.
    bool Convert(std::shared_ptr<RunState> run, StageRings rings);
    bool CheckSource();
    // Starts the reader process on the opened source and takes its first records: the
    // source's properties and its tags (rendered as m_id3Tag), or the reader's refusal of
    // the file, which DecodeSource reports. False (the task failed) when the reader fails.
    bool StartReading();
    bool DecodeSource();
    bool RunEffects();
    // Effects thread: what of `count` processed samples goes to the encoder, the rest of
    // a part's lead-in being dropped first; returns the samples to skip.
    uint32_t DropLeadIn(uint32_t count);
    bool RunEncoder();
    bool EncodeMp3();
    float OutputSeconds(uint64_t samples) const;

    // What the stages work with, as Convert was given them.
    RunState& Run() const { return *m_run; }
    SampleRing& DecodeRing() const { return *m_rings.decode; }
    SampleRing& EncodeRing() const { return *m_rings.encode; }
    bool Running() const { return m_run->m_running.load(std::memory_order_acquire); }
    // Posts text at LogError, marks the task failed and clears m_running.
    void Fail(const std::string& text);
    // The same, with the system's description of systemError on the next line.
    void Fail(const std::string& text, int systemError);
    // True once a stage failed; a run stopped by a cancel alone has not failed.
    bool Failed() const { return m_failed.load(std::memory_order_acquire); }

    // The encoder keeping the MP3 and the batch abandoning the task are decided once,
    // first come first served: an abandoned task never renames its MP3 into place later,
    // and a task whose MP3 is being renamed is no longer abandoned.
    // Encoder: true when the complete MP3 may take its final name now.
    bool BeginKeepingOutput();
    // Encoder: the MP3 got its final name (kept), or is gone.
    void SettleOutput(bool kept);
    // Batch: true when the MP3 never gets a final name; false while it is being renamed
    // or once it has been.
    bool AbandonOutput();
    // True once the MP3's fate is final: kept, dropped or abandoned.
    bool OutputSettled() const;
    bool OutputKept() const;

    // The effects the chain was built with, in order, each with its argument
    // ("rate 32000"); complete once the effects thread has ended.
    const std::vector<std::string>& EffectChain() const { return m_effectChain; }

    // The MP3's ID3v2 tag, rendered before the stage threads start; empty for none. Its
    // chapters, if any, end at the length the source was estimated to give.
    const std::vector<uint8_t>& Id3Tag() const { return m_id3Tag; }
    // Encoder, once the MP3 holds outputFrames frames: the tag again, its last chapter
    // ending there; of Id3Tag's size. Empty when the tag marks no chapters.
    std::vector<uint8_t> FinalId3Tag(uint64_t outputFrames) const;

private:
    void StartStageThread(bool (CConversionTask::*body)(), ThreadSlot& slot);
    // Fails the task because the reader process failed; `cause` says how.
    void FailReader(const std::string& cause);
    // The reader's next record, in order; false when there is none (the task failed, or
    // the run stopped and the reader was ended).
    bool NextRecord(reader::RecordHeader& header, std::vector<uint8_t>& payload);
    // Ends a reader whose record broke the protocol and fails the task; always false.
    bool RefuseRecord(const std::string& why = "it sent a damaged record");
    // Shows what the ended reader wrote on its standard error, as lines of the reader's.
    void ReportReaderMessages();
    // Checks the probe record, keeps the book's chapters for the tag and logs what the
    // reader mended in the chapter list.
    bool TakeProbe(const std::vector<uint8_t>& payload);
    bool TakeTags(const std::vector<uint8_t>& payload);
    // Starts a reader on m_sourceFd and takes its hello; false (the task failed) when it
    // could not.
    bool LaunchReader(bool tags);
    // The probe and the tags, or the failure the reader sent instead.
    bool TakeOpeningRecords();
    // The reader ended while the tags were read: a fresh one reads the file without them,
    // and must send the probe it sent before. The log says the tags are left out.
    bool ReadWithoutTags(const std::vector<uint8_t>& probe);
    // Keeps the reader's failure record for DecodeSource to report.
    bool KeepFailure(const std::vector<uint8_t>& payload);
    std::vector<uint8_t> RenderTag(uint64_t outputFrames, std::vector<std::string>& warnings) const;
    bool TakeFailure(reader::FailureCode code);
    bool TakeEnd(const std::vector<uint8_t>& payload);

    std::shared_ptr<RunState> m_run;
    StageRings m_rings;
    std::vector<std::string> m_effectChain;
    std::atomic<bool> m_failed{false};
    enum class OutputFate : uint8_t { Open, Keeping, Kept, Dropped, Abandoned };
    std::atomic<OutputFate> m_outputFate{OutputFate::Open};
    // The opened source between CheckSource and the end of StartReading.
    int m_sourceFd = -1;
    std::shared_ptr<ReaderProcess> m_reader;
    reader::ConversionOrder m_order;
    std::vector<uint8_t> m_id3Tag;
    // What the tag is rendered from: the source's tags (or the part's), the version, and
    // the book's chapters (none for a part), as the reader sent them. The tags are kept
    // past the first rendering only when there are chapters to render again.
    reader::TagRecord m_tags;
    int m_tagVersion = 0;
    std::vector<reader::Chapter> m_chapters;
    // Of a part: the source frames before its first one that the reader decodes too, and
    // the output samples they make, which the effects drop (only the effects thread
    // counts them down, after StartReading set them).
    uint64_t m_leadInFrames = 0;
    uint64_t m_leadOutSamples = 0;
    // What the reader's probe record lets it send, and what it sent so far.
    SampleBounds m_samplesExpected;
    uint64_t m_samplesTaken = 0;
    // The failure the reader sent before the stages started.
    std::optional<reader::FailureCode> m_pendingFailure;
};

// Which bits of every decoded sample are kept.
extern uint32_t g_sampleMask;

// The name the encoder library is loaded by.
extern const char* const kEncoderLibraryName;
