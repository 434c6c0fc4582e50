// Glide texture files: texel decoding of every format, mip chain sizes,
// header parsing, the encoder, and damaged files.
#include "formats/tdf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// A one-texel texture of any format with the given texel bits.
TdfTexture one_texel(int format, uint32_t texel)
{
    // small_lod and large_lod are both 1, so the texture has a single 1 x 1 level and data holds
    // exactly one texel.
    TdfTexture t;
    t.format = format;
    t.small_lod = t.large_lod = 1;
    int n = tdf_texel_bytes(format);
    // Bytes are pushed high byte first, down to the low byte. For example, 0x1080 in a two-byte
    // format becomes {0x10, 0x80}, which is the order the cases' expected channels assume.
    for (int i = n - 1; i >= 0; i--) t.data.push_back(uint8_t(texel >> (8 * i)));
    return t;
}

// Copies every character of the string, embedded zero bytes included, so test files can be written
// as string literals.
std::vector<uint8_t> bytes_of(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

} // namespace

TEST(Tdf, DecodesEveryFormatToRgba)
{
    TdfNcc ncc;
    // y[i] = i * 16, so a texel's 4-bit y index 5 decodes to 80 and index 4 to 64.
    for (int i = 0; i < 16; i++) ncc.y[i] = int16_t(i * 16);
    // Only row 1 of the i table and entry q[2][2] are non-zero, so a case's result shows exactly
    // which i and q rows its texel selected.
    ncc.i[1][0] = 20;
    ncc.i[1][1] = -10;
    ncc.q[2][2] = 0x1F0;                  // -16 as a 9-bit value
    struct Case {
        int format;
        uint32_t texel;
        uint8_t r, g, b, a;
    } cases[] = {
        {TDF_RGB332, 0xE0, 255, 0, 0, 255},
        {TDF_RGB332, 0x1F, 0, 255, 255, 255},
        {TDF_RGB332, 0x49, 73, 73, 85, 255},
        {TDF_ARGB8332, 0x80E3, 255, 0, 255, 128},
        {TDF_A8, 0x80, 255, 255, 255, 128},
        {TDF_I8, 0x42, 0x42, 0x42, 0x42, 255},
        {TDF_AI44, 0x3C, 204, 204, 204, 51},
        {TDF_AI88, 0x1080, 0x80, 0x80, 0x80, 0x10},
        {TDF_RGB565, 0xF800, 255, 0, 0, 255},
        {TDF_RGB565, 0x07E0, 0, 255, 0, 255},
        {TDF_RGB565, 0x0821, 8, 4, 8, 255},
        {TDF_ARGB1555, 0x7C00, 255, 0, 0, 0},
        {TDF_ARGB1555, 0x801F, 0, 0, 255, 255},
        {TDF_ARGB4444, 0xF0F0, 0, 255, 0, 255},
        {TDF_ARGB4444, 0x1234, 34, 51, 68, 17},
        {TDF_ARGB8888, 0x11223344, 0x22, 0x33, 0x44, 0x11},
        {TDF_P8, 0x02, 0x12, 0x34, 0x56, 255},
        {TDF_AP88, 0x7702, 0x12, 0x34, 0x56, 0x77},
        {TDF_YIQ422, 0x54, 100, 70, 80, 255},       // y 5 -> 80, i 1, q 0
        {TDF_AYIQ8422, 0x994B, 64, 64, 64, 0x99},   // y 4 -> 64, i 2, q 3 (zero entries)
    };
    // Every case gets the same palette and NCC table. Formats that use neither must come out
    // unchanged by them.
    for (const Case &c : cases) {
        TdfTexture t = one_texel(c.format, c.texel);
        // P8 texel 0x02 decodes to 0x12, 0x34, 0x56 with alpha 255, so the entry's top byte 0xAA
        // is not used as P8 alpha. AP88 instead takes alpha from its own high byte, 0x77.
        t.palette[2] = 0xAA123456;
        t.ncc = ncc;
        // Worked values from the table above: RGB332 0x49 splits as r 2 of 7, g 2 of 7 and b 1 of
        // 3, giving 73, 73, 85. RGB565 0x0821 holds 1 in every field, which becomes 8, 4, 8.
        // ARGB4444 0x1234 gives each nibble times 17: 17, 34, 51, 68.
        std::vector<uint8_t> rgba = tdf_level_rgba(t, 0);
        ASSERT_EQ(rgba.size(), 4u) << tdf_format_name(c.format);
        EXPECT_EQ(rgba, (std::vector<uint8_t>{c.r, c.g, c.b, c.a})) << tdf_format_name(c.format) << " " << c.texel;
    }
    // Q entries are signed 9-bit: y 5 (80) + q[2] (-16 on blue) with i 0.
    TdfTexture t = one_texel(TDF_YIQ422, 0x52);
    t.ncc = ncc;
    // Here i is 0 and i[0] is all zero, so only the y entry and the signed q entry shape the
    // result.
    EXPECT_EQ(tdf_level_rgba(t, 0), (std::vector<uint8_t>{80, 80, 64, 255}));
}

