#pragma once
#include <string>

// "%02d:%02d:%02d" of hours, minutes and seconds; hours are not limited to 24.
std::string FormatHms(int seconds);
