// The 640 x 480 16-bit pictures (.bin): an 18-byte header (an uncompressed
// true-colour image header: type 2, 640 x 480, 16 bits, bottom-left origin)
// and 640 x 480 little-endian pixels, rows bottom to top, each pixel 1 unused
// bit, then 5 bits red, green and blue (red in bits 10-14). 614418 bytes.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formats/messages.h"

constexpr int PICTURE_WIDTH = 640;
constexpr int PICTURE_HEIGHT = 480;
constexpr int PICTURE_HEADER_BYTES = 18;
constexpr int PICTURE_FILE_SIZE = PICTURE_HEADER_BYTES + PICTURE_WIDTH * PICTURE_HEIGHT * 2; // 614418

struct Picture {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(PICTURE_WIDTH * PICTURE_HEIGHT); // x1r5g5b5, bottom row first
};

// Reads a picture the way the game does: the 18 header bytes are skipped
// whatever they hold, bytes after the pixels are ignored. Returns 0, or -1
// with a message when the file is too short.
int picture_read(std::span<const uint8_t> bytes, std::string_view name, Picture *out,
                 FmtMessages *messages);
// Writes exactly 614418 bytes.
std::vector<uint8_t> picture_write(const Picture &picture);

// The game's conversion of a stored pixel to the 5-6-5 screen format:
// red << 11 | green << 6 | blue (green lands in the upper five green bits).
inline uint16_t picture_pixel_565(uint16_t x1r5g5b5)
{
    unsigned r = (x1r5g5b5 >> 10) & 31, g = (x1r5g5b5 >> 5) & 31, b = x1r5g5b5 & 31;
    return uint16_t(r << 11 | g << 6 | b);
}
// A stored pixel from 8-bit components (each reduced to its top 5 bits).
inline uint16_t picture_pixel_from_rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}