// Every case starts at small_lod 1, so the chain halves down to a single texel. Once the short
// side reaches 1 it stays 1 while the long side keeps halving.
TEST(Tdf, MipChainsFollowLodRangeAndAspect)
{
    struct Case {
        int large, aspect_w, aspect_h, texels, levels, w0, h0;
    } cases[] = {
        {256, 1, 1, 87381, 9, 256, 256}, {256, 2, 1, 43691, 9, 256, 128}, {256, 1, 2, 43691, 9, 128, 256},
        {256, 4, 1, 21847, 9, 256, 64},  {256, 8, 1, 10927, 9, 256, 32},  {128, 1, 1, 21845, 8, 128, 128},
        {128, 8, 1, 2735, 8, 128, 16},   {64, 1, 1, 5461, 7, 64, 64},
    };
    for (const Case &c : cases) {
        TdfTexture t;
        t.format = TDF_P8;
        t.large_lod = c.large;
        t.small_lod = 1;
        t.aspect_w = c.aspect_w;
        t.aspect_h = c.aspect_h;
        // With P8 the expected value is the texel total over all levels. For 256 square this is
        // 4^0 + ... + 4^8 = 87381. For 256:128 it is 32768 + 8192 + ... + 8 + 2 + 1 = 43691,
        // because the last two levels are 2x1 and 1x1.
        EXPECT_EQ(tdf_data_size(t), size_t(c.texels)) << c.large << " " << c.aspect_w << ":" << c.aspect_h;
        // The level count is log2(large) + 1 here: 256 gives 9 and 64 gives 7, whatever the
        // aspect.
        EXPECT_EQ(tdf_level_count(t), c.levels);
        int w, h;
        tdf_level_size(t, 0, &w, &h);
        EXPECT_EQ(w, c.w0);
        EXPECT_EQ(h, c.h0);
        // The last level of every chain must be one texel, whichever side was longer.
        tdf_level_size(t, c.levels - 1, &w, &h);
        EXPECT_EQ(w * h, 1);
    }
    // 8:1 from 256: 256x32 ... 8x1, 4x1, 2x1, 1x1.
    TdfTexture t;
    t.large_lod = 256;
    t.small_lod = 1;
    t.aspect_w = 8;
    int w, h;
    // Level 5 is the sixth: 256x32, 128x16, 64x8, 32x4, 16x2, then 8x1.
    tdf_level_size(t, 5, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 1);
}

