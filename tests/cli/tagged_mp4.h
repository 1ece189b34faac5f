#pragma once
#include "fixtures.h"

#include <string>

// An MP4 of the tone `audio` with `metadata` ("-metadata k=v ..."), and with `covers`
// pictures (64x64, PNG then JPEG) when it is not 0. Empty when ffmpeg failed.
std::string MakeTagged(const std::string& folder, const std::string& name, const std::string& metadata, int covers,
                       const AacFixture& audio = AacFixture{});
