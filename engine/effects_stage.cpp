#include "engine/conversion_task.h"
#include "engine/messages.h"
#include "engine/sox_messages.h"
#include "platform/format_text.h"
#include "platform/thread.h"
#include "platform/ticks.h"
#include "settings/encoder_settings.h"

#include <sox.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace {

const char* const kEffectsFailed = "An error occurred while processing audio data";

// The task travels in each effect's private area, so the callbacks of an abandoned
// chain only ever reach the task (and the rings) that their own thread holds.
CConversionTask* TaskOf(sox_effect_t* effect)
{
    return *static_cast<CConversionTask**>(effect->priv);
}

int InputDrain(sox_effect_t* effect, sox_sample_t* out, size_t* count)
{
    CConversionTask& task = *TaskOf(effect);
    const size_t wanted = *count - *count % effect->out_signal.channels;
    SampleRing& ring = task.DecodeRing();
    while (task.Running()) {
        if (ring.Readable(0) >= wanted || !task.m_decoding.load(std::memory_order_acquire)) {
            *count = ring.Read(out, static_cast<uint32_t>(wanted), 0);
            return *count > 0 ? SOX_SUCCESS : SOX_EOF;
        }
        Sleep(1);
    }
    *count = 0;
    return SOX_EOF;
}

int OutputFlow(sox_effect_t* effect, const sox_sample_t* in, sox_sample_t*, size_t* inCount,
               size_t* outCount)
{
    CConversionTask& task = *TaskOf(effect);
    SampleRing& ring = task.EncodeRing();
    const uint32_t skipped = task.DropLeadIn(static_cast<uint32_t>(*inCount));
    in += skipped;
    const auto n = static_cast<uint32_t>(*inCount) - skipped;
    while (task.Running()) {
        if (ring.Writable() >= n) {
            if (ring.Write(in, n) < n)
                return SOX_EOF;
            *outCount = 0;
            return SOX_SUCCESS;
        }
        Sleep(kRoomWaitMs);
    }
    return SOX_EOF;
}

sox_effect_handler_t g_inputHandler = {
    "input", nullptr, SOX_EFF_MCHAN, nullptr, nullptr, nullptr, InputDrain, nullptr, nullptr,
    sizeof(CConversionTask*)};
sox_effect_handler_t g_outputHandler = {
    "output", nullptr, SOX_EFF_MCHAN, nullptr, nullptr, OutputFlow, nullptr, nullptr, nullptr,
    sizeof(CConversionTask*)};

const sox_encodinginfo_t kChainEncoding = {
    SOX_ENCODING_SIGN2, 32, 0, sox_option_no, sox_option_no, sox_option_no, sox_false};

void InitSoxOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InstallSoxMessageHandler();
        sox_init();
        sox_get_globals()->bufsiz = kEffectsBlock;
    });
}

// sox_find_effect asks every effect it passes for its handler, and some of them build
// their help text on that first call without a lock: two conversions starting at once
// would write it together. Lookups take turns.
const sox_effect_handler_t* FindLibraryEffect(const char* name)
{
    static std::mutex lookup;
    std::lock_guard lock(lookup);
    return sox_find_effect(name);
}

struct ChainDeleter {
    void operator()(sox_effects_chain_t* chain) const { sox_delete_effects_chain(chain); }
};
using ChainPtr = std::unique_ptr<sox_effects_chain_t, ChainDeleter>;

// An effect the chain did not take (refused options, or a start that refuses the signal,
// such as a low-pass above the Nyquist frequency) still belongs to us.
void ReleaseEffect(sox_effect_t* effect)
{
    effect->handler.kill(effect);
    std::free(effect->priv);
    std::free(effect);
}

// Builds the chain; a refused effect is left out and the chain goes on. Records the
// effects it took in `names`.
class ChainBuilder {
public:
    ChainBuilder(sox_effects_chain_t* chain, const sox_signalinfo_t& source,
                 std::vector<std::string>& names)
        : m_chain(chain), m_running(source), m_requested(source), m_names(names)
    {
    }