// Each format is written and read back at lod 4..32 with a 1:2 aspect, so the round trip also
// covers a non-square chain that stops before 1 x 1.
TEST(Tdf, WritesAndReadsEveryFormatWithItsTable)
{
    for (int format : {TDF_RGB332, TDF_YIQ422, TDF_A8, TDF_I8, TDF_AI44, TDF_P8, TDF_ARGB8332, TDF_AYIQ8422,
                       TDF_RGB565, TDF_ARGB1555, TDF_ARGB4444, TDF_AI88, TDF_AP88, TDF_ARGB8888}) {
        TdfTexture t;
        t.format = format;
        t.large_lod = 32;
        t.small_lod = 4;
        t.aspect_w = 1;
        t.aspect_h = 2;
        t.data.resize(tdf_data_size(t));
        // The pattern includes the format number, so each format's data differs from the others'.
        for (size_t i = 0; i < t.data.size(); i++) t.data[i] = uint8_t(i * 7 + format);
        for (int i = 0; i < 256; i++) t.palette[i] = uint32_t(i) * 0x01020304u;
        for (int i = 0; i < 16; i++) t.ncc.y[i] = int16_t(i * 15);
        // A negative i entry and a q entry of 255 check that signed NCC values survive the 80-byte
        // table.
        t.ncc.i[3][2] = -200;
        t.ncc.q[0][1] = 255;
        std::vector<uint8_t> file;
        ASSERT_EQ(tdf_write(t, &file, nullptr), 0) << tdf_format_name(format);
        // Palette formats store 256 four-byte entries (1024 bytes); the two YIQ formats store the
        // 80-byte NCC table; every other format stores no table.
        size_t table = format == TDF_P8 || format == TDF_AP88 ? 1024 : format == TDF_YIQ422 || format == TDF_AYIQ8422 ? 80 : 0;
        std::string header = std::string("3df v1.1\n") + tdf_format_name(format) + "\nlod range: 4 32\naspect ratio: 1 2\n";
        // The file is exactly the header text, then the table, then the texel data, with nothing
        // between them.
        EXPECT_EQ(file.size(), header.size() + table + t.data.size());
        EXPECT_EQ(std::string(file.begin(), file.begin() + long(header.size())), header);
        TdfTexture back;
        ASSERT_EQ(tdf_read(file, "t.3df", &back, nullptr), 0) << tdf_format_name(format);
        // The reader only fills the table that the format stores. The expected texture drops
        // whichever tables were not written before it is compared with operator==.
        if (!table) {
            std::fill(std::begin(t.palette), std::end(t.palette), 0);
            t.ncc = {};
        } else if (table == 80) {
            std::fill(std::begin(t.palette), std::end(t.palette), 0);
        } else {
            t.ncc = {};
        }
        EXPECT_TRUE(back == t) << tdf_format_name(format);
    }
}

// The header reader accepts version 1.0 and 1.4, CRLF line ends, any case, padding spaces around
// fields, leading zeros and a 0x hex number.
TEST(Tdf, ReadsHeadersTheWayTheGlideLoaderDoes)
{
    std::string body(2 * 2, '\x7f');
    struct Case {
        std::string header;
        int format, small_lod, large_lod, aw, ah;
    } cases[] = {
        {"3df v1.0\nRGB565\nlod range: 2 2\naspect ratio: 2 1\n", TDF_RGB565, 2, 2, 2, 1},
        {"3df v1.4\r\nargb1555\r\nlod range: 02 0x2\r\naspect ratio: 1 1\r\n", TDF_ARGB1555, 2, 2, 1, 1},
        {"3df v1.1\n ai88 \nLOD RANGE:  1   2\naspect ratio: 1 2\n", TDF_AI88, 1, 2, 1, 2},
    };
    for (const Case &c : cases) {
        TdfTexture t;
        FmtMessages m;
        // 64 payload bytes are more than any case's texels need, and the read still succeeds with
        // bytes left over.
        std::vector<uint8_t> file = bytes_of(c.header + std::string(64, 'x'));
        ASSERT_EQ(tdf_read(file, "h.3df", &t, &m), 0) << c.header << (m.empty() ? "" : m[0].text);
        EXPECT_EQ(t.format, c.format);
        EXPECT_EQ(t.small_lod, c.small_lod);
        EXPECT_EQ(t.large_lod, c.large_lod);
        EXPECT_EQ(t.aspect_w, c.aw);
        EXPECT_EQ(t.aspect_h, c.ah);
    }
}

