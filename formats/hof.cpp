// The hall of fame file.
#include "formats/hof.h"

#include "formats/bytes.h"

#include <algorithm>
#include <cstring>

HofTable hof_default_table()
{
    HofTable t;
    for (int b = 0; b < HOF_BLOCKS; b++)
        for (int s = 0; s < HOF_NAMED; s++) hof_set_name(&t, b, s, "-------");
    return t;
}

int hof_read(std::span<const uint8_t> bytes, std::string_view name, HofTable *out, FmtMessages *messages)
{
    // A short file is rejected whole. A longer file is read from its first 24360 bytes, and any
    // bytes after those are ignored.
    if (bytes.size() < size_t(HOF_FILE_SIZE)) {
        fmt_message(messages, FMT_ERROR, "hall of fame: %.*s: %zu bytes, the table has %d\n", int(name.size()),
                    name.data(), bytes.size(), HOF_FILE_SIZE);
        *out = hof_default_table();
        return -1;
    }
    for (int b = 0; b < HOF_BLOCKS; b++)
        for (int i = 0; i < HOF_ENTRIES; i++)
            out->scores[b][i] = int32_t(load_le32(&bytes[(size_t(b) * HOF_ENTRIES + size_t(i)) * 4]));
    // The name area, 6*8*8 = 384 bytes, is copied raw from just after the 23976 score bytes.
    memcpy(out->names, bytes.data() + HOF_SCORES_BYTES, sizeof out->names);
    for (auto &block : out->names)
        for (auto &slot : block) slot[HOF_NAME_BYTES - 1] = 0;
    return 0;
}

std::vector<uint8_t> hof_write(const HofTable &table)
{
    std::vector<uint8_t> out;
    out.reserve(HOF_FILE_SIZE);
    // false selects little-endian, matching hof_read.
    ByteWriter w{out, false};
    for (const auto &block : table.scores)
        for (int32_t s : block) w.i32(s);
    for (int b = 0; b < HOF_BLOCKS; b++)
        for (int s = 0; s < HOF_NAMED; s++) w.text(hof_name(table, b, s), HOF_NAME_BYTES);
    return out;
}

void hof_set_name(HofTable *table, int block, int slot, std::string_view name)
{
    char *dst = table->names[block][slot];
    memset(dst, 0, HOF_NAME_BYTES);
    // The slot is cleared first so it ends up NUL-padded. At most 7 bytes are copied, so the 8th
    // byte stays NUL.
    memcpy(dst, name.data(), std::min<size_t>(name.size(), HOF_NAME_BYTES - 1));
}

std::string hof_name(const HofTable &table, int block, int slot)
{
    const char *s = table.names[block][slot];
    return std::string(s, strnlen(s, HOF_NAME_BYTES));
}
