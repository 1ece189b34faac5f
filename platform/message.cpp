/*
 * Tries one exact type after another, because any_cast converts nothing: a stored long is not
 * found as int. A text, a float or an empty parameter gives 0.
 */
#include "platform/message.h"

#include <cstdint>

intptr_t MessageInt(const std::any& param)
{
    if (auto v = std::any_cast<int>(&param))
        return *v;
    if (auto v = std::any_cast<long>(&param))
        return *v;
    if (auto v = std::any_cast<long long>(&param))
        return static_cast<intptr_t>(*v);
    if (auto v = std::any_cast<unsigned>(&param))
        return *v;
    if (auto v = std::any_cast<unsigned long>(&param))
        return static_cast<intptr_t>(*v);
    if (auto v = std::any_cast<int16_t>(&param))
        return *v;
    return 0;
}
