// Texture banks (.t97): a table of N little-endian 32-bit offsets (N = first
// offset / 4), each to a record of a 14-byte name followed by an image in one
// of two forms, chosen by the name: from its first "." on equal to ".rgb"
// (ignoring case) the raw form (int16 width, height, components, then the
// interleaved bytes, rows bottom to top); otherwise the Glide form (the
// 1056-byte 3DF information structure, little-endian, then "memory required"
// bytes of texels, 16-bit texels little-endian).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/messages.h"
#include "formats/tdf.h"

constexpr int T97_NAME_BYTES = 14;
constexpr int T97_GLIDE_INFO_BYTES = 1056;

// Glide 2.x's 3DF information structure as the bank stores it.
struct T97GlideInfo {
    uint32_t width = 0, height = 0;    // of the largest level
    int32_t small_lod = 0;             // GR_LOD_* (256 -> 0 ... 1 -> 8)
    int32_t large_lod = 0;
    int32_t aspect = 3;                // GR_ASPECT_* (8:1 -> 0 ... 1:1 -> 3 ... 1:8 -> 6)
    int32_t format = TDF_RGB565;       // GrTextureFormat_t
    uint8_t table[1024] = {};          // palette (256 LE 0xAARRGGBB) or NCC table
    uint32_t data_pointer = 0;         // meaningless in a file; kept as read
    uint32_t memory_required = 0;      // texel bytes that follow
    bool operator==(const T97GlideInfo &) const = default;
};

struct T97Record {
    std::string name;                  // file name with extension, at most 13 characters
    // Raw form (".rgb").
    int16_t width = 0, height = 0, components = 0;
    std::vector<uint8_t> pixels;       // width * height * components bytes
    // Glide form (any other extension).
    T97GlideInfo glide;
    std::vector<uint8_t> texels;       // memory_required bytes, 16-bit texels little-endian
    bool operator==(const T97Record &) const = default;
};

struct T97Bank {
    std::vector<T97Record> records;
    bool operator==(const T97Bank &) const = default;
};

// True when a record name selects the raw form.
bool t97_is_raw_name(std::string_view name);
// The engine's texture name of a record name: the last path component
// (after "/" or "\") without its extension (from the last ".").
std::string t97_texture_name(std::string_view name);

// Reads a bank. Each record is checked against the file's size; a damaged
// record ends the read. Returns 0, or -1 with messages naming `name` (what was
// read before the damage stays in `out`).
int t97_read(std::span<const uint8_t> bytes, std::string_view name, T97Bank *out,
             FmtMessages *messages);

// Writes a bank: table, then the records in order, each 4-byte aligned.
// Returns 0, or -1 with a message (no record, name too long, sizes not
// matching).
int t97_write(const T97Bank &bank, std::vector<uint8_t> *out, FmtMessages *messages);

// A raw-form record of an image (8-bit channels, rows bottom to top).
T97Record t97_raw_record(std::string_view name, int width, int height, int components,
                         std::span<const uint8_t> pixels);
// A Glide-form record of a 3DF texture (texels turned little-endian), and back.
T97Record t97_glide_record(std::string_view name, const TdfTexture &tex);
int t97_glide_texture(const T97Record &record, TdfTexture *out, FmtMessages *messages);
