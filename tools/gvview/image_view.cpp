/*
 * Shows image files one at a time in a screen-space view: each image becomes a texture on a quad
 * sized to fit the window at its own aspect, set against a checkerboard quad that fills the
 * window. image_view_start builds the frame buffer, channel and scene, loads every file and shows
 * the first; image_view_key steps through the list, and image_view_stop frees the textures and
 * pixel buffers. All state lives in the single g_img.
 */
#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/keyboard.h"
#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/media/texture.h"
#include "engine/run/loop.h"
#include "engine/scene/channel.h"
#include "engine/scene/fbf.h"
#include "engine/scene/geometry.h"
#include "engine/scene/scene.h"
#include "tools/gvview/image_view.h"
#include "tools/gvview/overlay.h"

namespace {

constexpr int GL_CLAMP_TO_EDGE_ = 0x812F;
constexpr float kCheckerPixels = 16.0f;  // size of a checkerboard square

struct Shown {
    std::string file;
    GV_Txr *texture = nullptr;
    uint8_t *pixels = nullptr;  // the image the texture is made from
    int width = 0, height = 0, components = 0;
};

struct ImageView {
    GV_Fbf *fbf = nullptr;
    GV_Scn *scn = nullptr;
    GV_Chn *chn = nullptr;
    std::vector<Shown> images;
    size_t current = 0;
    GV_Txr *checker = nullptr;
    GV_Obi *board = nullptr;
    GV_Obi *picture = nullptr;
    // Window size in pixels; 640x480 until image_view_start reads the frame buffer's size.
    int window[2] = {640, 480};
};
ImageView g_img;

GV_GeoVertex corner(float x, float y, float z, float u, float v)
{
    GV_GeoVertex g = {};
    g.pos[0] = x, g.pos[1] = y, g.pos[2] = z;
    g.normal[2] = 1;
    for (float &c : g.color) c = 1.0f;
    g.uv[0] = u, g.uv[1] = v;
    return g;
}

// A screen-space quad (view slot 2) from (-hx, -hy) to (hx, hy) at depth z.
GV_Obi *quad(const char *name, GV_Txr *texture, float hx, float hy, float z, float u, float v, bool blend, int priority)
{
    GV_Geometry *geo = GV_geo_create();
    GV_GeoState s = GV_geo_default_state();
    s.texture = texture;
    s.lit = 0;
    s.two_sided = 1;
    s.blend = blend ? 1 : 0;
    GV_geo_set_state(geo, &s);
    // Texture coordinates run from 0 to u and 0 to v, so values above 1 tile the texture across
    // the quad when it wraps, as the checkerboard does.
    GV_GeoVertex q[4] = {corner(-hx, -hy, z, 0, 0), corner(hx, -hy, z, u, 0), corner(hx, hy, z, u, v),
                         corner(-hx, hy, z, 0, v)};
    GV_geo_add_polygon(geo, q, 4);
    GV_Obd *obd = nullptr;
    GV_obd_open(name, &obd);
    GVI_obd_set_geometry(obd, geo, geo->box, 0);
    GV_obd_set_view_slot(obd, GV_VIEW_SCREEN);
    GV_obd_set_priority(obd, priority);
    GV_obd_close(obd);
    GV_Obi *obi = nullptr;
    GV_obi_create(obd, &obi);
    GV_scn_add_object(g_img.scn, obi);
    return obi;
}

GV_Txr *make_checker()
{
    // A 2x2 RGB pattern with the lighter grey on one diagonal; nearest filtering keeps the squares
    // sharp when magnified.
    static uint8_t pixels[2 * 2 * 3] = {40, 40, 40, 72, 72, 72, 72, 72, 72, 40, 40, 40};
    GV_Image image = {sizeof(GV_Image), 0, 2, 2, sizeof pixels, pixels, GV_PIXEL_RGB, {0, 0}};
    GV_Txr *t = nullptr;
    GV_txr_create(&t);
    GV_txr_set_name(t, "__gvview_checker");
    GV_txr_set_image(t, &image);
    GV_txr_set_attribute(t, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GV_txr_set_attribute(t, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GV_txr_define(t);
    return t;
}

bool load(const std::string &file, Shown &out)
{
    GV_Image image = {};
    // A failed import, a bad status or no pixels all reject the file, which image_view_start then
    // leaves out of the list.
    if (GV_imp_import_image(file.c_str(), 0, &image) != 0 || image.status != 0 || !image.pixels) {
        fprintf(stderr, "gvview: cannot read image %s\n", file.c_str());
        return false;
    }
    out.file = file;
    out.pixels = image.pixels;
    out.width = image.width;
    out.height = image.height;
    out.components = GV_image_components(image.pixel_type);
    GV_txr_create(&out.texture);
    // The list's current size is part of the name, so two copies of the same file get distinct
    // textures.
    std::string name = "__gvview_" + std::to_string(g_img.images.size()) + "_" + file;
    GV_txr_set_name(out.texture, name.c_str());
    GV_txr_set_image(out.texture, &image);
    GV_txr_set_attribute(out.texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GV_txr_set_attribute(out.texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE_);
    GV_txr_set_attribute(out.texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE_);
    // The texture keeps using the pixels (it may be defined again when
    // texturing is switched), so they stay for the whole run.
    return GV_txr_define(out.texture) == 0;
}

void show(size_t index)
{
    if (g_img.picture) {
        // The old picture's definition is fetched before its instance is freed and then freed too,
        // so each switch leaves one picture in the scene.
        GV_scn_remove_object(g_img.scn, g_img.picture);
        GV_Obd *obd = GVI_obi_definition(g_img.picture);
        GV_obi_free(g_img.picture);
        GV_obd_free(obd);
        g_img.picture = nullptr;
    }
    g_img.current = index;
    const Shown &s = g_img.images[index];
    // As large as the window allows, at the image's own aspect.
    float ww = float(g_img.window[0]), wh = float(g_img.window[1]);
    // Example: a 320x320 image in a 640x480 window gives scale 1.5, hx 0.75 and hy 1, filling the
    // height and three quarters of the width.
    float scale = std::min(ww / float(s.width), wh / float(s.height));
    float hx = float(s.width) * scale / ww, hy = float(s.height) * scale / wh;
    // The picture sits at depth -0.1 with priority 1 and blending, against the board's depth 0.1,
    // priority 0 and no blending.
    g_img.picture = quad("__gvview_picture", s.texture, hx, hy, -0.1f, 1, 1, true, 1);
    char line[600];
    snprintf(line, sizeof line, "%s (%zu/%zu)  %d x %d, %d component%s", s.file.c_str(), index + 1,
             g_img.images.size(), s.width, s.height, s.components, s.components == 1 ? "" : "s");
    overlay_set_lines({line});
}

} // namespace

bool image_print_info(FILE *out, const std::string &file)
{
    GV_Image image = {};
    if (GV_imp_import_image(file.c_str(), 0, &image) != 0 || image.status != 0) return false;
    fprintf(out, "image %s %d x %d components %d\n", file.c_str(), image.width, image.height,
            GV_image_components(image.pixel_type));
    GV_image_free(&image);
    return true;
}

bool image_view_start(const std::vector<std::string> &files)
{
    ImageView &v = g_img;
    GV_fbf_create(&v.fbf);
    GV_scn_create(&v.scn);
    GV_chn_create(&v.chn);
    GV_fbf_apply(v.fbf, v.chn);
    GV_chn_set_scene(v.chn, v.scn);
    overlay_attach(v.chn);
    // The size is read before any quad is built because the picture's extent and the checker
    // repeat depend on it.
    GV_fbf_inq_size(v.fbf, &v.window[0], &v.window[1]);
    for (const std::string &f : files) {
        Shown s;
        if (load(f, s)) v.images.push_back(s);
    }
    // With no readable image nothing else is built and the caller gets false.
    if (v.images.empty()) return false;
    v.checker = make_checker();
    // Repeating the 2x2 texture window/32 times makes each texel 16 pixels: in a 640-pixel window
    // u is 20, so one repeat spans 32 pixels.
    v.board = quad("__gvview_checkerboard", v.checker, 1, 1, 0.1f, float(v.window[0]) / (2 * kCheckerPixels),
                   float(v.window[1]) / (2 * kCheckerPixels), false, 0);
    show(0);
    return true;
}

void image_view_stop()
{
    for (Shown &s : g_img.images) {
        GV_txr_free(s.texture);
        GV_Image image = {};
        // Only the pixel pointer is filled in, so GV_image_free releases the buffer that load kept
        // from the import.
        image.pixels = s.pixels;
        GV_image_free(&image);
    }
    g_img.images.clear();
}

void image_view_key(int code, int value)
{
    if (code != GV_KEY_CHARACTER || g_img.images.empty()) return;
    size_t n = g_img.images.size();
    // 'n' or space steps forward and 'b' back, both wrapping; adding n before subtracting keeps
    // the unsigned index from underflowing, so from 0 of 3 images 'b' gives (0 + 3 - 1) % 3 = 2.
    if (value == 'n' || value == ' ') show((g_img.current + 1) % n);
    else if (value == 'b') show((g_img.current + n - 1) % n);
    else if (value == 'q') GV_sys_set_run_state(GV_RUN_STOP);
}
