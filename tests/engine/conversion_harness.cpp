/*
 * Drives one conversion the way the batch worker would and edits MP4 files byte by byte to give
 * the engine tests their special sources. The constructor installs a message queue, a box recorder
 * and the encoder setting; Start launches the worker, Finish pumps messages until it ends, and the
 * destructor puts the global state back. Logs and progress are gathered by the queue's handler as
 * the test thread pumps, while message boxes may come from other threads and are guarded by a
 * mutex. The byte editors keep the positions of existing data unchanged, so the sample tables stay
 * valid.
 */
#include "conversion_harness.h"

#include "engine/messages.h"
#include "reader/mp4/memory_stream.h"
#include "engine/reader_process.h"
#include "reader/find_aac_track.h"
#include "library/media_probe.h"
#include "platform/child_process.h"
#include "platform/ticks.h"

#include "file_bytes.h"
#include "fixtures.h"
#include "temp_dir.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <cstdlib>

// Answers IDOK at once, as if the user had confirmed, so the calling thread is never held up by a
// dialog.
int BoxRecorder::Show(const std::string& text, const std::string&, unsigned flags)
{
    std::lock_guard lock(m_mutex);
    m_shown.emplace_back(text, flags);
    return IDOK;
}

std::vector<std::pair<std::string, unsigned>> BoxRecorder::Shown()
{
    // Returns a copy made under the lock, which the caller can read while other threads go on
    // adding boxes.
    std::lock_guard lock(m_mutex);
    return m_shown;
}

// Zero means that the silence bound is left alone; m_silenceSet remembers this, so the destructor
// resets only a bound that was changed here.
StandInReader::StandInReader(uint32_t silenceMs) : m_silenceSet(silenceMs != 0)
{
    SetReaderProgramPath(ExecutableFolder() + "/tonvera-reader-standin");
    if (m_silenceSet)
        SetReaderSilenceMs(silenceMs);
}

StandInReader::~StandInReader()
{
    SetReaderProgramPath("");
    if (m_silenceSet)
        SetReaderSilenceMs(10000);
}

ConversionHarness::ConversionHarness(int16_t lameBits)
    : m_run(std::make_shared<RunState>()), m_outcome(std::make_shared<TaskOutcome>()), m_savedSettings(g_settings)
{
    m_queue = std::make_shared<MessageQueue>([this](Message& msg) {
        // The casts must name the exact types the stages post: std::any_cast throws on any other.
        // Log messages carry the text in wParam and the level in lParam.
        if (msg.id == WM_CONV_LOG) {
            m_logs.push_back({static_cast<int>(MessageInt(msg.lParam)), std::any_cast<std::string>(msg.wParam)});
        } else if (msg.id == WM_CONV_PROGRESS) {
            ++m_progress;
            m_lastFilePercent = std::any_cast<float>(msg.wParam);
        }
    });
    m_run->m_target = m_queue;
    g_settings.LameBits = lameBits;
    SetMessageBoxes(&m_boxes);
}

ConversionHarness::~ConversionHarness()
{
    // A test can leave early while the worker still runs. The flag is cleared and the worker
    // pumped to its end first, because the recorder that takes the message boxes dies with this
    // object. m_worker is null when nothing was started.
    if (m_worker && !m_worker->Ended()) {
        m_run->m_running.store(false);
        Finish();
    }
    SetMessageBoxes(nullptr);
    g_settings = m_savedSettings;
}

std::shared_ptr<CConversionTask> ConversionHarness::Task(const std::string& source, const std::string& destination,
                                                         uint32_t channels, uint32_t rate, uint64_t expectedFrames)
{
    auto task = std::make_shared<CConversionTask>();
    FileEntry entry;
    // The result is ignored on purpose of tests with missing or bad sources: entry then goes on
    // with whatever it holds, and those tests set the source format themselves.
    ProbeMediaFile(source, entry);
    task->m_source = source;
    task->m_destination = destination;
    task->m_sourceRate = entry.sampleRate;
    task->m_sourceChannels = entry.channels;
    task->m_rate = rate;
    task->m_channels = channels;
    task->m_totalSamples = expectedFrames * channels;
    return task;
}

void ConversionHarness::Start(std::shared_ptr<CConversionTask> task)
{
    // Set before the worker exists, so Convert cannot find the run already stopped.
    m_run->m_running.store(true);
    m_run->m_overallTotal.store(task->m_totalSamples);
    const StageRings rings{std::make_shared<SampleRing>(kRingCapacity), std::make_shared<SampleRing>(kRingCapacity)};
    m_rings = rings;
    // Captures shared pointers by value and not the harness, so the run state, outcome and rings
    // stay valid for a worker that outlives the harness.
    m_worker = Thread::Create([run = m_run, out = m_outcome, task, rings] {
        out->converted = task->Convert(run, rings);
        const ThreadHandle effects = run->m_effectsThread.load();
        out->effectsStarted = effects != nullptr;
        out->effectsEnded = WaitForThread(effects, kBoundMs);
        // The encoder's handle is read only after the effects thread has ended, because the
        // effects stage is what starts the encoder. Read earlier, it could still be null for an
        // encoder about to start.
        const ThreadHandle encoder = run->m_encoderThread.load();
        out->encoderStarted = encoder != nullptr;
        out->encoderEnded = WaitForThread(encoder, kBoundMs);
    });
    m_worker->Resume();
}

bool ConversionHarness::Finish()
{
    const bool ended = PumpUntil([this] { return m_worker->Ended(); });
    // PumpUntil returns as soon as the worker has ended, which may leave its last messages queued.
    // This final pump delivers them before a test reads the logs.
    m_queue->Pump(0);
    return ended;
}

