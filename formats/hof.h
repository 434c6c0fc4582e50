// The hall of fame file "hof.dat": 6 blocks of 999 little-endian int32
// scores, then 6 blocks of 8 name slots of 8 bytes; 24360 bytes, no header.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/messages.h"

constexpr int HOF_BLOCKS = 6;
constexpr int HOF_ENTRIES = 999;
constexpr int HOF_NAMED = 8;
constexpr int HOF_NAME_BYTES = 8;
constexpr int HOF_SCORES_BYTES = HOF_BLOCKS * HOF_ENTRIES * 4;              // 23976
constexpr int HOF_FILE_SIZE = HOF_SCORES_BYTES + HOF_BLOCKS * HOF_NAMED * HOF_NAME_BYTES; // 24360

struct HofTable {
    int32_t scores[HOF_BLOCKS][HOF_ENTRIES] = {};
    char names[HOF_BLOCKS][HOF_NAMED][HOF_NAME_BYTES] = {};  // NUL-terminated, at most 7 characters
};

// The table used when the file is missing: zero scores, every name "-------".
HofTable hof_default_table();

// Reads the file. Returns 0, or -1 with a message when it is shorter than
// 24360 bytes (`out` is then the default table). Name slots are forced to end
// in a NUL so that a damaged file cannot produce an unterminated name.
int hof_read(std::span<const uint8_t> bytes, std::string_view name, HofTable *out,
             FmtMessages *messages);
// Writes exactly 24360 bytes (bytes after each name's NUL are zero).
std::vector<uint8_t> hof_write(const HofTable &table);

// Sets a name slot (cut to 7 characters, NUL-padded).
void hof_set_name(HofTable *table, int block, int slot, std::string_view name);
std::string hof_name(const HofTable &table, int block, int slot);
