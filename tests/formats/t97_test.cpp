// Texture banks: both record forms, the name rules, the Glide structure and
// damaged banks.
#include "formats/bytes.h"
#include "formats/t97.h"

#include <gtest/gtest.h>

TEST(T97, WritesAndReadsBothRecordForms)
{
    // The 64x64 two-channel payload is filled with i * 13, which wraps modulo 256.
    std::vector<uint8_t> la(64 * 64 * 2);
    for (size_t i = 0; i < la.size(); i++) la[i] = uint8_t(i * 13);
    std::vector<uint8_t> rgba(8 * 4 * 4, 200);
    TdfTexture tex;
    ASSERT_EQ(tdf_encode(8, 4, rgba, TDF_ARGB4444, {false, true}, &tex, nullptr), 0);
    T97Bank bank;
    bank.records.push_back(t97_raw_record("A.rgb", 64, 64, 2, la));
    bank.records.push_back(t97_raw_record("odd.RGB", 3, 1, 3, std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    bank.records.push_back(t97_glide_record("FSM000.3df", tex));
    std::vector<uint8_t> file;
    ASSERT_EQ(t97_write(bank, &file, nullptr), 0);
    // N = first offset / 4; records follow the table, 4-byte aligned.
    EXPECT_EQ(load_le32(&file[0]), 12u);
    // The first record takes 14 bytes of name field, 6 further bytes and its 64 * 64 * 2 samples.
    EXPECT_EQ(load_le32(&file[4]), 12u + 14 + 6 + 64 * 64 * 2);
    // The second record ends at 8224 + 20 + 9 = 8253, so the third record starts padded to 8256.
    EXPECT_EQ(load_le32(&file[8]) % 4, 0u);
    T97Bank back;
    FmtMessages m;
    ASSERT_EQ(t97_read(file, "junk.t97", &back, &m), 0);
    // The round trip must reproduce every record, including the bank's own names and sizes.
    EXPECT_TRUE(back == bank);

    // The Glide record: header words, LOD numbering, little-endian texels.
    const T97Record &g = back.records[2];
    EXPECT_EQ(g.glide.width, 8u);
    EXPECT_EQ(g.glide.height, 4u);
    EXPECT_EQ(g.glide.large_lod, 5);    // 8
    EXPECT_EQ(g.glide.small_lod, 8);    // 1
    EXPECT_EQ(g.glide.aspect, 2);       // 2:1
    EXPECT_EQ(g.glide.format, TDF_ARGB4444);
    // The mip chain 8x4, 4x2, 2x1 and 1x1 holds 43 texels of 2 bytes each, so 86 bytes.
    EXPECT_EQ(g.glide.memory_required, (8 * 4 + 4 * 2 + 2 + 1) * 2u);
    EXPECT_EQ(g.texels[0], tex.data[1]);
    // The first two bytes are swapped relative to tex.data, so the record holds the 16-bit texels
    // in the opposite byte order.
    EXPECT_EQ(g.texels[1], tex.data[0]);
    TdfTexture again;
    ASSERT_EQ(t97_glide_texture(g, &again, nullptr), 0);
    EXPECT_TRUE(again == tex);
}

TEST(T97, PalettesAndNccTablesCrossTheBank)
{
    TdfTexture p8;
    p8.format = TDF_P8;
    p8.small_lod = p8.large_lod = 2;
    p8.aspect_w = 2;
    p8.data = {0, 1};
    p8.palette[1] = 0x00ABCDEF;
    TdfTexture yiq = p8;
    yiq.format = TDF_YIQ422;
    std::fill(std::begin(yiq.palette), std::end(yiq.palette), 0);
    for (int i = 0; i < 16; i++) yiq.ncc.y[i] = int16_t(i * 16);
    yiq.ncc.i[1][2] = -3;
    yiq.ncc.q[3][0] = 255;
    for (const TdfTexture &t : {p8, yiq}) {
        T97Record r = t97_glide_record("x.3df", t);
        if (t.format == TDF_YIQ422) {
            // I entries as 9-bit patterns, packed words after them.
            EXPECT_EQ(load_le16(&r.glide.table[16 + 2 * 5]), 0x1FD);
            // The packed words start at 64, and the first holds y[0..3] = 0, 16, 32 and 48 as
            // bytes.
            EXPECT_EQ(load_le32(&r.glide.table[64]), 0x30201000u);
        } else {
            // Palette entry 1 occupies bytes 4 to 7 of the table.
            EXPECT_EQ(load_le32(&r.glide.table[4]), 0x00ABCDEFu);
        }
        TdfTexture back;
        ASSERT_EQ(t97_glide_texture(r, &back, nullptr), 0);
        EXPECT_TRUE(back == t) << tdf_format_name(t.format);
        // Besides equal structures, the decoded level-0 pixels must match too.
        EXPECT_EQ(tdf_level_rgba(back, 0), tdf_level_rgba(t, 0));
    }
}

TEST(T97, NameRules)
{
    EXPECT_TRUE(t97_is_raw_name("A.rgb"));
    EXPECT_TRUE(t97_is_raw_name("COLON.RGB"));
    EXPECT_FALSE(t97_is_raw_name("a.b.rgb"));     // the extension starts at the first dot
    EXPECT_FALSE(t97_is_raw_name("x.rgba"));
    EXPECT_FALSE(t97_is_raw_name("FSM000.3df"));
    EXPECT_FALSE(t97_is_raw_name("noext"));
    EXPECT_EQ(t97_texture_name("A.rgb"), "A");
    EXPECT_EQ(t97_texture_name("a.b.rgb"), "a.b");
    // Directory parts before either kind of separator are dropped along with the extension.
    EXPECT_EQ(t97_texture_name("..\\junk\\COLON.rgb"), "COLON");
    EXPECT_EQ(t97_texture_name("dir/-.rgb"), "-");
}

TEST(T97, DamagedBanksStopWithAMessage)
{
    T97Bank bank;
    bank.records.push_back(t97_raw_record("a.rgb", 2, 2, 1, std::vector<uint8_t>{1, 2, 3, 4}));
    bank.records.push_back(t97_raw_record("b.rgb", 2, 2, 1, std::vector<uint8_t>{5, 6, 7, 8}));
    std::vector<uint8_t> good;
    ASSERT_EQ(t97_write(bank, &good, nullptr), 0);
    auto with32 = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        // The patch writes into the copy b, leaving good unchanged for the other cases.
        ByteWriter w{b, false};
        w.patch_u32(at, v);
        return b;
    };
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        // This is how many records the reader has kept when it stops. A bad offset for the second
        // record still leaves the first one read.
        size_t records_kept;
    } cases[] = {
        {"empty", {}, 0},
        {"table only", std::vector<uint8_t>(good.begin(), good.begin() + 8), 0},
        {"first offset not a table", with32(0, 6), 0},
        {"record outside", with32(4, 0x10000), 1},
        {"pixels cut", std::vector<uint8_t>(good.begin(), good.end() - 1), 1},
        {"negative size", [&] { auto b = good; b[8 + 14] = 0xFF; b[8 + 15] = 0xFF; return b; }(), 0},
        {"glide texels cut", [&] { auto b = good; b[8] = 'g'; b[9] = '.'; b[10] = '3'; return b; }(), 0},
    };
    for (const Case &c : cases) {
        T97Bank out;
        FmtMessages m;
        EXPECT_EQ(t97_read(c.bytes, "bad.t97", &out, &m), -1) << c.what;
        // Every damaged bank yields a message naming the bank and the record.
        EXPECT_TRUE(fmt_messages_contain(m, "BANK bad.t97: record")) << c.what;
        EXPECT_EQ(out.records.size(), c.records_kept) << c.what;
    }
    // Writing refuses names that do not fit the 14-byte field.
    bank.records[0].name = "fourteen_chars";
    std::vector<uint8_t> out;
    FmtMessages m;
    EXPECT_EQ(t97_write(bank, &out, &m), -1);
    // A bank with no records cannot be written either.
    EXPECT_EQ(t97_write(T97Bank{}, &out, &m), -1);
}
