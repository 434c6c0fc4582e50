// Texture banks: offset table, named records in the raw or the Glide form.
#include "formats/t97.h"

#include "formats/bytes.h"

#include <algorithm>
#include <cctype>

namespace {

// Glide 2 numbering: LOD 0 is 256, 8 is 1; aspect 0 is 8:1, 3 is 1:1, 6 is 1:8.
int glide_lod(int edge)
{
    // Counts halvings of the edge down from lod 8: 256 gives 0, 32 gives 3 and 1 gives 8. An edge
    // above 256 stops at 0.
    int lod = 8;
    while (edge > 1 && lod > 0) { edge >>= 1; lod--; }
    return lod;
}
// The inverse of glide_lod for 0 to 8. Any other value gives 0, which tdf_level_count then rejects
// as an invalid edge.
int glide_edge(int lod) { return lod >= 0 && lod <= 8 ? 256 >> lod : 0; }
// Maps a w:h pair in which one side is 1: 8:1 gives 0, 2:1 gives 2, 1:1 gives 3 and 1:4 gives 5.
int glide_aspect(int w, int h)
{
    if (w >= h) return 3 - (w == 8 ? 3 : w == 4 ? 2 : w == 2 ? 1 : 0);
    return 3 + (h == 8 ? 3 : h == 4 ? 2 : h == 2 ? 1 : 0);
}

} // namespace

// Only the text from the first dot counts: "WALL.RGB" is raw, but "a.b.rgb" has the extension
// ".b.rgb" and is not.
bool t97_is_raw_name(std::string_view name)
{
    size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view ext = name.substr(dot);
    if (ext.size() != 4) return false;
    for (size_t i = 0; i < 4; i++)
        if (tolower((unsigned char)ext[i]) != ".rgb"[i]) return false;
    return true;
}

