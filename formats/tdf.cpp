// Glide texture files: header parsing as the Glide 2 loader does it (four
// LF-terminated lines, numbers in C "%i" syntax), mip chain sizes, texel
// decoding to RGBA8 with Texus's conventions, and an encoder for the formats
// the data generator writes.
#include "formats/tdf.h"

#include "formats/bytes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

struct FormatName {
    int format;
    const char *name;
};
// Names as they appear on the header's second line, compared without regard to case. A format
// missing from this table gets the empty name, which tdf_write and t97_glide_texture refuse.
const FormatName FORMAT_NAMES[] = {
    {TDF_RGB332, "rgb332"},     {TDF_YIQ422, "yiq"},         {TDF_A8, "a8"},
    {TDF_I8, "i8"},             {TDF_AI44, "ai44"},          {TDF_P8, "p8"},
    {TDF_ARGB8332, "argb8332"}, {TDF_AYIQ8422, "ayiq8422"}, {TDF_RGB565, "rgb565"},
    {TDF_ARGB1555, "argb1555"}, {TDF_ARGB4444, "argb4444"}, {TDF_AI88, "ai88"},
    {TDF_AP88, "ap88"},         {TDF_ARGB8888, "argb8888"},
};

bool has_palette(int format) { return format == TDF_P8 || format == TDF_AP88; }
bool has_ncc(int format) { return format == TDF_YIQ422 || format == TDF_AYIQ8422; }
size_t table_bytes(int format) { return has_palette(format) ? 1024 : has_ncc(format) ? 80 : 0; }

// Accepts a power of two from 1 to 256: e & (e - 1) clears the lowest set bit, so it is zero only
// when one bit is set.
bool valid_edge(int e) { return e >= 1 && e <= 256 && (e & (e - 1)) == 0; }
// One side must be 1, and the other 1, 2, 4 or 8.
bool valid_aspect(int w, int h)
{
    return (h == 1 && (w == 1 || w == 2 || w == 4 || w == 8)) || (w == 1 && (h == 2 || h == 4 || h == 8));
}
// Floor of the base-2 logarithm: 256 gives 8, and 1 gives 0.
int log2i(int v)
{
    int n = 0;
    while (v > 1) { v >>= 1; n++; }
    return n;
}

// Expands an n-bit field to 8 bits by repeating its bits.
uint8_t expand(unsigned v, int bits)
{
    // Fills the low bits with the top bits so that the maximum maps to 255; for 5 bits, 31 gives
    // 248 | 7 = 255 and 16 gives 128 | 4 = 132.
    switch (bits) {
    case 1: return v ? 255 : 0;
    case 2: return uint8_t(v * 85);
    case 3: return uint8_t((v << 5) | (v << 2) | (v >> 1));
    case 4: return uint8_t(v * 17);
    case 5: return uint8_t((v << 3) | (v >> 2));
    case 6: return uint8_t((v << 2) | (v >> 4));
    default: return uint8_t(v);
    }
}

int sign9(int v)
{
    v &= 0x1FF;
    return v & 0x100 ? v - 0x200 : v;
}

uint8_t clamp8(int v) { return uint8_t(std::clamp(v, 0, 255)); }

void yiq_rgb(const TdfNcc &ncc, uint8_t b, uint8_t *rgb)
{
    int y = ncc.y[b >> 4] & 0xFF, i = (b >> 2) & 3, q = b & 3;
    for (int c = 0; c < 3; c++) rgb[c] = clamp8(y + sign9(ncc.i[i][c]) + sign9(ncc.q[q][c]));
}

// Parses "key: a b" with C "%i" numbers; returns true when both were found.
bool parse_pair(const std::string &line, const char *key, int *a, int *b)
{
    size_t klen = strlen(key);
    // The key is passed in lower case and the line is compared without regard to case, so "LOD
    // Range:" also matches.
    if (line.size() < klen) return false;
    for (size_t i = 0; i < klen; i++)
        if (tolower((unsigned char)line[i]) != key[i]) return false;
    const char *p = line.c_str() + klen;
    char *end;
    // strtol with base 0 accepts decimal, 0x hexadecimal and leading-zero octal after optional
    // whitespace; "lod range: 0x10 010" gives 16 and 8.
    long x = strtol(p, &end, 0);
    if (end == p) return false;
    p = end;
    long y = strtol(p, &end, 0);
    if (end == p) return false;
    // Bounds both values before narrowing them to int; valid edges and aspects are far smaller.
    if (x < -100000 || x > 100000 || y < -100000 || y > 100000) return false;
    *a = int(x);
    *b = int(y);
    return true;
}

