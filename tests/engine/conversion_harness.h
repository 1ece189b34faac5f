#pragma once
#include "engine/conversion_task.h"
#include "engine/messages.h"
#include "settings/encoder_settings.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/ticks.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Generous, because the sanitizer builds are slow; waits poll and end as soon as they can.
constexpr uint32_t kBoundMs = 120000;

struct LogLine {
    int level;
    std::string text;
};

// Records message boxes from any thread instead of showing them.
class BoxRecorder final : public MessageBoxes {
public:
    int Show(const std::string& text, const std::string& caption, unsigned flags) override;
    std::vector<std::pair<std::string, unsigned>> Shown();

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::string, unsigned>> m_shown;
};

// Runs the stand-in reader instead of the real one while it is in scope, and with a
// tighter silence bound where one is given.
class StandInReader {
public:
    explicit StandInReader(uint32_t silenceMs = 0);
    ~StandInReader();

private:
    bool m_silenceSet;
};

// What the batch worker saw of one task.
struct TaskOutcome {
    std::atomic<bool> converted{false};
    std::atomic<bool> effectsStarted{false};
    std::atomic<bool> encoderStarted{false};
    std::atomic<bool> effectsEnded{false};
    std::atomic<bool> encoderEnded{false};
};

// Plays the batch worker for one task: a run state whose message target records what the
// stages report, fresh rings, Convert on a worker thread, then bounded waits for the
// effects and encoder threads. The test thread pumps the messages, as a window would.
class ConversionHarness {
public:
    explicit ConversionHarness(int16_t lameBits = 11);
    ~ConversionHarness();

    // A task whose source format is what the media probe reads from the file.
    std::shared_ptr<CConversionTask> Task(const std::string& source, const std::string& destination,
                                          uint32_t channels, uint32_t rate, uint64_t expectedFrames = 0);

    void Start(std::shared_ptr<CConversionTask> task);
    // Pumps messages until the worker has ended; false when it overstays the bound.
    bool Finish();
    bool Run(std::shared_ptr<CConversionTask> task)
    {
        Start(std::move(task));
        return Finish();
    }
    // Pumps messages until pred() holds; false when it does not within the bound.
    template <typename Pred>
    bool PumpUntil(Pred pred)
    {
        for (uint32_t start = GetTickCount(); GetTickCount() - start < kBoundMs;) {
            if (pred())
                return true;
            m_queue->Pump(5);
        }
        return pred();
    }

    RunState& State() { return *m_run; }
    // The rings the last started task was given.
    const StageRings& Rings() const { return m_rings; }
    const TaskOutcome& Outcome() const { return *m_outcome; }
    const std::vector<LogLine>& Logs() const { return m_logs; }
    std::vector<std::string> LinesAt(int level) const;
    size_t ProgressMessages() const { return m_progress; }
    float LastFilePercent() const { return m_lastFilePercent; }
    BoxRecorder& Boxes() { return m_boxes; }

private:
    std::shared_ptr<MessageQueue> m_queue;
    std::shared_ptr<RunState> m_run;
    std::shared_ptr<TaskOutcome> m_outcome;
    StageRings m_rings;
    ThreadHandle m_worker;
    std::vector<LogLine> m_logs;
    size_t m_progress = 0;
    float m_lastFilePercent = 0.0f;
    BoxRecorder m_boxes;
    EncoderSettings m_savedSettings;
};

struct AacFixture;

// A fixture made once per test run in a folder shared by the engine tests.
std::string Fixture(const std::string& name, const AacFixture& source);

// A three-second stereo tone written to `path`, followed by a free box (a box every MP4
// reader skips) that carries `marker`, for the stand-in reader to act on; returns the path.
std::string MarkedSource(const std::string& path, const std::string& marker);

// Where the decoder configuration (AudioSpecificConfig) begins in the bytes of an MP4
// file: the first byte after the esds box's DecoderSpecificInfo tag and its length, checked
// to be a length of 5 as ffmpeg writes it. npos when it is not found.
size_t FindDecoderConfig(const std::string& bytes);

// Removes ffmpeg's explicit "no SBR" signalling from the file's decoder configuration,
// as encoders that write the two core bytes only do, which leaves SBR implicit.
bool DropSbrSignalling(const std::string& path);

// ffmpeg signals "no SBR" explicitly after the two core bytes; this turns the flag on and
// names the SBR rate (a sampling frequency index, twice the core rate), in the same five
// bytes.
bool SignalSbr(const std::string& path, uint8_t sbrRateIndex);

// The number of AAC frames ffprobe counts in the file's audio track, or -1.
long AacFrames(const std::string& path);

// Turns the first syntax element of one access unit into channel coupling, which FAAD2
// does not decode: the frame comes back with an error. False when the unit is not found.
bool DamageAccessUnit(const std::string& path, int unit);

// Kills the spawner that forks conversion readers and waits until it is gone, so that the
// next reader comes from a new one (started with the environment of that moment).
void EndReaderSpawner();

// Whether this test build runs under a sanitizer, whose runtime changes what a crash or a
// preloaded library does.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