// Header faults give the open message, and a body that is too short gives the load message.
TEST(Tdf, DamagedFilesGiveTheImporterMessages)
{
    // In order, the open failures are: an empty file, a wrong magic, an unknown format name, the
    // rsvd1 name, a lod of 3 that is not a power of two, a small lod above the large one, 512
    // beyond the range, aspect 3, and a header with no final newline.
    const char *open_failed = "GVI_sgl_glide_3df_import: import open failed: x.3df\n";
    // rgb565 at lod 1..2 and 1:1 needs 2x2 + 1x1 = 5 texels, which is 10 bytes, and only 9 follow.
    // The p8 file's 1024 bytes fill the palette and leave nothing for its one texel.
    const char *load_failed = "GVI_sgl_glide_3df_import: import load failed: x.3df\n";
    struct Case {
        std::string bytes;
        const char *message;
    } cases[] = {
        {"", open_failed},
        {"3dg v1.1\nrgb565\nlod range: 1 1\naspect ratio: 1 1\nxx", open_failed},
        {"3df v1.1\nrgb555\nlod range: 1 1\naspect ratio: 1 1\nxx", open_failed},
        {"3df v1.1\nrsvd1\nlod range: 1 1\naspect ratio: 1 1\nxx", open_failed},
        {"3df v1.1\nrgb565\nlod range: 3 8\naspect ratio: 1 1\nxx", open_failed},
        {"3df v1.1\nrgb565\nlod range: 8 4\naspect ratio: 1 1\nxx", open_failed},
        {"3df v1.1\nrgb565\nlod range: 1 512\naspect ratio: 1 1\nxx", open_failed},
        {"3df v1.1\nrgb565\nlod range: 1 1\naspect ratio: 3 1\nxx", open_failed},
        {"3df v1.1\nrgb565\nlod range: 1 1\naspect ratio: 1 1", open_failed},
        {"3df v1.1\nrgb565\nlod range: 1 2\naspect ratio: 1 1\n012345678", load_failed},
        {"3df v1.1\np8\nlod range: 1 1\naspect ratio: 1 1\n" + std::string(1024, 'p'), load_failed},
    };
    for (const Case &c : cases) {
        TdfTexture t;
        FmtMessages m;
        // Every damaged file must return -1 and leave a message that names the importer and the
        // file.
        EXPECT_EQ(tdf_read(bytes_of(c.bytes), "x.3df", &t, &m), -1) << c.bytes;
        EXPECT_TRUE(fmt_messages_contain(m, c.message)) << c.bytes << ": " << (m.empty() ? "(none)" : m.back().text);
    }
}