// Strips whitespace at both ends; used for the version and format lines.
std::string trim(std::string s)
{
    while (!s.empty() && isspace((unsigned char)s.back())) s.pop_back();
    size_t i = 0;
    while (i < s.size() && isspace((unsigned char)s[i])) i++;
    return s.substr(i);
}

} // namespace

// Returns an empty string for an unknown format, so callers test its first character.
const char *tdf_format_name(int format)
{
    for (const FormatName &f : FORMAT_NAMES)
        if (f.format == format) return f.name;
    return "";
}

// Matches on exact length, ignoring case; returns -1 when no name matches.
int tdf_format_from_name(std::string_view name)
{
    for (const FormatName &f : FORMAT_NAMES) {
        size_t n = strlen(f.name);
        if (name.size() != n) continue;
        bool same = true;
        for (size_t i = 0; i < n && same; i++) same = tolower((unsigned char)name[i]) == f.name[i];
        if (same) return f.format;
    }
    return -1;
}

// Format numbers 0 to 7 take one byte, except 6 and 7, which give 0 like any unknown number.
// Numbers 8 to 14 take two bytes.
int tdf_texel_bytes(int format)
{
    if (format == TDF_ARGB8888) return 4;
    if (format >= 0 && format <= 7) return format == 6 || format == 7 ? 0 : 1;
    if (format >= 8 && format <= 14) return 2;
    return 0;
}

// Counts levels from large_lod down to small_lod: edges 256 and 1 give 9. An invalid edge or a
// reversed order gives 0, which callers refuse.
int tdf_level_count(const TdfTexture &tex)
{
    if (!valid_edge(tex.small_lod) || !valid_edge(tex.large_lod) || tex.small_lod > tex.large_lod) return 0;
    return log2i(tex.large_lod) - log2i(tex.small_lod) + 1;
}

// The larger side of level 0 is large_lod and the other side follows the aspect, and each level
// halves both but never below 1. For example, large 64 with aspect 4:1 gives 64 x 16 at level 0
// and 2 x 1 at level 5.
void tdf_level_size(const TdfTexture &tex, int level, int *width, int *height)
{
    int w = tex.large_lod, h = tex.large_lod;
    if (tex.aspect_w > tex.aspect_h && tex.aspect_h > 0) h = std::max(1, w / (tex.aspect_w / tex.aspect_h));
    if (tex.aspect_h > tex.aspect_w && tex.aspect_w > 0) w = std::max(1, h / (tex.aspect_h / tex.aspect_w));
    for (int k = 0; k < level; k++) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    *width = w;
    *height = h;
}

// Sums the byte sizes of all larger levels, so the levels lie one after another, largest first.
size_t tdf_level_offset(const TdfTexture &tex, int level)
{
    size_t off = 0;
    for (int k = 0; k < level; k++) {
        int w, h;
        tdf_level_size(tex, k, &w, &h);
        off += size_t(w) * size_t(h) * size_t(tdf_texel_bytes(tex.format));
    }
    return off;
}

// The offset just past the last level, which is the size of the whole chain, or 0 for an invalid
// LOD range.
size_t tdf_data_size(const TdfTexture &tex) { return tdf_level_offset(tex, tdf_level_count(tex)); }