    bool AddOwn(const sox_effect_handler_t* handler, CConversionTask* task)
    {
        sox_effect_t* effect = sox_create_effect(handler);
        if (!effect)
            return false;
        *static_cast<CConversionTask**>(effect->priv) = task;
        Add(effect, nullptr, handler->name);
        return true;
    }

    bool AddLibrary(const char* name, const std::string& argument)
    {
        const sox_effect_handler_t* handler = FindLibraryEffect(name);
        sox_effect_t* effect = handler ? sox_create_effect(handler) : nullptr;
        if (!effect)
            return false;
        Add(effect, argument.c_str(), std::string(name) + " " + argument);
        return true;
    }

private:
    void Add(sox_effect_t* effect, const char* argument, const std::string& label)
    {
        char* args[1] = {const_cast<char*>(argument)};
        if (argument && sox_effect_options(effect, 1, args) != SOX_SUCCESS) {
            ReleaseEffect(effect);
            return;
        }
        const size_t before = m_chain->length;
        if (sox_add_effect(m_chain, effect, &m_running, &m_requested) != SOX_SUCCESS) {
            ReleaseEffect(effect);
            return;
        }
        if (m_chain->length == before) {
            // Taken as a no-op: the chain keeps no copy of its private area.
            std::free(effect->priv);
        } else {
            m_names.push_back(label);
        }
        std::free(effect);
    }

    sox_effects_chain_t* m_chain;
    sox_signalinfo_t m_running;
    sox_signalinfo_t m_requested;
    std::vector<std::string>& m_names;
};

// The speech band, as far as the output rate holds it: a low-pass at or above half the rate
// has nothing left to take away (the frequency conversion already did), and libsox refuses
// it, so it is left out and the log says why.
bool AddBandLimit(ChainBuilder& builder, const CConversionTask& task)
{
    if (task.m_rate > 2 * kSpeechBandHighHz) {
        if (!builder.AddLibrary("lowpass", std::to_string(kSpeechBandHighHz)))
            return false;
    } else {
        task.Run().PostLog(FormatText("An MP3 at %u Hz holds no sound above %u Hz, so the low-pass filter at %u Hz "
                                      "is left out.", task.m_rate, task.m_rate / 2, kSpeechBandHighHz),
                           LogInfo);
    }
    return builder.AddLibrary("highpass", std::to_string(kSpeechBandLowHz));
}

} // namespace

uint32_t CConversionTask::DropLeadIn(uint32_t count)
{
    const auto skipped = static_cast<uint32_t>(std::min<uint64_t>(count, m_leadOutSamples));
    m_leadOutSamples -= skipped;
    return skipped;
}

bool CConversionTask::RunEffects()
{
    m_processing.store(true, std::memory_order_release);
    try {
        InitSoxOnce();
        SoxMessagesTo messages(this);
        ChainPtr chain(sox_create_effects_chain(&kChainEncoding, &kChainEncoding));
        const sox_signalinfo_t source = {
            static_cast<double>(m_sourceRate), m_sourceChannels, 32, SOX_UNKNOWN_LEN, nullptr};
        ChainBuilder builder(chain.get(), source, m_effectChain);
        bool built = chain && builder.AddOwn(&g_inputHandler, this);
        if (built && m_channels != m_sourceChannels)
            built = builder.AddLibrary("channels", std::to_string(m_channels));
        if (built && m_rate != m_sourceRate)
            built = builder.AddLibrary("rate", std::to_string(m_rate));
        // The full band keeps what the source holds, for music.
        if (built && !g_settings.FullBand)
            built = AddBandLimit(builder, *this);
        built = built && builder.AddOwn(&g_outputHandler, this);
        if (!built) {
            Fail(kEffectsFailed);
            m_processing.store(false, std::memory_order_release);
            return false;
        }
        StartStageThread(&CConversionTask::RunEncoder, Run().m_encoderThread);
        sox_flow_effects(chain.get(), nullptr, nullptr);
    } catch (...) {
        Fail(kEffectsFailed);
        m_processing.store(false, std::memory_order_release);
        return false;
    }
    m_processing.store(false, std::memory_order_release);
    return true;
}
