#include "app/options_note.h"

namespace {

// The automatic frequency's usual choice: the frequency of most sources.
constexpr uint32_t kUsualRate = 44100;

QString ChannelsName(int16_t mode)
{
    switch (mode) {
    case kChannelMono: return QStringLiteral("Mono");
    case kChannelJointStereo: return QStringLiteral("Joint Stereo");
    default: return QStringLiteral("Stereo"); // the automatic mode keeps a stereo file stereo
    }
}

// Whether every output frequency takes the chosen bitrate as it is.
bool EveryFrequencyTakes(const EncoderSettings& settings)
{
    for (size_t i = 1; i < FrequencyTable.size(); ++i) {
        if (WrittenBitrate(settings, FrequencyTable[i]) != uint32_t(SettingsBitrate(settings)))
            return false;
    }
    return true;
}

} // namespace

QString BitrateNote(const EncoderSettings& settings)
{
    const uint32_t chosenRate = SettingsFrequency(settings);
    const uint32_t rate = chosenRate == 0 ? kUsualRate : chosenRate;
    const int chosen = SettingsBitrate(settings);
    const uint32_t written = WrittenBitrate(settings, rate);
    QString note = QString("NOTE: A %1 %2 Hz %3 is written at %4 kbit/s")
                       .arg(ChannelsName(settings.LameChannel))
                       .arg(rate)
                       .arg(chosenRate == 0 ? "file" : "MP3")
                       .arg(written);
    if (written != uint32_t(chosen))
        note += QString(", the nearest to %1 kbit/s at %2 Hz").arg(chosen).arg(rate);
    if (chosenRate == 0 && !EveryFrequencyTakes(settings))
        note += QStringLiteral("; at other frequencies it may differ");
    return note + '.';
}