// Parses the four header lines, checks format, LOD range and aspect, then reads the palette or NCC
// table and copies exactly the mip chain's bytes. Bytes after the chain are not read.
int tdf_read(std::span<const uint8_t> bytes, std::string_view name_view, TdfTexture *out, FmtMessages *messages)
{
    std::string name(name_view);
    *out = TdfTexture{};
    auto bad_header = [&](const char *why) {
        fmt_message(messages, FMT_ERROR, "3df: %s: %s\n", name.c_str(), why);
        fmt_message(messages, FMT_ERROR, "GVI_sgl_glide_3df_import: import open failed: %s\n", name.c_str());
        return -1;
    };
    // Four LF-terminated lines.
    std::string lines[4];
    size_t pos = 0;
    for (std::string &line : lines) {
        size_t end = pos;
        while (end < bytes.size() && end - pos < 256 && bytes[end] != '\n') end++;
        // A line of more than 256 characters before its LF, or a header that ends before the
        // fourth LF, is refused.
        if (end >= bytes.size() || bytes[end] != '\n') return bad_header("header is not four text lines");
        line.assign(reinterpret_cast<const char *>(bytes.data()) + pos, end - pos);
        // A CR before the LF is dropped, so CRLF line ends parse the same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
    }
    if (lines[0].compare(0, 5, "3df v") != 0) return bad_header("first line does not begin with \"3df v\"");
    // The version is kept as text and written back unchanged by tdf_write.
    out->version = trim(lines[0].substr(5));
    out->format = tdf_format_from_name(trim(lines[1]));
    if (out->format < 0) return bad_header("unknown texture format");
    if (!parse_pair(lines[2], "lod range:", &out->small_lod, &out->large_lod) || !valid_edge(out->small_lod) ||
        !valid_edge(out->large_lod) || out->small_lod > out->large_lod)
        return bad_header("bad lod range");
    if (!parse_pair(lines[3], "aspect ratio:", &out->aspect_w, &out->aspect_h) ||
        !valid_aspect(out->aspect_w, out->aspect_h))
        return bad_header("bad aspect ratio");

    size_t table = table_bytes(out->format);
    size_t data = tdf_data_size(*out);
    // pos never exceeds the size, because every line ended on an LF inside the data, so the
    // subtraction cannot wrap.
    if (bytes.size() - pos < table + data) {
        fmt_message(messages, FMT_ERROR, "3df: %s: %zu bytes of texels and tables expected, %zu present\n",
                    name.c_str(), table + data, bytes.size() - pos);
        fmt_message(messages, FMT_ERROR, "GVI_sgl_glide_3df_import: import load failed: %s\n", name.c_str());
        return -1;
    }
    FieldReader r{bytes.subspan(pos, table), true};
    if (has_palette(out->format))
        for (int i = 0; i < 256; i++) out->palette[i] = r.u32(4 * size_t(i));
    if (has_ncc(out->format)) {
        for (int i = 0; i < 16; i++) out->ncc.y[i] = r.i16(2 * size_t(i));
        for (int i = 0; i < 4; i++)
            for (int c = 0; c < 3; c++) {
                out->ncc.i[i][c] = r.i16(32 + 2 * size_t(i * 3 + c));
                out->ncc.q[i][c] = r.i16(56 + 2 * size_t(i * 3 + c));
            }
    }
    const uint8_t *d = bytes.data() + pos + table;
    // Texels stay in file byte order, and tdf_level_rgba reads multi-byte texels with load_be16
    // and load_be32.
    out->data.assign(d, d + data);
    return 0;
}

// Refuses a texture whose format, LOD range, aspect or data size disagree. Otherwise it writes the
// header lines in the layout tdf_read parses, then the table, then the texels.
int tdf_write(const TdfTexture &tex, std::vector<uint8_t> *out, FmtMessages *messages)
{
    out->clear();
    if (tdf_texel_bytes(tex.format) == 0 || !*tdf_format_name(tex.format) || tdf_level_count(tex) == 0 ||
        !valid_aspect(tex.aspect_w, tex.aspect_h) || tex.data.size() != tdf_data_size(tex)) {
        fmt_message(messages, FMT_ERROR, "tdf_write: texture header and data (%zu bytes) do not agree\n",
                    tex.data.size());
        return -1;
    }
    // With format rgb565, LODs 1 and 256 and aspect 1:1, the last three lines are "rgb565", "lod
    // range: 1 256" and "aspect ratio: 1 1".
    std::string header = "3df v" + tex.version + "\n" + tdf_format_name(tex.format) + "\nlod range: " +
                         std::to_string(tex.small_lod) + " " + std::to_string(tex.large_lod) +
                         "\naspect ratio: " + std::to_string(tex.aspect_w) + " " + std::to_string(tex.aspect_h) +
                         "\n";
    out->assign(header.begin(), header.end());
    ByteWriter w{*out, true};
    // The table uses the same field widths tdf_read expects, so palette and NCC values survive a
    // write and read round trip.
    if (has_palette(tex.format))
        for (uint32_t e : tex.palette) w.u32(e);
    if (has_ncc(tex.format)) {
        for (int16_t y : tex.ncc.y) w.i16(y);
        for (auto &row : tex.ncc.i)
            for (int16_t v : row) w.i16(v);
        for (auto &row : tex.ncc.q)
            for (int16_t v : row) w.i16(v);
    }
    w.bytes(tex.data);
    return 0;
}