// Example: "tex\wall.rgb" gives "wall", and "a.b.rgb" gives "a.b", because only the part from the
// last dot is removed.
std::string t97_texture_name(std::string_view name)
{
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

// Reads the offset table, then each record in table order into out->records, and stops at the
// first damaged record.
int t97_read(std::span<const uint8_t> bytes, std::string_view name_view, T97Bank *out, FmtMessages *messages)
{
    std::string name(name_view);
    out->records.clear();
    auto fail = [&](size_t index, const char *why) {
        fmt_message(messages, FMT_ERROR, "BANK %s: record %zu: %s\n", name.c_str(), index, why);
        return -1;
    };
    if (bytes.size() < 4) return fail(0, "file too short for an offset table");
    uint32_t first = load_le32(bytes.data());
    // The first offset both ends the table and gives its size, so it must be a nonzero multiple of
    // 4 within the file; for example, 12 means three records.
    if (first % 4 || first == 0 || first > bytes.size()) return fail(0, "first offset does not describe a table");
    size_t count = first / 4;
    for (size_t i = 0; i < count; i++) {
        uint32_t at = load_le32(bytes.data() + 4 * i);
        // A record may not start inside the table, and it must leave room for the 14-byte name and
        // the three 16-bit raw sizes, 20 bytes in all.
        if (at < first || at > bytes.size() || bytes.size() - at < T97_NAME_BYTES + 6)
            return fail(i, "record outside the file");
        // Fields are read relative to the record start. The name fills bytes 0 to 13, and the form
        // is then chosen from it.
        FieldReader r{bytes.subspan(at), false};
        T97Record rec;
        rec.name = r.text(0, T97_NAME_BYTES);
        if (t97_is_raw_name(rec.name)) {
            rec.width = r.i16(14);
            rec.height = r.i16(16);
            rec.components = r.i16(18);
            if (rec.width < 0 || rec.height < 0 || rec.components < 0) return fail(i, "negative image size");
            size_t n = size_t(rec.width) * size_t(rec.height) * size_t(rec.components);
            // Subtracting 20 cannot wrap, because the earlier check left at least that many bytes
            // after at.
            if (bytes.size() - at - 20 < n) return fail(i, "pixels run past the end of the file");
            rec.pixels.assign(bytes.begin() + long(at) + 20, bytes.begin() + long(at + 20 + n));
        } else {
            // The Glide form needs the 1056-byte information block after the name: six 32-bit
            // fields, the 1024-byte table at 24, then the data pointer at 1048 and memory required
            // at 1052.
            if (bytes.size() - at - T97_NAME_BYTES < T97_GLIDE_INFO_BYTES)
                return fail(i, "texture information runs past the end of the file");
            FieldReader g{bytes.subspan(at + T97_NAME_BYTES, T97_GLIDE_INFO_BYTES), false};
            T97GlideInfo &info = rec.glide;
            info.width = g.u32(0);
            info.height = g.u32(4);
            info.small_lod = g.i32(8);
            info.large_lod = g.i32(12);
            info.aspect = g.i32(16);
            info.format = g.i32(20);
            std::copy_n(bytes.begin() + long(at + T97_NAME_BYTES + 24), 1024, info.table);
            info.data_pointer = g.u32(1048);
            info.memory_required = g.u32(1052);
            size_t start = at + T97_NAME_BYTES + T97_GLIDE_INFO_BYTES;
            // memory_required comes from the file, so it is checked against the remaining bytes
            // before the texels are copied.
            if (bytes.size() - start < info.memory_required) return fail(i, "texels run past the end of the file");
            rec.texels.assign(bytes.begin() + long(start), bytes.begin() + long(start + info.memory_required));
        }
        out->records.push_back(std::move(rec));
    }
    return 0;
}

// Reserves the offset table, checks each record just before writing it, aligns the record to 4
// bytes, patches its offset, then appends its name and body. Any invalid record empties *out.
int t97_write(const T97Bank &bank, std::vector<uint8_t> *out, FmtMessages *messages)
{
    out->clear();
    ByteWriter w{*out, false};
    size_t count = bank.records.size();
    if (count == 0) {
        // The record count is derived from the first offset: a bank has at least one.
        fmt_message(messages, FMT_ERROR, "t97_write: a bank needs at least one record\n");
        return -1;
    }
    w.zeros(4 * count);
    for (size_t i = 0; i < count; i++) {
        const T97Record &rec = bank.records[i];
        bool raw = t97_is_raw_name(rec.name);
        // A raw record's pixel count must equal width * height * components, and a Glide record's
        // texel count must equal memory_required.
        bool sizes_ok = raw ? rec.width >= 0 && rec.height >= 0 && rec.components >= 0 &&
                                  rec.pixels.size() == size_t(rec.width) * size_t(rec.height) * size_t(rec.components)
                            : rec.texels.size() == rec.glide.memory_required;
        // The name must be shorter than the 14-byte field, so 13 characters is the longest
        // accepted.
        if (rec.name.empty() || rec.name.size() >= T97_NAME_BYTES || !sizes_ok) {
            fmt_message(messages, FMT_ERROR, "t97_write: record %zu \"%s\": name longer than 13 characters or sizes not matching its data\n",
                        i, rec.name.c_str());
            out->clear();
            return -1;
        }
        while (out->size() % 4) w.u8(0);
        // The offset is taken after alignment, so every table entry is a multiple of 4.
        w.patch_u32(4 * i, uint32_t(out->size()));
        w.text(rec.name, T97_NAME_BYTES);
        if (raw) {
            w.i16(rec.width);
            w.i16(rec.height);
            w.i16(rec.components);
            w.bytes(rec.pixels);
        } else {
            const T97GlideInfo &g = rec.glide;
            w.u32(g.width);
            w.u32(g.height);
            w.i32(g.small_lod);
            w.i32(g.large_lod);
            w.i32(g.aspect);
            w.i32(g.format);
            w.bytes(g.table);
            w.u32(g.data_pointer);
            w.u32(g.memory_required);
            w.bytes(rec.texels);
        }
    }
    return 0;
}

// Copies the pixels as given. The sizes are narrowed to 16 bits and checked against the pixel
// count only when the bank is written.
T97Record t97_raw_record(std::string_view name, int width, int height, int components, std::span<const uint8_t> pixels)
{
    T97Record r;
    r.name = name;
    r.width = int16_t(width);
    r.height = int16_t(height);
    r.components = int16_t(components);
    r.pixels.assign(pixels.begin(), pixels.end());
    return r;
}

// Converts edges and aspect to Glide numbers, packs the palette or NCC table into the 1024-byte
// table, and reorders texel bytes; for example, large_lod 256 and small_lod 1 become 0 and 8.
T97Record t97_glide_record(std::string_view name, const TdfTexture &tex)
{
    T97Record r;
    r.name = name;
    T97GlideInfo &g = r.glide;
    int w, h;
    tdf_level_size(tex, 0, &w, &h);
    g.width = uint32_t(w);
    g.height = uint32_t(h);
    g.small_lod = glide_lod(tex.small_lod);
    g.large_lod = glide_lod(tex.large_lod);
    g.aspect = glide_aspect(tex.aspect_w, tex.aspect_h);
    g.format = tex.format;
    std::vector<uint8_t> table;
    ByteWriter t{table, false};
    // A palette fills the whole table with 256 four-byte entries; formats without a table leave it
    // zeroed.
    if (tex.format == TDF_P8 || tex.format == TDF_AP88) {
        for (uint32_t e : tex.palette) t.u32(e);
    } else if (tex.format == TDF_YIQ422 || tex.format == TDF_AYIQ8422) {
        // Y as bytes, I and Q as 9-bit patterns, then the packed words.
        for (int16_t y : tex.ncc.y) t.u8(uint8_t(y));
        for (auto &row : tex.ncc.i)
            for (int16_t v : row) t.i16(int16_t(v & 0x1FF));
        for (auto &row : tex.ncc.q)
            for (int16_t v : row) t.i16(int16_t(v & 0x1FF));
        for (int k = 0; k < 4; k++)
            t.u32(uint32_t(uint8_t(tex.ncc.y[4 * k])) | uint32_t(uint8_t(tex.ncc.y[4 * k + 1])) << 8 |
                  uint32_t(uint8_t(tex.ncc.y[4 * k + 2])) << 16 | uint32_t(uint8_t(tex.ncc.y[4 * k + 3])) << 24);
        for (auto *iq : {&tex.ncc.i, &tex.ncc.q})
            for (int k = 0; k < 4; k++)
                t.u32(uint32_t((*iq)[k][0] & 0x1FF) << 18 | uint32_t((*iq)[k][1] & 0x1FF) << 9 |
                      uint32_t((*iq)[k][2] & 0x1FF));
    }
    std::copy(table.begin(), table.end(), g.table);
    g.memory_required = uint32_t(tex.data.size());
    // 16-bit texels are stored little-endian in the bank.
    r.texels = tex.data;
    if (tdf_texel_bytes(tex.format) == 2)
        for (size_t i = 0; i + 1 < r.texels.size(); i += 2) std::swap(r.texels[i], r.texels[i + 1]);
    // Four-byte texels have their whole byte order reversed, not just swapped in pairs.
    if (tdf_texel_bytes(tex.format) == 4)
        for (size_t i = 0; i + 3 < r.texels.size(); i += 4) {
            std::swap(r.texels[i], r.texels[i + 3]);
            std::swap(r.texels[i + 1], r.texels[i + 2]);
        }
    return r;
}

// Inverse of t97_glide_record: it rebuilds edges and aspect, checks them against the texel count,
// then unpacks the table and restores the texel byte order.
int t97_glide_texture(const T97Record &record, TdfTexture *out, FmtMessages *messages)
{
    *out = TdfTexture{};
    const T97GlideInfo &g = record.glide;
    out->format = g.format;
    out->small_lod = glide_edge(g.small_lod);
    out->large_lod = glide_edge(g.large_lod);
    int a = g.aspect;
    // Aspects 0 to 3 give widths 8, 4, 2 and 1 with height 1; aspects 3 to 6 give heights 1, 2, 4
    // and 8 with width 1.
    out->aspect_w = a >= 0 && a <= 3 ? 8 >> a : 1;
    out->aspect_h = a >= 3 && a <= 6 ? 1 << (a - 3) : 1;
    // Rejects unknown formats, LOD numbers outside 0 to 8 or in the wrong order, and texel data
    // whose size differs from the mip chain these values describe.
    if (a < 0 || a > 6 || tdf_texel_bytes(g.format) == 0 || !*tdf_format_name(g.format) ||
        tdf_level_count(*out) == 0 || tdf_data_size(*out) != record.texels.size()) {
        fmt_message(messages, FMT_ERROR, "BANK record \"%s\": texture information does not match its texels\n",
                    record.name.c_str());
        return -1;
    }
    FieldReader t{std::span<const uint8_t>(g.table, 1024), false};
    if (g.format == TDF_P8 || g.format == TDF_AP88) {
        for (int i = 0; i < 256; i++) out->palette[i] = t.u32(4 * size_t(i));
    } else if (g.format == TDF_YIQ422 || g.format == TDF_AYIQ8422) {
        // Sign-extends a 9-bit pattern: 0x1FF becomes -1, and 0x0FF stays 255.
        auto sext = [](uint16_t v) { return int16_t(v & 0x100 ? int(v & 0x1FF) - 0x200 : int(v & 0x1FF)); };
        // Only the unpacked copy at the start of the table is read; the packed words after byte 64
        // are not used.
        for (int i = 0; i < 16; i++) out->ncc.y[i] = g.table[i];
        for (int k = 0; k < 4; k++)
            for (int c = 0; c < 3; c++) {
                out->ncc.i[k][c] = sext(t.u16(16 + 2 * size_t(k * 3 + c)));
                out->ncc.q[k][c] = sext(t.u16(40 + 2 * size_t(k * 3 + c)));
            }
    }
    out->data = record.texels;
    // These are the same swaps as in t97_glide_record, and applying them a second time restores
    // the original byte order.
    if (tdf_texel_bytes(g.format) == 2)
        for (size_t i = 0; i + 1 < out->data.size(); i += 2) std::swap(out->data[i], out->data[i + 1]);
    if (tdf_texel_bytes(g.format) == 4)
        for (size_t i = 0; i + 3 < out->data.size(); i += 4) {
            std::swap(out->data[i], out->data[i + 3]);
            std::swap(out->data[i + 1], out->data[i + 2]);
        }
    return 0;
}
