// The hall of fame file.
#include "formats/bytes.h"
#include "formats/hof.h"

#include <gtest/gtest.h>

// As laid out by hof_write, the file is six tables of 999 little-endian int32 scores, then 48
// names of 8 bytes each. Score (t, i) sits at (t*999 + i)*4, and name (t, i) at 23976 + (t*8 +
// i)*8.
TEST(Hof, LayoutDefaultsAndRoundTrip)
{
    // The default table has every score 0 and every name "-------".
    HofTable t = hof_default_table();
    EXPECT_EQ(hof_name(t, 5, 7), "-------");
    EXPECT_EQ(t.scores[0][0], 0);
    t.scores[0][0] = 180000;
    t.scores[1][998] = -5;
    t.scores[5][0] = 42;
    hof_set_name(&t, 0, 0, "JET");
    // Names longer than 7 characters are cut to 7, so that a terminating NUL still fits in the 8
    // bytes.
    hof_set_name(&t, 4, 7, "TOOLONGNAME");
    std::vector<uint8_t> b = hof_write(t);
    // The size is 6*999*4 = 23976 bytes of scores plus 48*8 = 384 bytes of names, giving 24360.
    ASSERT_EQ(b.size(), 24360u);
    EXPECT_EQ(load_le32(&b[0]), 180000u);
    // Negative scores are stored as their two's-complement bit pattern. (999 + 998)*4 is score 998
    // of table 1.
    EXPECT_EQ(int32_t(load_le32(&b[(999 + 998) * 4])), -5);
    EXPECT_EQ(load_le32(&b[5 * 999 * 4]), 42u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[23976])), "JET");
    EXPECT_EQ(b[23976 + 3], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[23976 + (4 * 8 + 7) * 8])), "TOOLONG");
    HofTable back;
    ASSERT_EQ(hof_read(b, "hof.dat", &back, nullptr), 0);
    // Reading and then writing gives back the identical bytes.
    EXPECT_EQ(hof_write(back), b);
}

TEST(Hof, DamagedFilesGiveTheDefaultTableOrTerminatedNames)
{
    HofTable t;
    FmtMessages m;
    // Any size other than 24360 fails, and the message carries the actual byte count.
    EXPECT_EQ(hof_read(std::vector<uint8_t>(24359, 1), "hof.dat", &t, &m), -1);
    EXPECT_TRUE(fmt_messages_contain(m, "24359 bytes"));
    // A failed read still leaves the output holding the default table.
    EXPECT_EQ(hof_name(t, 0, 0), "-------");
    EXPECT_EQ(t.scores[0][0], 0);
    // Names without a terminator are cut to 7 characters.
    std::vector<uint8_t> b(24360, 'A');
    // Only the size is checked, so a file of all 'A' bytes reads as valid, with large scores and
    // unterminated names.
    ASSERT_EQ(hof_read(b, "hof.dat", &t, nullptr), 0);
    EXPECT_EQ(hof_name(t, 3, 3), "AAAAAAA");
}
