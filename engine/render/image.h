// The image record passed between image importers, textures and the render
// layer: rows bottom to top, components interleaved, 8 bits each.
#pragma once
#include <cstdint>

enum GV_PixelType {
    GV_PIXEL_LUMINANCE = 1,
    GV_PIXEL_LUMINANCE_ALPHA = 2,
    GV_PIXEL_RGB = 3,
    GV_PIXEL_RGBA = 4,
    GV_PIXEL_GLIDE = 5,   // a 3DF texture image, already converted to RGBA8
};

struct GV_Image {
    int record_size;     // sizeof(GV_Image) as filled by the importer
    int status;          // 0 ok, -1 failed
    int width;
    int height;
    int byte_count;
    uint8_t *pixels;
    int pixel_type;      // GV_PixelType, other values as the texture rules say
    int glide_format[2]; // the 3DF image's own format and mipmap level count
};

// Components per pixel for a pixel type (1 luminance .. 4 RGBA).
int GV_image_components(int pixel_type);
