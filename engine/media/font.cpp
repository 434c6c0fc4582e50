/*
 * Turns a system font into 256 bitmap display lists, one per byte value, so a string is drawn by
 * calling the lists its bytes select. A font record keeps where its glyphs come from (a handle, a
 * family name or the stock fixed font) and a flag that the source changed. GV_fnt_define rebuilds
 * the lists only when needed, and drawing and metrics need a defined font. Every record is listed
 * in g_fonts, so GVI_fnt_shutdown can release them all, and GVI_fnt_init remakes the default font.
 */
#include "engine/media/font.h"

#include <GL/gl.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/core/message.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"

namespace {

constexpr uint32_t kFontTag = 0x464E5400;  // "FNT"
constexpr int kFirstChar = 0;
constexpr int kLastChar = 255;

} // namespace

struct GV_Fnt {
    // Set to kFontTag while the record is live; valid() checks it and shutdown clears it.
    uint32_t tag;
    GVP_Font *handle;        // the system font set by GV_fnd_set_font_id
    int use_handle;
    std::string name;        // a family name, when given instead
    int name_height;
    GVP_Font *named;         // the font made from the name
    int defined;
    int needs_redefinition;
    GVP_Font *device;        // the font the glyphs were made from
    int first, count, block_size;
    GLuint base;
    int height, ascent, descent;
};

namespace {

struct FontModule {
    std::vector<GV_Fnt *> fonts;  // creation order
    GV_Fnt *default_font = nullptr;
};
FontModule g_fonts;

bool valid(const GV_Fnt *fnt) { return fnt && fnt->tag == kFontTag; }

void release_lists(GV_Fnt *fnt)
{
    // Without a context the lists went with it.
    if (fnt->base && GVL_hw_context_open()) sgl::glDeleteLists(fnt->base, fnt->block_size);
    fnt->base = 0;
    // Cleared so that GV_fnt_string refuses until the font is defined again.
    fnt->defined = 0;
}

// One display list per character: its bitmap, advancing the raster position.
void compile_glyphs(GV_Fnt *fnt, GVP_Font *font)
{
    for (int c = fnt->first; c < fnt->first + fnt->count; c++) {
        GVP_Glyph g;
        sgl::glNewList(fnt->base + c, GL_COMPILE);
        // A glyph the font lacks leaves an empty list: that byte draws nothing and does not move
        // the raster position.
        if (GVP_font_glyph(font, c, &g) == 0)
            sgl::glBitmap(g.width, g.height, (float)g.xorig, (float)g.yorig, (float)g.advance, 0.0f, g.bits);
        sgl::glEndList();
    }
}

} // namespace

int GV_fnt_create(GV_Fnt **fnt)
{
    if (!fnt) return GVI_refuse(__func__, "fnt is null");
    auto *f = new GV_Fnt();
    f->tag = kFontTag;
    f->first = kFirstChar;
    f->count = kLastChar - kFirstChar + 1;
    // At least 256 lists, so base + c exists for every byte value c that string drawing can
    // produce.
    f->block_size = kLastChar + 1 < 256 ? 256 : kLastChar + 1;
    g_fonts.fonts.push_back(f);
    *fnt = f;
    return 0;
}

int GV_fnd_set_font_id(GV_Fnt *fnt, GVP_Font *handle)
{
    if (!valid(fnt)) return GVI_refuse(__func__, "fnt is not a font");
    // Only setting again the handle already in use skips the rebuild; a change from a name to a
    // handle always rebuilds.
    if (fnt->use_handle && fnt->handle == handle) return 0;
    fnt->handle = handle;
    fnt->use_handle = 1;
    fnt->needs_redefinition = 1;
    return 0;
}

int GV_fnd_set_font_name(GV_Fnt *fnt, const char *name, int height)
{
    if (!valid(fnt)) return GVI_refuse(__func__, "fnt is not a font");
    if (!name) return GVI_refuse(__func__, "name is null");
    fnt->name = name;
    fnt->name_height = height;
    fnt->use_handle = 0;
    fnt->needs_redefinition = 1;
    return 0;
}

