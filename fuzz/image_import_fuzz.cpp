// The engine's image import and texture fitting: bytes of an SGI or 3DF file
// become an image record (with a component conversion chosen by the input's
// length), which is then fitted and rescaled as texture definition does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/media/image_fit.h"
#include "engine/media/image_import.h"
#include "engine/media/texture.h"
#include "formats/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    bool tdf = size >= 3 && memcmp(data, "3df", 3) == 0;
    // Images the input declares huge only cost time, not coverage.
    if (!tdf && size >= 12 && size_t(load_be16(data + 6)) * load_be16(data + 8) * load_be16(data + 10) > (1u << 22))
        return 0;
    GV_Image img;
    int components = int(size % 5);
    int rc = tdf ? GVI_img_decode_3df(bytes, "fuzz.3df", &img) : GVI_img_decode_sgi(bytes, "fuzz.rgb", components, &img);
    if (rc != 0) {
        if (img.pixels || img.status != -1) abort();
        return 0;
    }
    int comps = GV_image_components(img.pixel_type);
    size_t level0 = size_t(img.width) * img.height * comps;
    if (img.status != 0 || img.width < 1 || img.height < 1 || size_t(img.byte_count) < level0) abort();
    if (!tdf && components && comps != components) abort();
    int w, h;
    GVI_fit_size(img.width, img.height, {256, 1, int(size % 2)}, &w, &h);
    if (w < 1 || h < 1 || w > 256 || h > 256) abort();
    std::vector<uint8_t> fitted(size_t(w) * h * comps);
    if (GVI_rescale_bilinear(img.pixels, img.width, img.height, comps, fitted.data(), w, h) != 0) abort();
    GV_image_free(&img);
    return 0;
}
