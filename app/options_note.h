#pragma once
#include "settings/encoder_settings.h"

#include <QString>

// The Options dialog's NOTE line: the bitrate an MP3 is really written at under the
// settings, naming the channels and the frequency it speaks of. A bitrate the frequency
// cannot carry shows as the nearest one it can; with the automatic frequency the line
// speaks of a 44100 Hz file and says when other frequencies may differ.
QString BitrateNote(const EncoderSettings& settings);
