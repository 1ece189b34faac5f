#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The per-user profile store (QSettings, organisation "Quelmont Corporation", application
// "Tonvera"), with the shape of the classic profile calls: a value is addressed by a
// section and an entry name. The empty entry name is the section's own value. Section
// and entry names holding '/' or '\' are refused, since QSettings would read them as
// nested groups and two different names could meet in one value.
//
// Safe to call from any thread: each call opens its own QSettings.

// The stored integer, or defaultValue when it is absent or not an integer.
int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
bool WriteProfileInt(const std::string& section, const std::string& entry, int value);

// The stored bytes, exactly as written; false (and data empty) when absent or not binary.
bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<uint8_t>& data);
bool WriteProfileBinary(const std::string& section, const std::string& entry, const void* data, size_t size);
