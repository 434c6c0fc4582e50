// Fonts: a system font turned into one bitmap per character, held as a
// block of display lists, so a string is drawn by calling the lists of its
// characters at the current raster position.
#pragma once

#include "platform/font.h"

struct GV_Fnt;

int GV_fnt_create(GV_Fnt **fnt);
// Uses a system font handle (made by GVP_font_create); setting the handle the
// font already has changes nothing.
int GV_fnd_set_font_id(GV_Fnt *fnt, GVP_Font *handle);
// Uses a font by family name (matched like a system font of `height` pixels).
int GV_fnd_set_font_name(GV_Fnt *fnt, const char *name, int height);
int GV_fnt_define(GV_Fnt *fnt);
int GV_fnt_string(GV_Fnt *fnt, const char *text);
int GV_fnt_inq_string_width(GV_Fnt *fnt, const char *text, int *width);
int GV_fnt_inq_metrics(GV_Fnt *fnt, int *height, int *ascent, int *descent);
// The engine's default font, made and defined at initialisation.
int GV_fnt_inq_default(GV_Fnt **fnt);

// Initialisation step: the font list is emptied and the default font made.
void GVI_fnt_init();
// Shutdown: every font's lists are released.
void GVI_fnt_shutdown();
