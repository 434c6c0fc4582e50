// SGI image files (.rgb, .rgba, .int, .inta, .bw, .sgi): verbatim and
// run-length storage, 1 or 2 bytes per channel, 1 to 4 channels.
// In memory an image is 8-bit channels interleaved per pixel, rows bottom to
// top (the file's row order), as the engine's image record wants them.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/messages.h"

struct SgiImage {
    int width = 0;
    int height = 0;
    int channels = 0;                  // the file's z size: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
    std::vector<uint8_t> pixels;       // width * height * channels bytes, rows bottom to top
    std::string name;                  // the header's image name field (at most 79 characters)
    // As found in the file (informational; the writer takes its own options).
    int storage = 0;                   // 0 verbatim, 1 run-length
    int bytes_per_channel = 1;
    int dimension = 0;
};

// Largest decoded image accepted (width * height * channels bytes).
constexpr size_t SGI_MAX_BYTES = size_t(1) << 28;

// Reads an SGI image. 16-bit samples are reduced to 8 bits as ImageMagick
// reduces them (v / 257, truncating), so 8-bit values stored as v * 257 come
// back exactly and 16-bit files agree with ImageMagick pixel for pixel. Returns 0, or -1 with messages naming `name`: the messages are the
// engine importer's ("iopen: bad magic number in image file: %s: %x\n", ...).
int sgi_read(std::span<const uint8_t> bytes, std::string_view name, SgiImage *out,
             FmtMessages *messages);

struct SgiWriteOptions {
    bool rle = false;                  // run-length storage (runs of at most 126)
    int bytes_per_channel = 1;         // 2 stores each 8-bit value v as v * 257
};

// Writes an SGI image: dimension 2 for one channel, 3 otherwise; PIXMIN 0,
// PIXMAX 255 (65535 for 2 bytes), colour map 0, zero padding. The image name
// field takes `image.name`. Returns 0, or -1 with a message for an image whose
// sizes do not match its pixels or do not fit the format.
int sgi_write(const SgiImage &image, const SgiWriteOptions &options, std::vector<uint8_t> *out,
              FmtMessages *messages);
