// Owns the drawing of picture files through the frame-buffer lock.
#include "game/shell/picture.h"

#include <vector>

#include "engine/render/lfb.h"
#include "formats/picture.h"
#include "game/shell/data_files.h"

int ShowPicture(const char *file, int toFront)
{
    std::vector<uint8_t> bytes;
    Picture picture;
    if (ReadDataFile(file, &bytes) != 0 || picture_read(bytes, file, &picture, nullptr) != 0) return -1;
    GVL_LfbInfo lfb;
    if (GVL_lfb_lock(toFront ? GVL_LFB_FRONT : GVL_LFB_BACK, &lfb) != 0) return -1;
    // Both the file and the locked buffer keep the bottom row first.
    int width = lfb.width < PICTURE_WIDTH ? lfb.width : PICTURE_WIDTH;
    int height = lfb.height < PICTURE_HEIGHT ? lfb.height : PICTURE_HEIGHT;
    for (int y = 0; y < height; y++) {
        const uint16_t *src = &picture.pixels[(size_t)y * PICTURE_WIDTH];
        uint16_t *dst = lfb.pixels + (size_t)y * lfb.stride;
        for (int x = 0; x < width; x++) dst[x] = picture_pixel_565(src[x]);
    }
    GVL_lfb_unlock();
    return 0;
}
