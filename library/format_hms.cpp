/*
 * Formats a count of seconds as clock text: 3725 gives 01:02:05.
 */
#include "library/format_hms.h"

#include "platform/format_text.h"

std::string FormatHms(int seconds)
{
    return FormatText("%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}
