// Textures of imported models. A model names a texture by a file; the
// engine texture is named by the root of that file name (no directory, no
// extension). When an engine texture of that name exists already (from a
// bank, an earlier model or a sequence) it is reused; otherwise the file is
// searched and loaded: as written, next to the model, then by its base name
// along the reader's search path. An OpenFlight attribute file
// ("<image>.attr") beside the image sets filters, wrapping and the
// environment mode.
#pragma once
#include <string>

struct GV_Txr;

// The texture for `file` as written in `model` (a path, for messages and for
// its directory), searched along `search_path` (a directory list such as
// GVU_EFS_OPENFLIGHT_TEXTURE_PATH). Null after a message when the file is
// found nowhere or cannot be used.
GV_Txr *rdr_texture(const std::string &file, const std::string &model, const char *search_path);

// True when a texture (null: none) has transparent texels: faces that show
// it are blended.
bool rdr_texture_transparent(GV_Txr *txr);

// Applies the fields of an OpenFlight texture attribute file that matter to
// the engine (minification and magnification filters, wrap u and v,
// environment mode). Returns 0, or -1 when the bytes are too short.
int rdr_apply_texture_attributes(GV_Txr *txr, const unsigned char *bytes, size_t size);
