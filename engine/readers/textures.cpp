/*
 * Finds, creates and configures the engine texture that a model names by file, reusing any texture
 * already registered under the file's root name. rdr_texture looks the name up first, then
 * searches for the image with find_image and creates a texture from it. It then lets
 * load_attribute_file read an optional "<image>.attr" beside the image, which
 * rdr_apply_texture_attributes decodes into filter, wrap and environment-mode settings. The
 * texture is defined on the GPU only when a render context is open.
 */
#include "engine/readers/textures.h"

#include <GL/gl.h>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/cmd/filespec.h"
#include "engine/core/message.h"
#include "engine/media/texture.h"
#include "engine/readers/model.h"
#include "engine/render/hw.h"
#include "formats/bytes.h"
#include "formats/file.h"

namespace {

constexpr int MIRRORED_REPEAT = 0x8370;   // GL_MIRRORED_REPEAT
constexpr int CLAMP_TO_EDGE = 0x812F;     // GL_CLAMP_TO_EDGE

bool readable(const std::string &path) { return rdr_regular_file(path); }

// Where the image file is: as written, next to the model, by base name
// along the search path. Empty when nowhere.
std::string find_image(const std::string &file, const std::string &model, const char *search_path)
{
    std::string native = GVU_efs_native_path(file);
    if (readable(native)) return native;
    std::string dir = rdr_file_dir(GVU_efs_native_path(model));
    size_t slash = native.find_last_of('/');
    std::string base = slash == std::string::npos ? native : native.substr(slash + 1);
    if (!dir.empty() && !native.empty() && native[0] != '/') {
        if (readable(dir + native)) return dir + native;
        if (readable(dir + base)) return dir + base;
    }
    char found[4096];
    // Only a return of 1 counts as found, and the found path is checked again before it is used.
    if (GVU_efs_find_texture_in(search_path, base.c_str(), found, sizeof found) == 1 && readable(found)) return found;
    return {};
}

// Maps the attribute file's minification code to a GL filter. Codes 2 and 5 give the same filter,
// 7 gives the same as 0, and any unlisted code, including 1, gives GL_LINEAR.
int min_filter(int32_t code)
{
    switch (code) {
    case 0: return GL_NEAREST;
    case 3: return GL_NEAREST_MIPMAP_NEAREST;
    case 4: return GL_NEAREST_MIPMAP_LINEAR;
    case 2: case 5: return GL_LINEAR_MIPMAP_NEAREST;
    case 6: return GL_LINEAR_MIPMAP_LINEAR;
    case 7: return GL_NEAREST;
    default: return GL_LINEAR;
    }
}

// Wrap codes other than 1 and 4 give GL_REPEAT. The "both" code 3 is resolved by the caller before
// it gets here.
int wrap(int32_t code)
{
    switch (code) {
    case 1: return CLAMP_TO_EDGE;
    case 4: return MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

void load_attribute_file(GV_Txr *txr, const std::string &image)
{
    std::string path = image + ".attr";
    int probe = GVU_efs_probe(path.c_str());
    // A missing attribute file, or a path that exists but is not a regular file, is skipped
    // silently. Any other probe error falls through to the read, which then reports it.
    if (probe == ENOENT || (probe == 0 && !rdr_regular_file(path))) return;  // optional
    std::vector<unsigned char> bytes;
    if (int reason = fmt_read_file(path.c_str(), &bytes)) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "unable to open MG texture attribute file: %s: %s\n", path.c_str(),
              fmt_file_error(reason));
        return;
    }
    G_msg(stderr, G_MSG_SEV_INFO, 0, "Defining texture attr from %s\n", path.c_str());
    if (rdr_apply_texture_attributes(txr, bytes.data(), bytes.size()) != 0)
        G_msg(stderr, G_MSG_SEV_WARNING, 0, "%s: texture attribute file too short (%zu bytes)\n", path.c_str(),
              bytes.size());
}

} // namespace

// Needs at least 64 bytes, the last field read being the four bytes at offset 60. The fields used
// are at offsets 28 (min), 32 (mag), 36 (both), 40 (u), 44 (v) and 60 (env). For example, u = 3
// with both = 1 gives clamp-to-edge for S. An env value outside 0..3 falls back to modulate.
int rdr_apply_texture_attributes(GV_Txr *txr, const unsigned char *bytes, size_t size)
{
    FieldReader r{std::span<const uint8_t>(bytes, size), true};
    if (!r.has(0, 64)) return -1;
    GV_txr_set_attribute(txr, GL_TEXTURE_MIN_FILTER, min_filter(r.i32(28)));
    // Magnification code 0 gives nearest and any other value gives linear.
    GV_txr_set_attribute(txr, GL_TEXTURE_MAG_FILTER, r.i32(32) == 0 ? GL_NEAREST : GL_LINEAR);
    int32_t both = r.i32(36), u = r.i32(40), v = r.i32(44);
    GV_txr_set_attribute(txr, GL_TEXTURE_WRAP_S, wrap(u == 3 ? both : u));
    GV_txr_set_attribute(txr, GL_TEXTURE_WRAP_T, wrap(v == 3 ? both : v));
    static const int modes[] = {GL_MODULATE, GL_BLEND, GL_DECAL, GL_REPLACE};
    int32_t env = r.i32(60);
    GV_txr_set_env_mode(txr, env >= 0 && env < 4 ? modes[env] : GL_MODULATE, nullptr);
    return 0;
}

GV_Txr *rdr_texture(const std::string &file, const std::string &model, const char *search_path)
{
    // An empty root yields null with no message, unlike an image that cannot be found.
    std::string root = rdr_file_root(file);
    if (root.empty()) return nullptr;
    GV_Txr *txr = nullptr;
    // Reuse by name means two models naming the same root share one texture, along with whatever
    // attributes the first one loaded.
    GV_txr_inq_by_name(root.c_str(), &txr);
    if (txr) return txr;
    std::string image = find_image(file, model, search_path);
    if (image.empty()) {
        G_msg(stderr, G_MSG_SEV_WARNING, 0, "%s: unable to find texture %s; its faces are drawn untextured\n",
              model.c_str(), file.c_str());
        return nullptr;
    }
    if (GV_txr_create(&txr) != 0) return nullptr;
    GV_txr_set_name(txr, root.c_str());
    GV_txr_set_file_name(txr, image.c_str());
    load_attribute_file(txr, image);
    // Without a render context the engine defines it at the end of its
    // initialisation.
    if (GVL_hw_context_open() && GV_txr_define(txr) != 0) {
        GV_txr_free(txr);
        return nullptr;
    }
    return txr;
}

// Null, or a texture whose inquiry leaves the flag unset, counts as opaque.
bool rdr_texture_transparent(GV_Txr *txr)
{
    int transparent = 0;
    if (txr) GV_txr_inq_transparent(txr, &transparent);
    return transparent != 0;
}
