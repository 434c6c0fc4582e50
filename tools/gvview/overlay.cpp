/*
 * Draws the viewer's text lines over the finished channel picture with the default font.
 * overlay_set_lines replaces the text; overlay_attach makes draw the channel's final routine,
 * which sets a pixel projection, turns off lighting, depth test and fog, and writes the lines
 * downward from the top left.
 */
#include "tools/gvview/overlay.h"

#include <GL/gl.h>

#include "engine/media/font.h"
#include "engine/media/texture.h"
#include "engine/render/sgl.h"
#include "engine/scene/channel.h"
#include "engine/scene/geometry.h"

namespace {

struct Overlay {
    std::vector<std::string> lines;
};
Overlay g_overlay;

int draw(GV_Chn *chn, void *)
{
    GV_Fnt *font = nullptr;
    // With no lines or no default font nothing is drawn.
    if (g_overlay.lines.empty() || GV_fnt_inq_default(&font) != 0 || !font) return 0;
    int rect[4];
    GV_chn_inq_viewport_pixels(chn, rect);
    int height = 14, ascent = 11, descent = 3;
    GV_fnt_inq_metrics(font, &height, &ascent, &descent);
    sgl::glMatrixMode(GL_PROJECTION);
    sgl::glLoadIdentity();
    sgl::glOrtho(0, rect[2], 0, rect[3], -1, 1);
    sgl::glMatrixMode(GL_MODELVIEW);
    sgl::glLoadIdentity();
    GV_txr_set_current(nullptr);
    sgl::glDisable(GL_LIGHTING);
    sgl::glDisable(GL_DEPTH_TEST);
    sgl::glDisable(GL_FOG);
    sgl::glColor4f(1.0f, 0.9f, 0.3f, 1.0f);
    float y = float(rect[3] - ascent - 4);
    for (const std::string &line : g_overlay.lines) {
        sgl::glRasterPos2f(6.0f, y);
        GV_fnt_string(font, line.c_str());
        y -= float(height + 2);
    }
    sgl::glEnable(GL_DEPTH_TEST);
    // The geometry code's idea of the current drawing state is stale now.
    GV_geo_reset_state_cache();
    return 0;
}

} // namespace

void overlay_set_lines(const std::vector<std::string> &lines) { g_overlay.lines = lines; }

void overlay_attach(GV_Chn *chn) { GV_chn_set_final_routine(chn, draw, nullptr); }
