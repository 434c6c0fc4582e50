// Glide texture files (.3df): text header, optional palette or NCC table,
// mipmap levels largest first. The texels are kept as the file stores them
// (16-bit and 32-bit texels big-endian) and converted to 8-bit RGBA on demand.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/messages.h"

// Texture formats, numbered as Glide 2.x numbers them (argb8888 is Texus's 0x10).
enum TdfFormat {
    TDF_RGB332 = 0x0,
    TDF_YIQ422 = 0x1,
    TDF_A8 = 0x2,
    TDF_I8 = 0x3,
    TDF_AI44 = 0x4,
    TDF_P8 = 0x5,
    TDF_ARGB8332 = 0x8,
    TDF_AYIQ8422 = 0x9,
    TDF_RGB565 = 0xA,
    TDF_ARGB1555 = 0xB,
    TDF_ARGB4444 = 0xC,
    TDF_AI88 = 0xD,
    TDF_AP88 = 0xE,
    TDF_ARGB8888 = 0x10,
};

// The NCC table of yiq and ayiq8422 textures: Y 0..255, I and Q signed 9-bit.
struct TdfNcc {
    int16_t y[16] = {};
    int16_t i[4][3] = {};
    int16_t q[4][3] = {};
    bool operator==(const TdfNcc &) const = default;
};

struct TdfTexture {
    std::string version = "1.1";
    int format = TDF_RGB565;
    int small_lod = 0;                 // edge length of the smallest level (1 .. 256)
    int large_lod = 0;                 // edge length of the largest level
    int aspect_w = 1, aspect_h = 1;    // one of 8:1 .. 1:8
    uint32_t palette[256] = {};        // p8 and ap88: 0xAARRGGBB
    TdfNcc ncc;                        // yiq and ayiq8422
    std::vector<uint8_t> data;         // every level's texels, largest first, as in the file
    bool operator==(const TdfTexture &) const = default;
};

// The 3DF name of a format ("rgb565", ...), or "" for none.
const char *tdf_format_name(int format);
// The format of a name (case-insensitive), or -1.
int tdf_format_from_name(std::string_view name);
// Bytes per texel of a format: 1, 2 or 4 (0 for an unknown format).
int tdf_texel_bytes(int format);

// Number of mip levels, and the sizes and byte offset of level k (0 = largest).
int tdf_level_count(const TdfTexture &tex);
void tdf_level_size(const TdfTexture &tex, int level, int *width, int *height);
size_t tdf_level_offset(const TdfTexture &tex, int level);
// Texel bytes of all levels (the file's data size, Glide's "memory required").
size_t tdf_data_size(const TdfTexture &tex);

// Reads a .3df file. Returns 0, or -1 with messages naming `name`
// ("GVI_sgl_glide_3df_import: import open failed: %s\n" for a bad header,
// "GVI_sgl_glide_3df_import: import load failed: %s\n" for missing data).
int tdf_read(std::span<const uint8_t> bytes, std::string_view name, TdfTexture *out,
             FmtMessages *messages);

// Writes a .3df file exactly as the header, table and data describe it.
// Returns 0, or -1 with a message when the data size does not match.
int tdf_write(const TdfTexture &tex, std::vector<uint8_t> *out, FmtMessages *messages);

// Converts one level to 8-bit RGBA, rows in stored order (the first stored
// row is texture row t = 0, the bottom row of the engine's image record).
std::vector<uint8_t> tdf_level_rgba(const TdfTexture &tex, int level);

struct TdfEncodeOptions {
    bool dither = false;               // ordered 4 x 4 dithering before quantising
    bool mipmaps = false;              // build the whole chain down to 1 (box filter)
};

// Builds a texture of one of the writable formats (rgb565, argb1555,
// argb4444, p8, and also argb8888, i8, a8, ai88) from 8-bit RGBA rows in
// stored order. The sizes must be powers of two from 1 to 256 with an aspect
// ratio of at most 8. For p8 the palette is made from the image (exact when it
// has at most 256 colours). Returns 0, or -1 with a message.
int tdf_encode(int width, int height, std::span<const uint8_t> rgba, int format,
               const TdfEncodeOptions &options, TdfTexture *out, FmtMessages *messages);
