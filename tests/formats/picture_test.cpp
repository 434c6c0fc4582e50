// The 16-bit pictures.
#include "formats/bytes.h"
#include "formats/picture.h"

#include <gtest/gtest.h>

TEST(Picture, LayoutConversionAndRoundTrip)
{
    Picture p;
    p.pixels[0] = picture_pixel_from_rgb(255, 0, 0);                  // bottom-left
    p.pixels[640 * 479 + 639] = picture_pixel_from_rgb(0, 0, 255);    // top-right
    p.pixels[1] = 0xFFFF;                                              // bit 15 is not stored
    std::vector<uint8_t> b = picture_write(p);
    ASSERT_EQ(b.size(), 614418u);
    EXPECT_EQ(b[2], 2);                        // uncompressed true colour
    EXPECT_EQ(load_le16(&b[12]), 640);
    EXPECT_EQ(load_le16(&b[14]), 480);
    EXPECT_EQ(b[16], 16);
    EXPECT_EQ(b[17], 0);                       // bottom-left origin
    EXPECT_EQ(load_le16(&b[18]), 0x7C00);
    EXPECT_EQ(load_le16(&b[20]), 0x7FFF);
    EXPECT_EQ(load_le16(&b[614416]), 0x001F);
    Picture back;
    ASSERT_EQ(picture_read(b, "starter.bin", &back, nullptr), 0);
    EXPECT_EQ(back.pixels[0], 0x7C00);
    // The game's 5-6-5 conversion puts green into the upper five green bits.
    EXPECT_EQ(picture_pixel_565(0x7C00), 0xF800);
    EXPECT_EQ(picture_pixel_565(0x03E0), 0x07C0);
    EXPECT_EQ(picture_pixel_565(0x001F), 0x001F);
    // The header is skipped whatever it holds; a short file is refused.
    b[0] = 99;
    b.push_back(1);
    EXPECT_EQ(picture_read(b, "x.bin", &back, nullptr), 0);
    FmtMessages m;
    EXPECT_EQ(picture_read(std::vector<uint8_t>(614417), "x.bin", &back, &m), -1);
    EXPECT_TRUE(fmt_messages_contain(m, "x.bin: 614417 bytes"));
}