std::vector<std::string> ConversionHarness::LinesAt(int level) const
{
    std::vector<std::string> lines;
    // Matches the level exactly, so warnings do not appear among errors, and keeps the order of
    // arrival.
    for (const LogLine& line : m_logs)
        if (line.level == level)
            lines.push_back(line.text);
    return lines;
}

std::string Fixture(const std::string& name, const AacFixture& source)
{
    // Static, so the folder lasts until the test program exits. The path depends on the name
    // alone: two different sources need two names.
    static TempDir dir;
    return MakeAacMp4(dir / name, source);
}

namespace {

// MP4 stores box sizes with the high byte first: 12 becomes 00 00 00 0C.
std::string Be32(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// True once the process is gone, or a zombie nobody waits for.
bool Gone(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself contain a closing one, so the search
    // runs from the end. In "7 (a) b) Z 1" the last match is the one before the state letter.
    const size_t state = text.rfind(") ");
    return text.empty() || (state != std::string::npos && text.compare(state + 2, 1, "Z") == 0);
}

} // namespace

void EndReaderSpawner()
{
    const int spawner = ReaderSpawnerId();
    if (spawner <= 0)
        return;
    KillProcess(spawner);
    // Gives up after kBoundMs without reporting it.
    for (uint32_t start = GetTickCount(); !Gone(spawner) && GetTickCount() - start < kBoundMs;)
        Sleep(5);
}

std::string MarkedSource(const std::string& path, const std::string& marker)
{
    AacFixture tone;
    tone.seconds = 3;
    const std::string original = ReadWholeFile(Fixture("reader-source.mp4", tone));
    // A box size counts its own header, four bytes of size and four of type: a marker of 4
    // characters gives 12.
    const uint32_t size = static_cast<uint32_t>(8 + marker.size());
    // At the end, where it moves no chunk the sample table points at.
    WriteWholeFile(path, original + Be32(size) + "free" + marker);
    return path;
}

size_t FindDecoderConfig(const std::string& bytes)
{
    // esds, then the DecoderSpecificInfo tag (5) and its length, then the configuration.
    size_t at = bytes.find("esds");
    at = at == std::string::npos ? at : bytes.find('\x05', at);
    if (at == std::string::npos)
        return std::string::npos;
    // Steps over the tag, then over the 0x80 bytes that pad the length. In 05 80 80 80 05 it stops
    // at the second 05, the length itself.
    for (++at; at < bytes.size() && static_cast<uint8_t>(bytes[at]) == 0x80;)
        ++at;
    // Six bytes must remain: the length and the five of the configuration, which callers index
    // without checking again.
    if (at + 6 > bytes.size() || bytes[at] != 5)
        return std::string::npos;
    return at + 1;
}

bool DropSbrSignalling(const std::string& path)
{
    std::string bytes = ReadWholeFile(path);
    const size_t config = FindDecoderConfig(bytes);
    if (config == std::string::npos)
        return false;
    // Three bytes are overwritten by three zeros, so the declared length of 5 still holds and
    // nothing after them moves.
    bytes.replace(config + 2, 3, 3, '\0');
    WriteWholeFile(path, bytes);
    return true;
}

bool SignalSbr(const std::string& path, uint8_t sbrRateIndex)
{
    std::string bytes = ReadWholeFile(path);
    const size_t config = FindDecoderConfig(bytes);
    // Without this marker after the two core bytes the file is left untouched.
    if (config == std::string::npos || static_cast<uint8_t>(bytes[config + 2]) != 0x56 ||
        static_cast<uint8_t>(bytes[config + 3]) != 0xE5)
        return false;
    // The top bit is the flag and the index sits just below it: index 4 gives 0xA0. An index above
    // 15 would run into the flag.
    bytes[config + 4] = static_cast<char>(0x80 | sbrRateIndex << 3);
    WriteWholeFile(path, bytes);
    return true;
}

long AacFrames(const std::string& path)
{
    const std::string info = ProbeAudioStream(path);
    const size_t at = info.find("nb_frames=");
    return at == std::string::npos ? -1 : std::stol(info.substr(at + 10));
}

bool DamageAccessUnit(const std::string& path, int unit)
{
    std::string whole = ReadWholeFile(path);
    mp4::MemoryStream stream{{reinterpret_cast<const uint8_t*>(whole.data()), whole.size()}};
    mp4ff_callback_t callbacks = stream.Callbacks();
    mp4ff_t* mp4 = mp4ff_open_read(&callbacks);
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    const bool read = mp4 && mp4ff_read_sample(mp4, FindAacTrack(mp4), unit, &bytes, &size) > 0;
    // Copied out before the buffer mp4ff allocated is freed. A failed read gives an empty string,
    // which ends in false below.
    const std::string au = read ? std::string(reinterpret_cast<char*>(bytes), size) : std::string();
    std::free(bytes);
    if (mp4)
        mp4ff_close(mp4);
    // The unit is found by its content, so the first place in the file with the same bytes is the
    // one changed.
    const size_t at = au.empty() ? std::string::npos : whole.find(au);
    if (at == std::string::npos)
        return false;
    // Replaces the top three bits, which name the element, by 010 and keeps the rest: 0x21 becomes
    // 0x41. The size stays the same, and damaging a unit twice changes nothing more.
    whole[at] = static_cast<char>((whole[at] & 0x1F) | 0x40);
    WriteWholeFile(path, whole);
    return true;
}
