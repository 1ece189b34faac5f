#pragma once
#include <string>

// The system's description of an error number, at most 1024 characters.
std::string SystemErrorText(int errorNumber);
