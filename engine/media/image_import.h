// The engine's image importers: SGI image files (every suffix but ".3df";
// the "_e" forms hold plain SGI files) and Glide texture files (".3df"),
// registered in the command language's image importer table. They wrap the
// byte-level codecs of formats/ and print the engine's messages.
#pragma once

#include <cstdint>
#include <span>

#include "engine/cmd/import.h"

// Reads an SGI image: 8-bit components interleaved, rows bottom to top,
// pixel type from the channel count (2, 3, 4, else 1; a fifth channel and
// beyond are dropped). request->components 1..4 converts to that many
// components; 0 keeps the file's.
int GVI_img_import_sgi(const GV_ImageRequest *request, GV_Image *image);
// Reads a 3DF texture: pixel type 5, every mip level converted to 8-bit RGBA
// and stored largest first; glide_format holds the file's texture format and
// the number of levels.
int GVI_img_import_3df(const GV_ImageRequest *request, GV_Image *image);

// The same from the bytes of a file (`name` is used in messages).
int GVI_img_decode_sgi(std::span<const uint8_t> bytes, const char *name, int components, GV_Image *image);
int GVI_img_decode_3df(std::span<const uint8_t> bytes, const char *name, GV_Image *image);

// Registers both readers for their suffixes, SGI as the default, and reads
// GV_ENV_IMG_VIA_UNIX_IO. Called by the texture module's initialisation;
// repeating it changes nothing.
void GVI_img_register_importers();

// Converts interleaved 8-bit pixels from `from` to `to` components (1..4):
// grey is replicated, a missing alpha is 255, colour becomes grey by its
// luminance. `from` may be larger than 4 (the first four are used).
void GVI_img_convert_components(const unsigned char *src, int from, unsigned char *dst, int to, size_t pixels);