// Decodes one mip level into 8-bit RGBA. An out-of-range level, a format without a texel size, or
// data too short for the level gives an empty vector.
std::vector<uint8_t> tdf_level_rgba(const TdfTexture &tex, int level)
{
    int count = tdf_level_count(tex), bytes_per = tdf_texel_bytes(tex.format);
    if (level < 0 || level >= count || bytes_per == 0) return {};
    int w, h;
    tdf_level_size(tex, level, &w, &h);
    size_t n = size_t(w) * size_t(h), off = tdf_level_offset(tex, level);
    if (tex.data.size() < off + n * size_t(bytes_per)) return {};
    const uint8_t *src = tex.data.data() + off;
    std::vector<uint8_t> rgba(n * 4);
    for (size_t i = 0; i < n; i++) {
        uint8_t *p = &rgba[i * 4];
        // t holds the whole texel, so formats with alpha in the high byte find it at t >> 8.
        unsigned t = bytes_per == 1 ? src[i] : bytes_per == 2 ? load_be16(src + 2 * i) : load_be32(src + 4 * i);
        uint8_t a = 255;
        switch (tex.format) {
        // RGB332 keeps red in bits 7-5, green in 4-2 and blue in 1-0, so 0xFF gives white.
        case TDF_RGB332:
        case TDF_ARGB8332:
            p[0] = expand((t >> 5) & 7, 3);
            p[1] = expand((t >> 2) & 7, 3);
            p[2] = expand(t & 3, 2);
            if (tex.format == TDF_ARGB8332) a = uint8_t(t >> 8);
            break;
        case TDF_YIQ422:
        case TDF_AYIQ8422:
            // Only the low byte indexes the NCC table; AYIQ8422 carries alpha above it.
            yiq_rgb(tex.ncc, uint8_t(t), p);
            if (tex.format == TDF_AYIQ8422) a = uint8_t(t >> 8);
            break;
        case TDF_A8:
            p[0] = p[1] = p[2] = 255;
            a = uint8_t(t);
            break;
        case TDF_I8:
            p[0] = p[1] = p[2] = uint8_t(t);
            break;
        // AI44 has alpha in the high nibble and intensity in the low nibble: 0xF8 gives alpha 255
        // and grey 136.
        case TDF_AI44:
            p[0] = p[1] = p[2] = expand(t & 15, 4);
            a = expand(t >> 4, 4);
            break;
        case TDF_P8:
        case TDF_AP88: {
            // Palette entries hold red, green and blue in bits 23-0; the entry's top byte is not
            // used for alpha.
            uint32_t e = tex.palette[t & 0xFF];
            p[0] = uint8_t(e >> 16);
            p[1] = uint8_t(e >> 8);
            p[2] = uint8_t(e);
            if (tex.format == TDF_AP88) a = uint8_t(t >> 8);
            break;
        }
        case TDF_RGB565:
            p[0] = expand((t >> 11) & 31, 5);
            p[1] = expand((t >> 5) & 63, 6);
            p[2] = expand(t & 31, 5);
            break;
        case TDF_ARGB1555:
            // ARGB1555 alpha is all or nothing, taken from bit 15.
            a = t & 0x8000 ? 255 : 0;
            p[0] = expand((t >> 10) & 31, 5);
            p[1] = expand((t >> 5) & 31, 5);
            p[2] = expand(t & 31, 5);
            break;
        case TDF_ARGB4444:
            a = expand(t >> 12, 4);
            p[0] = expand((t >> 8) & 15, 4);
            p[1] = expand((t >> 4) & 15, 4);
            p[2] = expand(t & 15, 4);
            break;
        case TDF_AI88:
            p[0] = p[1] = p[2] = uint8_t(t);
            a = uint8_t(t >> 8);
            break;
        case TDF_ARGB8888:
            a = uint8_t(t >> 24);
            p[0] = uint8_t(t >> 16);
            p[1] = uint8_t(t >> 8);
            p[2] = uint8_t(t);
            break;
        }
        // Formats without alpha keep the opaque default of 255.
        p[3] = a;
    }
    return rgba;
}

