// The 16-bit pictures.
#include "formats/picture.h"

#include "formats/bytes.h"

int picture_read(std::span<const uint8_t> bytes, std::string_view name, Picture *out, FmtMessages *messages)
{
    // Shorter input is rejected before out is touched; longer input is accepted and its trailing
    // bytes are never read.
    if (bytes.size() < size_t(PICTURE_FILE_SIZE)) {
        fmt_message(messages, FMT_ERROR, "picture: %.*s: %zu bytes, a picture needs %d\n", int(name.size()),
                    name.data(), bytes.size(), PICTURE_FILE_SIZE);
        return -1;
    }
    out->pixels.resize(PICTURE_WIDTH * PICTURE_HEIGHT);
    const uint8_t *p = bytes.data() + PICTURE_HEADER_BYTES;
    // Pixel i comes from bytes 18 + 2i and 19 + 2i.
    for (size_t i = 0; i < out->pixels.size(); i++) out->pixels[i] = load_le16(p + 2 * i);
    return 0;
}

std::vector<uint8_t> picture_write(const Picture &picture)
{
    std::vector<uint8_t> out;
    out.reserve(PICTURE_FILE_SIZE);
    ByteWriter w{out, false};
    // An uncompressed true-colour header: no ID, no colour map, 640 x 480,
    // 16 bits per pixel, bottom-left origin.
    w.u8(0);
    w.u8(0);
    w.u8(2);
    w.zeros(5);
    w.u16(0);
    w.u16(0);
    w.u16(PICTURE_WIDTH);
    w.u16(PICTURE_HEIGHT);
    w.u8(16);
    w.u8(0);
    for (size_t i = 0; i < size_t(PICTURE_WIDTH * PICTURE_HEIGHT); i++)
        w.u16(i < picture.pixels.size() ? uint16_t(picture.pixels[i] & 0x7FFF) : 0);
    return out;
}
