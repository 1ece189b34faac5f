#pragma once
#include <string>

// printf-style formatting into a string, checked by the compiler like printf.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