TEST(Tdf, EncoderQuantisesWithinOneStep)
{
    int w = 64, h = 32;
    // The gradient is 64 x 32: red rises along x, blue falls along x and green rises along y.
    // Alpha is opaque in the left half and follows y in the right half.
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 8);
            p[2] = uint8_t(255 - x * 4);
            p[3] = uint8_t(x < 32 ? 255 : y * 8);
        }
    struct Case {
        int format;
        // This is half of one quantisation step, rounded up. For 5-bit channels the step is 255 /
        // 31 ≈ 8.2, so the bound is 5; for 4-bit channels it is 17, so the bound is 9. ARGB8888
        // must be exact.
        int step;       // largest quantisation error per channel
        bool alpha;
    } cases[] = {{TDF_RGB565, 5, false}, {TDF_ARGB1555, 5, true}, {TDF_ARGB4444, 9, true}, {TDF_ARGB8888, 0, true}};
    for (const Case &c : cases)
        for (bool dither : {false, true}) {
            TdfTexture t;
            // The first option is dithering and the second is left false, so only level 0 is
            // encoded.
            ASSERT_EQ(tdf_encode(w, h, rgba, c.format, {dither, false}, &t, nullptr), 0);
            std::vector<uint8_t> file;
            ASSERT_EQ(tdf_write(t, &file, nullptr), 0);
            TdfTexture back;
            ASSERT_EQ(tdf_read(file, "e.3df", &back, nullptr), 0);
            std::vector<uint8_t> out = tdf_level_rgba(back, 0);
            ASSERT_EQ(out.size(), rgba.size());
            int worst = 0;
            for (size_t i = 0; i < out.size(); i++) {
                if (i % 4 == 3 && !c.alpha) continue;
                // ARGB1555 has one alpha bit, so its alpha must be thresholded at 128 rather than
                // held to the step bound.
                if (i % 4 == 3 && c.format == TDF_ARGB1555) {
                    EXPECT_EQ(out[i], rgba[i] >= 128 ? 255 : 0);
                    continue;
                }
                worst = std::max(worst, std::abs(int(out[i]) - int(rgba[i])));
            }
            // With dithering, error may reach two steps.
            int limit = dither ? c.step * 2 : c.step;
            EXPECT_LE(worst, limit) << tdf_format_name(c.format) << " dither " << dither;
        }
    // p8: exact for few colours; a full chain of mipmaps down to 1 x 1.
    std::vector<uint8_t> few(size_t(w) * h * 4);
    for (size_t i = 0; i < few.size(); i += 4) {
        // Red takes 7 values, green 1 and blue 3, so there are at most 21 colours. These fit in
        // the 256-entry palette, so level 0 must decode exactly.
        few[i] = uint8_t((i / 4) % 7 * 30);
        few[i + 1] = 9;
        few[i + 2] = uint8_t((i / 4) % 3);
        few[i + 3] = 255;
    }
    TdfTexture p8;
    ASSERT_EQ(tdf_encode(w, h, few, TDF_P8, {false, true}, &p8, nullptr), 0);
    // With the second option true, the chain runs 64x32, 32x16, 16x8, 8x4, 4x2, 2x1, 1x1, which is
    // 7 levels.
    EXPECT_EQ(tdf_level_count(p8), 7);
    EXPECT_EQ(tdf_level_rgba(p8, 0), few);
    // Many colours: every texel maps to a near palette entry.
    TdfTexture many;
    ASSERT_EQ(tdf_encode(w, h, rgba, TDF_P8, {}, &many, nullptr), 0);
    std::vector<uint8_t> out = tdf_level_rgba(many, 0);
    long err = 0;
    for (size_t i = 0; i < out.size(); i += 4)
        for (int c = 0; c < 3; c++) err += std::abs(int(out[i + c]) - int(rgba[i + c]));
    // The gradient has more colours than the palette holds, so only the mean per-channel error is
    // bounded.
    EXPECT_LT(double(err) / (w * h * 3), 6.0);
    // Sizes the format cannot hold.
    FmtMessages m;
    // 48 is not a power of two.
    EXPECT_EQ(tdf_encode(48, 32, std::vector<uint8_t>(48 * 32 * 4), TDF_RGB565, {}, &many, &m), -1);
    // 256 x 16 is a 16:1 aspect, past the 8:1 that the mip chain cases go up to.
    EXPECT_EQ(tdf_encode(256, 16, std::vector<uint8_t>(256 * 16 * 4), TDF_RGB565, {}, &many, &m), -1);
    // The input size is right for 4 x 4, but YIQ422 is still refused as an encode target.
    EXPECT_EQ(tdf_encode(4, 4, std::vector<uint8_t>(64), TDF_YIQ422, {}, &many, &m), -1);
    // Each of the three refusals adds exactly one message to the shared list.
    EXPECT_EQ(m.size(), 3u);
}
