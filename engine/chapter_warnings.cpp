/*
 * Turns warning bits into one sentence about the source, or an empty string when no listed bit is
 * set.
 */
#include "engine/chapter_warnings.h"

#include "protocol/records.h"

std::string ChapterWarningText(const std::string& source, uint8_t warnings)
{
    // Table order is the order in the sentence, whatever the bit values. Two set bits give two
    // phrases joined by "; ".
    static const struct {
        uint8_t bit;
        std::string mended;
    } kMendings[] = {
        {reader::kChaptersDamaged, "what could not be read of it was left out"},
        {reader::kChaptersUnsorted, "its chapters were put in order and those at one time merged"},
        {reader::kChaptersPastEnd, "chapters at or past the end of the audio were dropped"},
        {reader::kChaptersTooMany, "only its first " + std::to_string(reader::kMostChapters) + " chapters were kept"},
    };
    std::string text;
    for (const auto& m : kMendings) {
        if ((warnings & m.bit) != 0)
            text += (text.empty() ? "" : "; ") + m.mended;
    }
    return text.empty() ? text : source + ": the chapter list is damaged; " + text + ".";
}
