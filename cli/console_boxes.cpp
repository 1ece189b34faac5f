/*
 * Answers yes/no boxes with IDYES, unprinted, and writes other texts to standard error.
 */
#include "cli/console_boxes.h"

#include <cstdio>

int ConsoleBoxes::Show(const std::string& text, const std::string& caption, unsigned flags)
{
    if ((flags & 0xF) == MB_YESNO)
        return IDYES;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return IDOK;
}
