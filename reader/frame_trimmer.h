#pragma once
#include <cstdint>

// Decides how much of each decoded frame the source stage keeps: the encoder delay at the
// start of the stream is dropped and frames are cut to the durations of the MP4 sample
// table, as long as those durations agree with the decoded lengths.
class FrameTrimmer {
public:
    // frameSize: nominal samples per channel of one frame; timescale: of the track;
    // decoderRate: what the decoder outputs; units: access units of the track.
    FrameTrimmer(uint32_t frameSize, uint32_t timescale, uint32_t decoderRate, int32_t units);

    struct Cut {
        uint32_t count = 0; // interleaved samples to keep
        uint32_t delay = 0; // interleaved samples to skip at the start of the frame
        bool durationMismatch = false; // the sample table disagrees; full lengths from now on
    };

    // frameSamples: decoded samples over all channels; duration: from the sample table.
    Cut Next(int32_t unit, int32_t duration, uint32_t frameSamples, uint32_t channels);

    // Interleaved samples of silence that stand for a frame the decoder refused: its
    // duration from the sample table when the table is in use, else one nominal frame.
    uint32_t Refused(int32_t unit, int32_t duration, uint32_t channels);

    // Samples per channel a unit is kept for when it decodes to a whole frame, as the table
    // stands before any decoding (the first unit, which only primes the decoder, for
    // none): where a unit lies in the kept audio follows from it.
    uint32_t Nominal(int32_t unit, int32_t duration) const;

private:
    uint32_t m_frameSize;
    bool m_tableUsable;
    int32_t m_units;
    bool m_useAacLength = false;
    bool m_initial = true;
};
