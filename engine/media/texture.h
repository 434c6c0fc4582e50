// Texture objects: a named image (from a file found by the texture search,
// or from memory) defined to the render layer with filters, mipmaps and an
// environment mode; plus image import by file suffix.
#pragma once
#include "engine/render/image.h"   // GV_Image record

struct GV_Txr;

int GV_txr_create(GV_Txr **txr);
int GV_txr_set_name(GV_Txr *txr, const char *name);          // cut at 254 characters
int GV_txr_inq_name(GV_Txr *txr, char name[256]);
int GV_txr_set_file_name(GV_Txr *txr, const char *path);     // texture search; "" clears
int GV_txr_set_image(GV_Txr *txr, const GV_Image *image);    // in-memory image
int GV_txr_set_target(GV_Txr *txr, int level, int target);   // 3553 or 32917
int GV_txr_set_attribute(GV_Txr *txr, int pname, int value); // filters, wrap (attribute list)
int GV_txr_set_env_mode(GV_Txr *txr, int mode, const float color[4]); // modulate/decal/blend
int GV_txr_define(GV_Txr *txr);
int GV_txr_set_current(GV_Txr *txr);                         // null unbinds
int GV_txr_inq_by_name(const char *name, GV_Txr **txr);      // exact; none -> null, 0
int GV_txr_inq_gl_id(GV_Txr *txr, unsigned *id);
int GV_txr_inq_size(GV_Txr *txr, int *width, int *height, int *components);
int GV_txr_inq_transparent(GV_Txr *txr, int *transparent);
int GV_txr_free(GV_Txr *txr);
// 1 once the texture is defined in the render layer.
int GV_txr_inq_defined(GV_Txr *txr, int *defined);
// Replaces the texels of a defined texture in place (level 0; the image must
// have the defined size and components). Returns 0 or -1.
int GV_txr_subload(GV_Txr *txr, const GV_Image *image);
// Image import by suffix (SGI by default, ".3df" to the 3DF reader).
int GV_imp_import_image(const char *path, int wanted_components, GV_Image *image);
void GV_image_free(GV_Image *image);

// Engine-internal.
void GVI_txr_init();                 // at start-up: list emptied, options taken from the settings
void GVI_txr_define_pending();       // at the end of start-up: textures not yet defined are defined
void GVI_txr_set_texturing(int on);  // called by GV_sys_set_state(GV_STATE_TEXTURE, on)
void GVI_txr_shutdown();             // every texture freed while the render layer is still open