namespace {

// A 4 x 4 ordered dither matrix holding each value from 0 to 15 once; quantise turns entry m into
// the threshold (m + 0.5) / 16.
const int BAYER4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Quantises an 8-bit value to `bits` bits, rounding or with the ordered
// dither threshold of pixel (x, y).
unsigned quantise(uint8_t v, int bits, bool dither, int x, int y)
{
    // Without dither the 0.5 rounds to nearest: 128 at 5 bits gives 128 * 31 / 255 + 0.5 = 16.06,
    // so 16. With dither the threshold ranges from about 0.03 to 0.97 depending on pixel position.
    unsigned maxq = (1u << bits) - 1;
    double t = dither ? (BAYER4[y & 3][x & 3] + 0.5) / 16.0 : 0.5;
    double q = double(v) * maxq / 255.0 + t;
    return std::min<unsigned>(unsigned(q), maxq);
}

// Halves an RGBA image (a side of 1 stays 1), averaging 2 x 2 (or 2 x 1) blocks.
std::vector<uint8_t> halve(const std::vector<uint8_t> &src, int w, int h, int *nw, int *nh)
{
    *nw = std::max(1, w / 2);
    *nh = std::max(1, h / 2);
    // Edges are powers of two here, so each output pixel averages a full 2 x 2 block, or a 2 x 1
    // or 1 x 2 block once a side is 1; for example, 4 x 1 becomes 2 x 1. Sums round half up, so 1
    // and 2 give 2.
    std::vector<uint8_t> dst(size_t(*nw) * size_t(*nh) * 4);
    for (int y = 0; y < *nh; y++)
        for (int x = 0; x < *nw; x++)
            for (int c = 0; c < 4; c++) {
                int sum = 0, n = 0;
                for (int dy = 0; dy < (h > 1 ? 2 : 1); dy++)
                    for (int dx = 0; dx < (w > 1 ? 2 : 1); dx++) {
                        sum += src[((size_t(y) * 2 + dy) * size_t(w) + size_t(x) * 2 + dx) * 4 + c];
                        n++;
                    }
                dst[(size_t(y) * size_t(*nw) + size_t(x)) * 4 + c] = uint8_t((sum + n / 2) / n);
            }
    return dst;
}

// Palette of at most 256 colours: every colour when there are few enough,
// else median cut over the image's colours.
void make_palette(const std::vector<std::vector<uint8_t>> &levels, uint32_t palette[256])
{
    // Counts each distinct RGB colour across all levels, ignoring alpha, and records the order in
    // which colours first appear.
    std::map<uint32_t, int> counts;
    std::vector<uint32_t> order;
    for (const auto &lv : levels)
        for (size_t i = 0; i + 3 < lv.size(); i += 4) {
            uint32_t c = uint32_t(lv[i]) << 16 | uint32_t(lv[i + 1]) << 8 | lv[i + 2];
            if (counts[c]++ == 0) order.push_back(c);
        }
    std::fill(palette, palette + 256, 0xFF000000u);
    // With 256 or fewer colours the palette is exact, in first-seen order, and any unused entries
    // stay opaque black.
    if (order.size() <= 256) {
        for (size_t i = 0; i < order.size(); i++) palette[i] = 0xFF000000u | order[i];
        return;
    }
    // Median cut starts with one box holding all distinct colours and splits until there are 256
    // boxes, or until no box holds two colours.
    std::vector<std::vector<uint32_t>> boxes{order};
    while (boxes.size() < 256) {
        // Split the box with the widest channel range at its median.
        int best = -1, best_range = 0, best_channel = 0;
        for (size_t b = 0; b < boxes.size(); b++) {
            if (boxes[b].size() < 2) continue;
            for (int ch = 0; ch < 3; ch++) {
                int lo = 255, hi = 0;
                for (uint32_t c : boxes[b]) {
                    int v = int(c >> (16 - 8 * ch)) & 0xFF;
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
                // Strict > means the first box and channel found win a tie.
                if (hi - lo > best_range) { best_range = hi - lo; best = int(b); best_channel = ch; }
            }
        }
        if (best < 0) break;
        std::vector<uint32_t> &box = boxes[size_t(best)];
        int shift = 16 - 8 * best_channel;
        // Ties on the chosen channel are broken by the whole colour value, so the order after
        // sorting is fully determined.
        std::sort(box.begin(), box.end(), [&](uint32_t a, uint32_t b) {
            uint32_t va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
            return va != vb ? va < vb : a < b;
        });
        // The upper half becomes a new box and gets the extra colour for odd sizes; for example, 5
        // colours split into 2 and 3.
        std::vector<uint32_t> upper(box.begin() + long(box.size() / 2), box.end());
        box.resize(box.size() / 2);
        boxes.push_back(std::move(upper));
    }
    // Each entry is the pixel-count-weighted mean of its box, rounded half up. Boxes are never
    // empty, so n is never 0.
    for (size_t b = 0; b < boxes.size(); b++) {
        uint64_t sum[3] = {}, n = 0;
        for (uint32_t c : boxes[b]) {
            uint64_t k = uint64_t(counts[c]);
            for (int ch = 0; ch < 3; ch++) sum[ch] += ((c >> (16 - 8 * ch)) & 0xFF) * k;
            n += k;
        }
        palette[b] = 0xFF000000u | uint32_t((sum[0] + n / 2) / n) << 16 | uint32_t((sum[1] + n / 2) / n) << 8 |
                     uint32_t((sum[2] + n / 2) / n);
    }
}

uint8_t nearest(const uint32_t palette[256], uint8_t r, uint8_t g, uint8_t b)
{
    // Uses squared Euclidean distance over RGB; on equal distance the lowest index wins.
    int best = 0, best_d = 1 << 30;
    for (int i = 0; i < 256; i++) {
        int dr = int((palette[i] >> 16) & 0xFF) - r, dg = int((palette[i] >> 8) & 0xFF) - g,
            db = int(palette[i] & 0xFF) - b;
        int d = dr * dr + dg * dg + db * db;
        if (d < best_d) { best_d = d; best = i; }
    }
    return uint8_t(best);
}

} // namespace

// Validates format and size, sets LOD and aspect, builds smaller levels by halving, makes a
// palette for P8, then quantises every level into out->data, largest first.
int tdf_encode(int width, int height, std::span<const uint8_t> rgba, int format, const TdfEncodeOptions &options,
               TdfTexture *out, FmtMessages *messages)
{
    *out = TdfTexture{};
    // Only these formats are encoded; RGB332, YIQ, AI44, ARGB8332, AYIQ8422 and AP88 are refused.
    bool writable = format == TDF_RGB565 || format == TDF_ARGB1555 || format == TDF_ARGB4444 || format == TDF_P8 ||
                    format == TDF_ARGB8888 || format == TDF_I8 || format == TDF_A8 || format == TDF_AI88;
    int large = std::max(width, height), small_edge = std::min(width, height);
    // Both sides must be powers of two up to 256, with a ratio of at most 8, and rgba must hold 4
    // bytes per pixel.
    if (!writable || !valid_edge(width) || !valid_edge(height) || large / std::max(small_edge, 1) > 8 ||
        rgba.size() != size_t(width) * size_t(height) * 4) {
        fmt_message(messages, FMT_ERROR, "tdf_encode: %d x %d image cannot be stored as %s\n", width, height,
                    *tdf_format_name(format) ? tdf_format_name(format) : "that format");
        return -1;
    }
    out->format = format;
    out->large_lod = large;
    // With mipmaps, small_lod 1 extends the chain until the larger side is 1, ending at 1 x 1;
    // without mipmaps only level 0 is stored.
    out->small_lod = options.mipmaps ? 1 : large;
    // For example, 64 x 16 gives aspect 4:1 and 16 x 64 gives 1:4, so tdf_level_size reproduces
    // the image's own sizes.
    out->aspect_w = width >= height ? width / height : 1;
    out->aspect_h = height > width ? height / width : 1;

    std::vector<std::vector<uint8_t>> levels{std::vector<uint8_t>(rgba.begin(), rgba.end())};
    std::vector<std::pair<int, int>> sizes{{width, height}};
    // Each level is halved from the previous level, not from the original; 64 x 16 with mipmaps
    // gives seven levels ending 4 x 1, 2 x 1, 1 x 1.
    for (int k = 1; k < tdf_level_count(*out); k++) {
        int nw, nh;
        levels.push_back(halve(levels.back(), sizes.back().first, sizes.back().second, &nw, &nh));
        sizes.push_back({nw, nh});
    }
    // One palette serves all levels, so it is built from the colours of every level, averaged ones
    // included.
    if (format == TDF_P8) make_palette(levels, out->palette);
    // Caches the nearest palette index per RGB colour, so a repeated colour costs one lookup
    // instead of a 256-entry search.
    std::map<uint32_t, uint8_t> index_cache;

    ByteWriter w{out->data, true};
    for (size_t k = 0; k < levels.size(); k++) {
        int lw = sizes[k].first, lh = sizes[k].second;
        for (int y = 0; y < lh; y++)
            for (int x = 0; x < lw; x++) {
                const uint8_t *p = &levels[k][(size_t(y) * size_t(lw) + size_t(x)) * 4];
                // Dither positions restart at 0, 0 in every level.
                bool d = options.dither;
                switch (format) {
                case TDF_RGB565:
                    w.u16(uint16_t(quantise(p[0], 5, d, x, y) << 11 | quantise(p[1], 6, d, x, y) << 5 |
                                   quantise(p[2], 5, d, x, y)));
                    break;
                case TDF_ARGB1555:
                    // An alpha of 128 or more sets bit 15.
                    w.u16(uint16_t((p[3] >= 128 ? 0x8000 : 0) | quantise(p[0], 5, d, x, y) << 10 |
                                   quantise(p[1], 5, d, x, y) << 5 | quantise(p[2], 5, d, x, y)));
                    break;
                case TDF_ARGB4444:
                    w.u16(uint16_t(quantise(p[3], 4, d, x, y) << 12 | quantise(p[0], 4, d, x, y) << 8 |
                                   quantise(p[1], 4, d, x, y) << 4 | quantise(p[2], 4, d, x, y)));
                    break;
                case TDF_P8: {
                    uint32_t c = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                    auto it = index_cache.find(c);
                    if (it == index_cache.end()) it = index_cache.emplace(c, nearest(out->palette, p[0], p[1], p[2])).first;
                    w.u8(it->second);
                    break;
                }
                case TDF_ARGB8888:
                    w.u32(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
                    break;
                case TDF_I8:
                    // The luma weights 77, 150 and 29 sum to 256, so adding 128 and shifting by 8
                    // rounds a weighted mean, and white stays 255.
                    w.u8(uint8_t((p[0] * 77 + p[1] * 150 + p[2] * 29 + 128) >> 8));
                    break;
                case TDF_A8:
                    w.u8(p[3]);
                    break;
                case TDF_AI88:
                    // AI88 puts alpha in the high byte and the same intensity in the low byte, as
                    // tdf_level_rgba decodes it.
                    w.u16(uint16_t(p[3] << 8 | ((p[0] * 77 + p[1] * 150 + p[2] * 29 + 128) >> 8)));
                    break;
                }
            }
    }
    return 0;
}
