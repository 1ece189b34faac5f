#include "platform/system_error.h"

#include <cstring>

std::string SystemErrorText(int errorNumber)
{
    char buffer[1025] = {};
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer - 1);
    std::string result(text ? text : "");
    if (result.size() > 1024)
        result.resize(1024);
    return result;
}