int GV_fnt_define(GV_Fnt *fnt)
{
    if (!valid(fnt)) return GVI_refuse(__func__, "fnt is not a font");
    // Skips the rebuild when nothing has changed since the last successful define.
    if (fnt->defined && !fnt->needs_redefinition) return 0;
    release_lists(fnt);
    GVP_Font *font = nullptr;
    if (fnt->use_handle) {
        font = fnt->handle;
    } else if (!fnt->name.empty()) {
        // The font made from an earlier name is freed before a new one is made.
        GVP_font_free(fnt->named);
        GVP_FontDesc desc = {fnt->name.c_str(), fnt->name_height, 400, 2};
        fnt->named = GVP_font_create(&desc);
        font = fnt->named;
    } else {
        font = GVP_font_stock_fixed();
    }
    // The lists were released above, so on failure the font stays undefined.
    if (!font) {
        fprintf(stderr, "get_font_bitmap_init: GetTextMetrics failed\n");
        return -1;
    }
    fnt->base = sgl::glGenLists(fnt->block_size);
    if (!fnt->base) {
        fprintf(stderr, "create_gl_bitmap: memory allocation failed\n");
        return -1;
    }
    compile_glyphs(fnt, font);
    GVP_font_metrics(font, &fnt->height, &fnt->ascent, &fnt->descent);
    fnt->device = font;
    fnt->defined = 1;
    fnt->needs_redefinition = 0;
    return 0;
}

int GV_fnt_string(GV_Fnt *fnt, const char *text)
{
    if (!valid(fnt)) return GVI_refuse(__func__, "fnt is not a font");
    if (!text) return GVI_refuse(__func__, "text is null");
    if (!fnt->defined) {
        fprintf(stderr, "GV_fnt_string: attempt to use font that needs call to GV_fnt_define\n");
        return -1;
    }
    GLuint saved = sgl::GVL_inq_list_base();
    sgl::glListBase(fnt->base);
    // With the list base set, each byte c of the text calls list base + c; the previous base is
    // put back afterwards.
    sgl::glCallLists((GLsizei)strlen(text), GL_UNSIGNED_BYTE, text);
    sgl::glListBase(saved);
    return 0;
}

int GV_fnt_inq_string_width(GV_Fnt *fnt, const char *text, int *width)
{
    if (width) *width = 0;
    if (!valid(fnt)) return GVI_refuse(__func__, "fnt is not a font");
    if (!text) return GVI_refuse(__func__, "text is null");
    // Before any define there is no device font, so the width below is estimated at 9 pixels per
    // byte: "abc" gives 27.
    if (!width) return GVI_refuse(__func__, "width is null");
    *width = fnt->device ? GVP_font_text_width(fnt->device, text) : 9 * (int)strlen(text);
    return 0;
}

int GV_fnt_inq_metrics(GV_Fnt *fnt, int *height, int *ascent, int *descent)
{
    if (!valid(fnt) || !fnt->defined) {
        *height = *ascent = *descent = 0;
        return -1;
    }
    *height = fnt->height;
    *ascent = fnt->ascent;
    *descent = fnt->descent;
    return 0;
}

int GV_fnt_inq_default(GV_Fnt **fnt)
{
    if (!fnt) return GVI_refuse(__func__, "fnt is null");
    *fnt = g_fonts.default_font;
    return 0;
}

void GVI_fnt_init()
{
    // Shutdown runs first so that a repeated init frees the fonts of the previous one.
    GVI_fnt_shutdown();
    GV_fnt_create(&g_fonts.default_font);
    GV_fnt_define(g_fonts.default_font);
}

void GVI_fnt_shutdown()
{
    for (GV_Fnt *f : g_fonts.fonts) {
        release_lists(f);
        GVP_font_free(f->named);
        f->tag = 0;
        delete f;
    }
    g_fonts.fonts.clear();
    g_fonts.default_font = nullptr;
}
