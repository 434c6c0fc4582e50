// Pictures drawn through the frame-buffer lock: 1-5-5-5 pixels become 5-6-5
// with the green in the upper five bits, bottom row first.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/render/hw.h"
#include "formats/picture.h"
#include "game/shell/picture.h"

TEST(Picture, DrawnIntoTheBackBuffer)
{
    ASSERT_EQ(GVL_hw_open_context(), 0);
    // Red in the lower half, full green in the upper half, a blue column at
    // the left edge.
    Picture picture;
    for (int y = 0; y < PICTURE_HEIGHT; y++)
        for (int x = 0; x < PICTURE_WIDTH; x++)
            picture.pixels[(size_t)y * PICTURE_WIDTH + x] = x < 8 ? 0x001F : y < 240 ? 0x7C00 : 0x03E0;
    std::string file = testing::TempDir() + "picture_" + std::to_string(getpid()) + ".bin";
    std::vector<uint8_t> bytes = picture_write(picture);
    std::ofstream(file, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    ASSERT_EQ(ShowPicture(file.c_str(), 0), 0);
    std::vector<unsigned char> rgba(640 * 480 * 4);
    GVL_hw_read_back(rgba.data(), 640, 480);  // rows top to bottom
    auto at = [&](int x, int y_from_bottom) {
        const unsigned char *p = &rgba[((size_t)(479 - y_from_bottom) * 640 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(320, 100), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(320, 400), (std::vector<int>{0, 250, 0})) << "green 31 of 63";
    EXPECT_EQ(at(2, 400), (std::vector<int>{0, 0, 255}));
    // Nothing is drawn from a file that is too short or missing.
    bytes.resize(1000);
    std::ofstream(file, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    EXPECT_EQ(ShowPicture(file.c_str(), 0), -1);
    std::remove(file.c_str());
    EXPECT_EQ(ShowPicture(file.c_str(), 1), -1);
    GVL_hw_shutdown();
}
