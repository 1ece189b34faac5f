/*
 * Worked out from the configuration alone: a short frame with SBR gives 1920.
 */
#include "reader/frame_length.h"

uint32_t DecodedFrameLength(const mp4AudioSpecificConfig& config)
{
    const uint32_t core = config.frameLengthFlag == 1 ? 960 : 1024;
    return config.sbr_present_flag == 1 || config.forceUpSampling ? 2 * core : core;
}
