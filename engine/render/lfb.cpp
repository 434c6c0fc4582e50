/*
 * Implements the frame-buffer lock with a CPU copy of the screen in 5-6-5 rather than direct
 * access to GL's buffers. GVL_lfb_lock reads the window back into `before`, samples it to 640 x
 * 480 and hands the caller a copy in `pixels`. GVL_lfb_unlock compares the two buffers, puts every
 * changed pixel into an RGBA overlay texture and draws it over the window through
 * GVL_hw_cover_window with the alpha cut, so unchanged texels (alpha 0) leave the picture alone.
 * All of this lives in the single g_lfb state, so only one lock can be held at a time.
 */
#include "engine/render/lfb.h"

#include <GL/gl.h>
#include <cstddef>
#include <vector>

#include "engine/render/hw.h"
#include "engine/render/sgl.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Rows in both CPU buffers are 1024 pixels apart, so 384 entries after each 640-pixel row are
// never written by the capture.
constexpr int kStride = 1024;
// The 640 x 480 picture fits inside this power-of-two texture, so the cover uses texture
// coordinates 640/1024 = 0.625 by 480/512 = 0.9375.
constexpr int kTexWidth = 1024;
constexpr int kTexHeight = 512;

struct LfbState {
    bool locked = false;
    int buffer = GVL_LFB_BACK;
    std::vector<uint16_t> pixels;   // what the caller writes
    std::vector<uint16_t> before;   // the picture when locked
    std::vector<unsigned char> window_rgba;
    std::vector<unsigned char> overlay;  // RGBA texture of the written pixels
    GLuint texture = 0;
};
LfbState g_lfb;

// Keeps the top 5, 6 and 5 bits of red, green and blue: (255, 128, 0) gives 0xF800 | 0x400 =
// 0xFC00.
uint16_t to565(const unsigned char *p)
{
    return (uint16_t)(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
}

// Reads the window back and samples it down (or up) to 640 x 480 in 5-6-5.
void capture_picture()
{
    const GVL_HwInfo &hw = GVL_hw_inq_info();
    int w = hw.width, h = hw.height;
    g_lfb.window_rgba.resize((size_t)w * h * 4);
    GVL_hw_read_back(g_lfb.window_rgba.data(), w, h);  // rows top to bottom
    for (int y = 0; y < kHeight; y++) {
        // Nearest sampling that also flips the rows: for a 1280 x 960 window, y 0 reads row 959,
        // the bottom of the top-to-bottom read-back, and x 639 reads column 1278.
        int wy = h - 1 - (y * h / kHeight);  // row y counts from the bottom
        for (int x = 0; x < kWidth; x++) {
            int wx = x * w / kWidth;
            g_lfb.before[(size_t)y * kStride + x] = to565(&g_lfb.window_rgba[((size_t)wy * w + wx) * 4]);
        }
    }
    // The caller's buffer starts as an exact copy, so on unlock only pixels it changed differ from
    // `before`.
    g_lfb.pixels = g_lfb.before;
}

void draw_overlay()
{
    ::glPushAttrib(GL_TEXTURE_BIT | GL_PIXEL_MODE_BIT);
    // The texture name is made on the first unlock that draws and is reused; the whole 1024 x 512
    // image is uploaded each time.
    if (!g_lfb.texture) ::glGenTextures(1, &g_lfb.texture);
    ::glBindTexture(GL_TEXTURE_2D, g_lfb.texture);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexWidth, kTexHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   g_lfb.overlay.data());
    GVL_hw_cover_window((float)kWidth / kTexWidth, (float)kHeight / kTexHeight, true);
    ::glPopAttrib();
}

} // namespace

int GVL_lfb_lock(int buffer, GVL_LfbInfo *info)
{
    // On failure `info` is left untouched and no read-back happens.
    if (!GVL_hw_context_open() || g_lfb.locked) return -1;
    // Zero-fills every row including the padding past column 640, which the comparison on unlock
    // never reads.
    g_lfb.before.assign((size_t)kStride * kHeight, 0);
    capture_picture();
    g_lfb.locked = true;
    g_lfb.buffer = buffer;
    info->pixels = g_lfb.pixels.data();
    info->stride = kStride;
    info->width = kWidth;
    info->height = kHeight;
    return 0;
}

void GVL_lfb_unlock()
{
    if (!g_lfb.locked) return;
    g_lfb.locked = false;
    // Only pixels the caller changed are composited, so the rest of the
    // picture keeps its full colour depth.
    g_lfb.overlay.assign((size_t)kTexWidth * kTexHeight * 4, 0);
    bool any = false;
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            size_t i = (size_t)y * kStride + x;
            uint16_t p = g_lfb.pixels[i];
            // A pixel written with the value it already had cannot be told from one not written,
            // so it is skipped as well.
            if (p == g_lfb.before[i]) continue;
            unsigned char *o = &g_lfb.overlay[((size_t)y * kTexWidth + x) * 4];
            // Stretches each field back to 0..255: red 31 gives 255, 16 gives 131.
            o[0] = (unsigned char)(((p >> 11) & 31) * 255 / 31);
            o[1] = (unsigned char)(((p >> 5) & 63) * 255 / 63);
            o[2] = (unsigned char)((p & 31) * 255 / 31);
            o[3] = 255;
            any = true;
        }
    }
    // When nothing changed no texture is uploaded, but a front-buffer lock still swaps.
    if (any) draw_overlay();
    if (g_lfb.buffer == GVL_LFB_FRONT) GVL_hw_swap();
}
