/*
 * Tries the numbered names upward from 2, without a limit, until one is free.
 */
#include "batch/unique_name.h"

#include "platform/folders.h"
#include "platform/part_file.h"

std::string MakeUniqueName(const std::string& path)
{
    for (int n = 2;; ++n) {
        std::string candidate = NumberedName(path, n);
        if (!PathExists(candidate))
            return candidate;
    }
}
