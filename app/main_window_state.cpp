/*
 * Keeps the file list's column layout and sort keys in the profile as binary records. Saving
 * encodes each column or key as two 32-bit numbers; loading decodes and checks them. A decoder
 * writes to its output only when the whole entry holds up, so a damaged entry leaves the state's
 * initial values, and the two entries succeed or fail separately.
 */
#include "app/main_window_state.h"

#include "app/file_list_rows.h"
#include "ui/profile_store.h"

#include <algorithm>

namespace {

constexpr const char* kSection = "FileList";
constexpr const char* kColumnEntry = "Column";
constexpr const char* kSortEntry = "SortEx";
constexpr size_t kRecordBytes = 8;

// Lowest byte first, whatever the machine: 300 is written as 2C 01 00 00.
void PutInt32(std::vector<uint8_t>& out, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(u >> shift));
}

// Needs at + 3 to be inside the data; the decoders ensure it by counting whole records.
int32_t GetInt32(const std::vector<uint8_t>& data, size_t at)
{
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | data[at + i];
    return static_cast<int32_t>(u);
}

} // namespace

ColumnLayout DefaultColumnLayout()
{
    // In column order. A column without a value here would get width 0.
    constexpr std::array<int32_t, kFileListColumns> widths = {150, 150, 65, 85, 120, 88, 96, 88, 88, 70};
    ColumnLayout layout;
    for (int i = 0; i < kFileListColumns; ++i)
        layout[i] = {true, widths[i]};
    // Only books have chapters: the column is there for those who ask for it.
    layout[kChaptersColumn].shown = false;
    return layout;
}

std::vector<ColumnSortInfo> DefaultSortKeys()
{
    return {ColumnSortInfo{0, 1}};
}

std::vector<uint8_t> EncodeColumnLayout(const ColumnLayout& layout)
{
    std::vector<uint8_t> out;
    for (const ColumnLayoutEntry& column : layout) {
        PutInt32(out, column.shown ? 1 : 0);
        PutInt32(out, column.width);
    }
    return out;
}

std::vector<uint8_t> EncodeSortKeys(const std::vector<ColumnSortInfo>& keys)
{
    std::vector<uint8_t> out;
    for (const ColumnSortInfo& key : keys) {
        PutInt32(out, key.column);
        PutInt32(out, key.ascending);
    }
    return out;
}

bool DecodeColumnLayout(const std::vector<uint8_t>& data, ColumnLayout& layout)
{
    if (data.size() < kColumnsBeforeStatus * kRecordBytes)
        return false;
    ColumnLayout read = DefaultColumnLayout();
    // Columns missing from the end keep their defaults: 72 bytes hold nine records, so the tenth
    // column is not read. Surplus records and an incomplete last one are ignored.
    const int stored = static_cast<int>(std::min<size_t>(kFileListColumns, data.size() / kRecordBytes));
    for (int i = 0; i < stored; ++i) {
        const int32_t shown = GetInt32(data, i * kRecordBytes);
        const int32_t width = GetInt32(data, i * kRecordBytes + 4);
        if ((shown != 0 && shown != 1) || width < 0 || width > kMaxColumnWidth)
            return false;
        read[i] = {shown == 1, width};
    }
    layout = read;
    return true;
}

bool DecodeSortKeys(const std::vector<uint8_t>& data, std::vector<ColumnSortInfo>& keys)
{
    const size_t count = data.size() / kRecordBytes;
    if (count == 0 || count > kMaxSortKeys)
        return false;
    std::vector<ColumnSortInfo> read;
    for (size_t i = 0; i < count; ++i) {
        const ColumnSortInfo key{GetInt32(data, i * kRecordBytes), GetInt32(data, i * kRecordBytes + 4) != 0 ? 1 : 0};
        const bool repeated = std::any_of(read.begin(), read.end(),
                                          [&](const ColumnSortInfo& k) { return k.column == key.column; });
        // One column out of range or named twice discards the whole list of keys.
        if (key.column < 0 || key.column >= kFileListColumns || repeated)
            return false;
        read.push_back(key);
    }
    keys = read;
    return true;
}

FileListState LoadFileListState()
{
    FileListState state;
    std::vector<uint8_t> data;
    // A refused layout sets columnsStored to false, and ApplyListState then scales the default
    // widths to the font.
    if (GetProfileBinary(kSection, kColumnEntry, data))
        state.columnsStored = DecodeColumnLayout(data, state.columns);
    if (GetProfileBinary(kSection, kSortEntry, data))
        DecodeSortKeys(data, state.sortKeys);
    return state;
}

bool SaveFileListState(const FileListState& state)
{
    const std::vector<uint8_t> columns = EncodeColumnLayout(state.columns);
    const std::vector<uint8_t> keys = EncodeSortKeys(state.sortKeys);
    // Both are written before the results are combined, so a failed first write does not keep the
    // keys from being saved.
    const bool columnsSaved = WriteProfileBinary(kSection, kColumnEntry, columns.data(), columns.size());
    const bool keysSaved = WriteProfileBinary(kSection, kSortEntry, keys.data(), keys.size());
    return columnsSaved && keysSaved;
}
