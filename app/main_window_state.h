#pragma once
#include "ui/report/report_records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// What the main window keeps of its file list between runs: per column a shown flag and a
// width, and the sort keys. Stored in the profile store as "FileList"/"Column" (one 8-byte
// record per column: shown flag, width) and "FileList"/"SortEx" (one 8-byte record per
// key: column, ascending flag), 32-bit little-endian. Reading never trusts the store: a
// value that does not hold a sound record for every column, or a sound key list, gives
// the defaults instead.

inline constexpr int kFileListColumns = 10;
// A store written before the Status column came holds two records fewer, one written
// before the Chapters column one fewer.
inline constexpr int kColumnsBeforeStatus = 8;
inline constexpr size_t kMaxSortKeys = 6;

struct ColumnLayoutEntry {
    bool shown = true;
    int32_t width = 0;
    bool operator==(const ColumnLayoutEntry&) const = default;
};
using ColumnLayout = std::array<ColumnLayoutEntry, kFileListColumns>;

// Name 150, Path 150, Type 65, Size(MB) 85, Last Modified 120, Duration 88, Frequency 96,
// Channel 88, Status 88, all shown; Chapters 70, hidden.
ColumnLayout DefaultColumnLayout();
std::vector<ColumnSortInfo> DefaultSortKeys(); // Name ascending

std::vector<uint8_t> EncodeColumnLayout(const ColumnLayout& layout);
std::vector<uint8_t> EncodeSortKeys(const std::vector<ColumnSortInfo>& keys);

// The stored layout, or nothing when the value holds fewer than eight records, a shown
// flag other than 0 or 1, or a width outside 0 to kMaxColumnWidth. A store from before
// the Status or the Chapters column gives the columns it lacks their defaults; records
// past the tenth are ignored.
inline constexpr int32_t kMaxColumnWidth = 10000;
bool DecodeColumnLayout(const std::vector<uint8_t>& data, ColumnLayout& layout);

// The stored keys, or nothing when the value holds no whole record, more than six, a
// column outside 0 to 9 or a column twice. A trailing partial record is ignored.
bool DecodeSortKeys(const std::vector<uint8_t>& data, std::vector<ColumnSortInfo>& keys);

// Reads both values from the profile store, each falling back to its defaults.
struct FileListState {
    ColumnLayout columns = DefaultColumnLayout();
    std::vector<ColumnSortInfo> sortKeys = DefaultSortKeys();
    bool columnsStored = false; // false: the default widths, which the window scales to its font
};
FileListState LoadFileListState();
// Writes "Column" then "SortEx"; true when both writes succeeded.
bool SaveFileListState(const FileListState& state);
