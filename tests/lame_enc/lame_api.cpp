/*
 * Loads the encoder on first use; the static's initialisation is thread-safe.
 */
#include "lame_api.h"

const EncoderEntryPoints& Lame()
{
    static const EncoderEntryPoints api = FindEncoderEntryPoints(LoadEncoderLibrary());
    return api;
}
