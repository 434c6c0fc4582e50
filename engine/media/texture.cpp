/*
 * Texture records and their definition in the render layer. A GV_Txr holds a source, either a
 * searched file or a caller's image, along with filter, parameter and environment settings and a
 * GL texture object or display list. Records are kept in creation order in g_txr.list and by name
 * in g_txr.by_name; freed ones wait in free_records. Setters mark needs_definition. GV_txr_define,
 * or GVI_txr_define_pending for all textures, reads the image, fits its size, scans its alpha and
 * loads the texels. It then rebinds g_txr.current. GVI_txr_init reads the module options, so
 * definitions and binds made before it use the defaults.
 */
#include "engine/media/texture.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/cmd/filespec.h"
#include "engine/core/kind.h"
#include "engine/core/memory.h"
#include "engine/core/message.h"
#include "engine/core/settings.h"
#include "engine/core/sys.h"
#include "engine/media/image_fit.h"
#include "engine/media/image_import.h"
#include "engine/render/environment.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"
#include "engine/scene/geometry.h"
#include "formats/tdf.h"

// The name buffer holds this many characters plus the terminator, which fits the 256 bytes of
// GV_txr_inq_name.
inline constexpr int GV_TXR_NAME_MAX = 254;
// GV_txr_set_target accepts only these two targets, and GV_txr_define defines only the first.
inline constexpr int TARGET_2D = 3553;      // GL_TEXTURE_2D
inline constexpr int TARGET_DETAIL = 32917; // GL_DETAIL_TEXTURE_2D_SGIS

struct GV_Txr {
    uint32_t kind;  // GV_KIND_TXR, 0 once freed
    char name[GV_TXR_NAME_MAX + 1];
    std::string file_spec;   // as given
    std::string file_path;   // found by the texture search (the spec when nothing was found)
    GV_Image image;          // the image to define from; pixels owned when owns_pixels
    bool has_image;
    bool owns_pixels;        // imported here (freed after definition unless retained)
    bool in_memory;          // given by GV_txr_set_image (the caller's pixels)
    int width, height;       // after fitting
    int orig_width, orig_height;
    int components;
    int transparent;
    int target;
    // use is defined && texturing and is the only flag bind() tests.
    int needs_definition, defined, use;
    unsigned gl_id;          // texture object, or
    unsigned gl_list;        // display list when texture objects are off
    int min_filter, mag_filter;
    // One entry per parameter name, applied at each definition in the order first set.
    std::vector<std::pair<int, int>> params;  // other texture parameters
    int env_mode;
    // Sent only in the GL_BLEND mode.
    float env_color[4];
    // Unchanged by renaming, so the name index stays ordered by creation.
    uint64_t serial;         // creation order, for the first-by-name rule
};

namespace {

struct TextureModule {
    // g_txr.list holds live records only; GV_txr_free removes them.
    std::vector<GV_Txr *> list;          // creation order
    // Textures by name, each list in creation order: lookups by name happen
    // for every texture palette entry and every sequence frame.
    std::unordered_map<std::string, std::vector<GV_Txr *>> by_name;
    uint64_t next_serial = 0;
    std::vector<GV_Txr *> free_records;  // freed records are reused, never returned
    // The texture last set through GV_txr_set_current, rebound after each definition.
    GV_Txr *current = nullptr;
    // Options read at initialisation.
    int texturing = 1;
    int mipmap = 1;
    int lod_blend = 1;
    // Fitting rules for GVI_fit_size: the largest edge, power-of-two edges and square images.
    int size_max = 256;
    int power_of_two = 1;
    int square = 0;
    // Non-zero: texture objects; zero: display lists holding the parameters and texels.
    int objects = 1;
    // Non-zero keeps imported pixels after definition, so a redefinition does not read the file
    // again.
    int retain = 0;
    // Selects the sized internal formats, available only with GL_EXT_texture.
    bool sized_formats = false;
};
// Never destroyed: records stay reachable until the process ends.
TextureModule &g_txr = *new TextureModule;

// Freed records fail this check because GV_txr_free zeroes their tag.
bool valid(const GV_Txr *txr) { return GVI_kind_is(txr, GV_KIND_TXR); }

void index_name(GV_Txr *t)
{
    // New records are indexed under the empty name until GV_txr_set_name. The insertion keeps each
    // list in serial order. With serials 2 and 5 named "x", a record of serial 3 renamed "x" goes
    // between them, so front() is always the earliest created.
    std::vector<GV_Txr *> &same = g_txr.by_name[t->name];
    auto at = std::lower_bound(same.begin(), same.end(), t,
                               [](const GV_Txr *a, const GV_Txr *b) { return a->serial < b->serial; });
    same.insert(at, t);
}

void unindex_name(GV_Txr *t)
{
    // An emptied list is removed, so every name present in by_name has at least one texture.
    auto it = g_txr.by_name.find(t->name);
    if (it == g_txr.by_name.end()) return;
    std::vector<GV_Txr *> &same = it->second;
    same.erase(std::remove(same.begin(), same.end(), t), same.end());
    if (same.empty()) g_txr.by_name.erase(it);
}

// Resets every field but serial, which the caller assigns, so a reused record carries nothing of
// its former texture.
GV_Txr *new_record()
{
    GV_Txr *t;
    if (!g_txr.free_records.empty()) {
        t = g_txr.free_records.back();
        g_txr.free_records.pop_back();
    } else {
        t = new GV_Txr;
    }
    t->kind = GV_KIND_TXR;
    t->name[0] = '\0';
    t->file_spec.clear();
    t->file_path.clear();
    t->image = GV_Image{};
    t->has_image = t->owns_pixels = t->in_memory = false;
    t->width = t->height = t->orig_width = t->orig_height = t->components = 0;
    t->transparent = 0;
    t->target = TARGET_2D;
    t->needs_definition = 1;
    t->defined = t->use = 0;
    t->gl_id = t->gl_list = 0;
    t->min_filter = t->mag_filter = GL_LINEAR;
    t->params.clear();
    t->env_mode = GL_MODULATE;
    for (float &c : t->env_color) c = 0.0f;
    return t;
}

void forget_image(GV_Txr *t)
{
    // Only imported pixels are freed; a caller's pixels from GV_txr_set_image are just dropped.
    if (t->owns_pixels && t->image.pixels) G_free(t->image.pixels);
    t->image = GV_Image{};
    t->has_image = t->owns_pixels = t->in_memory = false;
}

void release_gl(GV_Txr *t)
{
    // Without a context the handles are only forgotten.
    if (GVL_hw_context_open()) {
        if (t->gl_id) sgl::glDeleteTextures(1, &t->gl_id);
        if (t->gl_list) sgl::glDeleteLists(t->gl_list, 1);
    }
    t->gl_id = t->gl_list = 0;
}

void count_bind()
{
    GVI_sys_statistics()[GV_STAT_TEXTURE_BINDS]++;
}

void unbind()
{
    if (!GVL_hw_context_open()) return;
    sgl::glBindTextureEXT(GL_TEXTURE_2D, 0);
    sgl::glDisable(GL_TEXTURE_2D);
}

void apply_env_mode(const GV_Txr *t)
{
    sgl::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, t->env_mode);
    if (t->env_mode == GL_BLEND) sgl::glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, t->env_color);
}

// Binds a defined texture for drawing (texturing on).
void bind(GV_Txr *t)
{
    if (!t->use) {
        unbind();  // an undefined texture draws untextured
        return;
    }
    apply_env_mode(t);
    if (t->gl_id) sgl::glBindTextureEXT(GL_TEXTURE_2D, t->gl_id);
    else if (t->gl_list) sgl::glCallList(t->gl_list);
    sgl::glEnable(GL_TEXTURE_2D);
    count_bind();
}

bool is_mipmap_filter(int f)
{
    return f == GL_NEAREST_MIPMAP_NEAREST || f == GL_NEAREST_MIPMAP_LINEAR || f == GL_LINEAR_MIPMAP_NEAREST ||
           f == GL_LINEAR_MIPMAP_LINEAR;
}

// The minification filter the module options allow.
int effective_min_filter(int f)
{
    if (!g_txr.mipmap) {
        if (f == GL_NEAREST_MIPMAP_NEAREST || f == GL_NEAREST_MIPMAP_LINEAR) return GL_NEAREST;
        if (f == GL_LINEAR_MIPMAP_NEAREST || f == GL_LINEAR_MIPMAP_LINEAR) return GL_LINEAR;
        return f;
    }
    if (!g_txr.lod_blend) {
        // Without blending between levels the nearest level is used.
        if (f == GL_NEAREST_MIPMAP_LINEAR) return GL_NEAREST_MIPMAP_NEAREST;
        if (f == GL_LINEAR_MIPMAP_LINEAR) return GL_LINEAR_MIPMAP_NEAREST;
    }
    return f;
}

// Any count other than 1, 2 or 3 is read as RGBA.
GLenum external_format(int components)
{
    switch (components) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    default: return GL_RGBA;
    }
}

GLint internal_format(int components)
{
    // Without sized formats, the component count itself serves as the internal format.
    if (!g_txr.sized_formats) return components;
    switch (components) {
    case 1: return GL_LUMINANCE4;
    case 2: return GL_LUMINANCE4_ALPHA4;
    case 3: return GL_RGB5;
    default: return GL_RGBA4;
    }
}

// What the board keeps of a 3DF texture format (the texels arrive as RGBA).
GLint glide_internal_format(int format)
{
    switch (format) {
    case TDF_RGB332: return GL_R3_G3_B2;
    case TDF_I8: return GL_LUMINANCE8;
    case TDF_AI44: return GL_LUMINANCE4_ALPHA4;
    case TDF_RGB565: return GL_RGB5;
    case TDF_ARGB1555: return GL_RGB5_A1;
    case TDF_ARGB4444: return GL_RGBA4;
    case TDF_AI88: return GL_LUMINANCE8_ALPHA8;
    default: return GL_RGBA8;
    }
}

// The transparency scan: 1 when any alpha value is below 255.
int scan_transparency(const uint8_t *pixels, size_t count, int components)
{
    if (components != 2 && components != 4) return 0;
    const uint8_t *a = pixels + components - 1;
    for (size_t i = 0; i < count; i++, a += components)
        if (*a != 255) return 1;
    return 0;
}

const char *shown_file(const GV_Txr *t)
{
    return t->in_memory || t->file_path.empty() ? "<texture>" : t->file_path.c_str();
}

// Definition: the image to define from (in memory, or read from the file).
int obtain_image(GV_Txr *t)
{
    if (t->in_memory) {
        if (!t->image.pixels) {
            G_msg(stderr, G_MSG_SEV_ERROR, 0, "unable to define a texture because image data was never specified\n");
            return -1;
        }
        return 0;
    }
    if (t->has_image) return 0;
    if (t->file_path.empty()) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "unable to define a texture because filename was never specified\n");
        return -1;
    }
    GV_Image image{};
    if (GV_imp_import_image(t->file_path.c_str(), 0, &image) != 0 || image.status != 0 || !image.pixels) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "could not read %s\n", t->file_path.c_str());
        GV_image_free(&image);
        // Failure zeroes the recorded sizes, so inquiries show no image.
        t->width = t->height = t->orig_width = t->orig_height = 0;
        return -1;
    }
    t->image = image;
    t->has_image = t->owns_pixels = true;
    return 0;
}

// Levels of a 3DF image stored one after another (largest first), as many
// as the byte count holds.
int glide_levels(const GV_Image &image)
{
    int levels = std::max(1, image.glide_format[1]);
    size_t have = (size_t)std::max(0, image.byte_count), need = 0;
    int w = image.width, h = image.height, usable = 0;
    for (int k = 0; k < levels; k++) {
        need += (size_t)w * h * 4;
        if (need > have) break;
        usable++;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return std::max(1, usable);
}

// Definition: the texture parameters and texels in the render layer (the
// bound texture object, or the display list being compiled).
int load_texels(GV_Txr *t, const uint8_t *pixels, bool glide)
{
    int min_filter = effective_min_filter(t->min_filter);
    // Any magnification filter other than GL_NEAREST or GL_LINEAR becomes GL_LINEAR.
    int mag_filter = t->mag_filter == GL_NEAREST || t->mag_filter == GL_LINEAR ? t->mag_filter : GL_LINEAR;
    sgl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    sgl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
    for (const auto &[pname, value] : t->params) sgl::glTexParameteri(GL_TEXTURE_2D, pname, value);
    // Rows are tightly packed, for instance 15 bytes for 5 RGB pixels, so the unpack alignment is
    // 1.
    sgl::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool mipmaps = is_mipmap_filter(min_filter);
    if (glide) {
        // 3DF textures bring their own mip levels.
        GLint internal = glide_internal_format(t->image.glide_format[0]);
        // Without a mipmap filter, only the top level of a 3DF image is loaded.
        int levels = mipmaps ? glide_levels(t->image) : 1;
        int w = t->width, h = t->height;
        const uint8_t *p = pixels;
        for (int k = 0; k < levels; k++) {
            sgl::glTexImage2D(GL_TEXTURE_2D, k, internal, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, p);
            p += (size_t)w * h * 4;
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
        // Caps the levels at those loaded, so sampling never reaches a missing level.
        sgl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        return 0;
    }
    GLint internal = internal_format(t->components);
    GLenum format = external_format(t->components);
    if (mipmaps) {
        // Every level (an earlier definition without mipmaps limited them).
        sgl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
        GLint err = sgl::gluBuild2DMipmaps(GL_TEXTURE_2D, internal, t->width, t->height, format, GL_UNSIGNED_BYTE,
                                           pixels);
        if (err != 0) {
            G_msg(stderr, G_MSG_SEV_ERROR, 0, "In call to gluBuild2DMipmaps: GL or GLU error: %s\n",
                  err == GL_INVALID_ENUM ? "invalid enumerant" : err == GL_INVALID_VALUE ? "invalid value"
                                                                                        : "out of memory");
            return -1;
        }
        return 0;
    }
    // A non-mipmap definition uses level 0 only.
    sgl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    sgl::glTexImage2D(GL_TEXTURE_2D, 0, internal, t->width, t->height, 0, format, GL_UNSIGNED_BYTE, pixels);
    return 0;
}

void print_definition(const GV_Txr *t)
{
    char size[96];
    // A fitted image shows both sizes, as " (256 x 128 <-- 300 x 120)".
    if (t->width == t->orig_width && t->height == t->orig_height)
        snprintf(size, sizeof size, " (%d x %d)", t->width, t->height);
    else
        snprintf(size, sizeof size, " (%d x %d <-- %d x %d)", t->width, t->height, t->orig_width, t->orig_height);
    if (t->name[0]) {
        G_msg(stderr, G_MSG_SEV_INFO, 0, "Defining %s as \"%s\"%s\n", shown_file(t), t->name, size);
    } else {
        // An unnamed texture is shown by its record address.
        char handle[32];
        snprintf(handle, sizeof handle, "0x%" PRIxPTR, (uintptr_t)t);
        G_msg(stderr, G_MSG_SEV_INFO, 0, "Defining %s <%s>%s\n", shown_file(t), handle, size);
    }
}

void report_not_found(const char *name)
{
    // Shows the search specification and its expansion, where undefined variables are allowed, so
    // the user can see where the file was looked for.
    std::string spec, expanded;
    GVU_efs_texture_spec(nullptr, name, spec);
    GVU_efs_expand_variables(spec, GVU_EFS_UNDEFINED_OK, nullptr, expanded);
    G_msg(stderr, G_MSG_SEV_ERROR, 0, "unable to open texture image: %s\n", name);
    G_msg(stderr, G_MSG_SEV_ERROR, 0, "    full file specification was: %s\n", spec.c_str());
    G_msg(stderr, G_MSG_SEV_ERROR, 0, "    expanded file specification was: %s\n", expanded.c_str());
    G_msg(stderr, G_MSG_SEV_ERROR, 0, "    no matching file was found\n");
}

} // namespace

// Serials only increase, so the earliest-created texture of a name wins in GV_txr_inq_by_name.
int GV_txr_create(GV_Txr **txr)
{
    if (!txr) return GVI_refuse(__func__, "txr is null");
    GV_Txr *t = new_record();
    t->serial = g_txr.next_serial++;
    g_txr.list.push_back(t);
    index_name(t);
    *txr = t;
    return 0;
}

int GV_txr_set_name(GV_Txr *txr, const char *name)
{
    if (!valid(txr)) return GVI_refuse(__func__, "txr is not a texture");
    if (!name) return GVI_refuse(__func__, "name is null");
    // Longer names are cut to GV_TXR_NAME_MAX characters.
    size_t n = std::min(strlen(name), (size_t)GV_TXR_NAME_MAX);
    // Removed under the old name and indexed again under the new one.
    unindex_name(txr);
    memcpy(txr->name, name, n);
    txr->name[n] = '\0';
    index_name(txr);
    return 0;
}

int GV_txr_inq_name(GV_Txr *txr, char name[256])
{
    if (!name) return GVI_refuse(__func__, "name is null");
    if (!valid(txr)) {
        name[0] = '\0';
        return GVI_refuse(__func__, "txr is not a texture");
    }
    strcpy(name, txr->name);
    return 0;
}

// Drops any previous image and requires a new definition. An empty path leaves the texture without
// a source. Otherwise the search result is stored. When the search returns 0, the failure is
// reported and the spec itself is kept as the path. Other results keep the spec silently.
int GV_txr_set_file_name(GV_Txr *txr, const char *path)
{
    if (!valid(txr)) return GVI_refuse(__func__, "txr is not a texture");
    if (!path) return GVI_refuse(__func__, "path is null");
    forget_image(txr);
    txr->file_spec = path;
    txr->file_path.clear();
    txr->needs_definition = 1;
    if (!*path) return 0;
    char found[4096];
    int rc = GVU_efs_find_texture(path, found, sizeof found);
    if (rc == 1) {
        txr->file_path = found;
    } else {
        // The failure shows again when the texture is defined.
        if (rc == 0) report_not_found(path);
        txr->file_path = path;
    }
    return 0;
}

int GV_txr_set_image(GV_Txr *txr, const GV_Image *image)
{
    if (!valid(txr)) return GVI_refuse(__func__, "txr is not a texture");
    if (!image) return GVI_refuse(__func__, "image is null");
    forget_image(txr);
    txr->file_spec.clear();
    txr->file_path.clear();
    // Only the descriptor is stored; the caller's pixels are read at each definition and are not
    // freed here, so they must stay valid until then.
    txr->image = *image;
    txr->has_image = txr->in_memory = true;
    txr->needs_definition = 1;
    return 0;
}

// level is not used.
int GV_txr_set_target(GV_Txr *txr, int level, int target)
{
    if (!valid(txr)) return GVI_refuse(__func__, "txr is not a texture");
    if (target != TARGET_2D && target != TARGET_DETAIL) return GVI_refuse(__func__, "the texture is not a 2-D or detail texture");
    txr->target = target;
    txr->needs_definition = 1;
    return 0;
}

int GV_txr_set_attribute(GV_Txr *txr, int pname, int value)
{
    if (!valid(txr)) return GVI_refuse(__func__, "txr is not a texture");
    switch (pname) {
    case GL_TEXTURE_MIN_FILTER:
        // The magnification filter is stored unchecked; load_texels maps unknown values to
        // GL_LINEAR.
        if (value != GL_NEAREST && value != GL_LINEAR && !is_mipmap_filter(value)) return GVI_refuse(__func__, "value is not a texture filter");
        txr->min_filter = value;
        break;
    case GL_TEXTURE_MAG_FILTER: txr->mag_filter = value; break;
    // Refused with -1 and no message, because load_texels derives the maximum level.
    case GL_TEXTURE_MAX_LEVEL: return -1;  // follows from the filters
    default: {
        auto it = std::find_if(txr->params.begin(), txr->params.end(), [&](auto &p) { return p.first == pname; });
        if (it != txr->params.end()) it->second = value;
        else txr->params.emplace_back(pname, value);
    }
    }
    txr->needs_definition = 1;
    return 0;
}

int GV_txr_set_env_mode(GV_Txr *txr, int mode, const float color[4])
{
    // Refused with -1 and no message, unlike the other setters.
    if (!valid(txr) || (mode != GL_MODULATE && mode != GL_DECAL && mode != GL_BLEND && mode != GL_REPLACE))
        return -1;
    txr->env_mode = mode;
    // A null color stores zeros.
    for (int i = 0; i < 4; i++) txr->env_color[i] = color ? color[i] : 0.0f;
    // A change to the bound texture takes effect at once; otherwise it takes effect at the next
    // bind.
    if (txr == g_txr.current && txr->use && GVL_hw_context_open()) apply_env_mode(txr);
    return 0;
}

int GV_txr_define(GV_Txr *txr)
{
    if (!valid(txr)) return GVI_refuse(__func__, "txr is not a texture");
    // Detail textures are not defined here; an unchanged texture stays.
    if (txr->target == TARGET_DETAIL) return 0;
    if (txr->defined && !txr->needs_definition) return 0;
    // The image.
    if (obtain_image(txr) != 0) return GVI_refuse(__func__, "its image cannot be read");
    const GV_Image &image = txr->image;
    if (image.width < 1 || image.height < 1) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "unable to define a texture because image data was never specified\n");
        return -1;
    }
    // Components.
    bool glide = image.pixel_type == GV_PIXEL_GLIDE;
    txr->components = GV_image_components(image.pixel_type);
    size_t pixel_count = (size_t)image.width * (size_t)image.height;
    // Only caller images with a stated byte count are checked. A 4 × 4 RGBA image needs 64 bytes,
    // so 48 is refused, while 0 skips the check.
    if (txr->in_memory && image.byte_count > 0 && (size_t)image.byte_count < pixel_count * txr->components) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "image of %d bytes is too small for %d x %d x %d: %s\n", image.byte_count,
              image.width, image.height, txr->components, shown_file(txr));
        return -1;
    }
    // Fitting (3DF textures come in sizes the hardware takes).
    txr->orig_width = txr->width = image.width;
    txr->orig_height = txr->height = image.height;
    const uint8_t *pixels = image.pixels;
    std::vector<uint8_t> fitted;
    if (!glide) {
        // When rescaling fails, the texture keeps the image's own size and pixels.
        GVI_FitRules rules = {g_txr.size_max, g_txr.power_of_two, g_txr.square};
        int w, h;
        GVI_fit_size(image.width, image.height, rules, &w, &h);
        if (w != image.width || h != image.height) {
            // The fitted pixels live in this vector until the function returns, after the texels
            // are loaded.
            fitted.resize((size_t)w * h * txr->components);
            if (GVI_rescale_bilinear(image.pixels, image.width, image.height, txr->components, fitted.data(), w, h) ==
                0) {
                txr->width = w;
                txr->height = h;
                pixels = fitted.data();
            } else {
                G_msg(stderr, G_MSG_SEV_ERROR, 0, "GLU error scaling image: %s\n", "invalid value");
            }
        }
    }
    // Transparency.
    txr->transparent = glide ? 1 : scan_transparency(image.pixels, pixel_count, txr->components);
    // The render-layer identifier.
    if (!GVL_hw_context_open()) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "could not create display list for %s\n", shown_file(txr));
        return -1;
    }
    // Switching between texture objects and display lists deletes the handle of the other kind, so
    // only one is kept.
    if (g_txr.objects) {
        if (txr->gl_list) sgl::glDeleteLists(txr->gl_list, 1);
        txr->gl_list = 0;
        if (!txr->gl_id) sgl::glGenTextures(1, &txr->gl_id);
    } else {
        if (txr->gl_id) sgl::glDeleteTextures(1, &txr->gl_id);
        txr->gl_id = 0;
        if (!txr->gl_list) txr->gl_list = sgl::glGenLists(1);
    }
    if (!txr->gl_id && !txr->gl_list) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "could not create display list for %s\n", shown_file(txr));
        return -1;
    }
    // The message.
    print_definition(txr);
    // Definition in the render layer.
    int rc;
    if (txr->gl_id) {
        sgl::glBindTextureEXT(GL_TEXTURE_2D, txr->gl_id);
        rc = load_texels(txr, pixels, glide);
    } else {
        // No texture object is bound while the display list is compiled.
        sgl::glBindTextureEXT(GL_TEXTURE_2D, 0);
        sgl::glNewList(txr->gl_list, GL_COMPILE);
        rc = load_texels(txr, pixels, glide);
        sgl::glEndList();
    }
    // Done; the current texture is bound again.
    txr->defined = rc == 0;
    txr->needs_definition = rc != 0;
    txr->use = txr->defined && g_txr.texturing;
    // Definition changed the binding, so the current texture is rebound, or texturing is unbound.
    if (g_txr.current && g_txr.current->use && g_txr.texturing) bind(g_txr.current);
    else sgl::glBindTextureEXT(GL_TEXTURE_2D, 0);
    // Imported pixels are dropped after the attempt unless retained, so the next definition reads
    // the file again.
    if (txr->owns_pixels && !g_txr.retain) forget_image(txr);
    return rc;
}

// While texturing is off, the call is accepted but changes nothing. Null unbinds texturing.
// Without a context, the texture is only recorded as current.
int GV_txr_set_current(GV_Txr *txr)
{
    if (txr && !valid(txr)) return GVI_refuse(__func__, "txr is not a texture");
    if (!g_txr.texturing) return 0;
    g_txr.current = txr;
    if (!GVL_hw_context_open()) return 0;
    if (txr) bind(txr);
    else unbind();
    return 0;
}

int GV_txr_inq_by_name(const char *name, GV_Txr **txr)
{
    if (!txr) return GVI_refuse(__func__, "txr is null");
    *txr = nullptr;
    if (!name) return GVI_refuse(__func__, "name is null");
    auto it = g_txr.by_name.find(name);
    // The earliest-created texture of that name. An unknown name yields null and returns 0.
    if (it != g_txr.by_name.end()) *txr = it->second.front();
    return 0;
}

int GV_txr_inq_gl_id(GV_Txr *txr, unsigned *id)
{
    if (!id) return GVI_refuse(__func__, "id is null");
    *id = 0;
    if (!valid(txr)) return GVI_refuse(__func__, "txr is not a texture");
    *id = txr->gl_id;
    return 0;
}

int GV_txr_inq_size(GV_Txr *txr, int *width, int *height, int *components)
{
    bool ok = valid(txr);
    if (width) *width = ok ? txr->width : 0;
    if (height) *height = ok ? txr->height : 0;
    if (components) *components = ok ? txr->components : 0;
    return ok ? 0 : -1;
}

int GV_txr_inq_transparent(GV_Txr *txr, int *transparent)
{
    if (!transparent) return GVI_refuse(__func__, "transparent is null");
    *transparent = 0;
    if (!valid(txr)) return GVI_refuse(__func__, "txr is not a texture");
    *transparent = txr->transparent;
    return 0;
}

int GV_txr_inq_defined(GV_Txr *txr, int *defined)
{
    if (!defined) return GVI_refuse(__func__, "defined is null");
    *defined = 0;
    if (!valid(txr)) return GVI_refuse(__func__, "txr is not a texture");
    *defined = txr->defined;
    return 0;
}

int GV_txr_subload(GV_Txr *txr, const GV_Image *image)
{
    if (!valid(txr)) return GVI_refuse(__func__, "txr is not a texture");
    if (!image) return GVI_refuse(__func__, "image is null");
    // Only textures defined as texture objects can take a subload.
    if (!image->pixels || !txr->defined || !txr->gl_id) return GVI_refuse(__func__, "the texture is not defined as a texture object, or the image is empty");
    return GVL_sgl_texture_subload(GL_TEXTURE_2D, txr->gl_id, image, image->pixels);
}

int GV_txr_free(GV_Txr *txr)
{
    if (!valid(txr)) return GVI_refuse(__func__, "txr is not a texture");
    // Freeing the current texture also unbinds it.
    if (g_txr.current == txr) {
        g_txr.current = nullptr;
        unbind();
    }
    release_gl(txr);
    forget_image(txr);
    // The zeroed tag makes every later call with this handle fail valid(); the record itself is
    // kept for reuse by new_record.
    txr->kind = 0;
    unindex_name(txr);
    g_txr.list.erase(std::find(g_txr.list.begin(), g_txr.list.end(), txr));
    g_txr.free_records.push_back(txr);
    return 0;
}

void GVI_txr_init()
{
    while (!g_txr.list.empty()) GV_txr_free(g_txr.list.back());
    g_txr.current = nullptr;
    auto option = [](int code, int fallback) {
        int v = fallback;
        GV_env_inq_value(code, &v);
        return v;
    };
    g_txr.texturing = option(GV_ENV_CODE_TEXTURE_STATE, 1);
    g_txr.mipmap = option(GV_ENV_CODE_TEXTURE_MIP_MAP_STATE, 1);
    g_txr.lod_blend = option(GV_ENV_CODE_TEXTURE_LOD_BLEND, 1);
    g_txr.size_max = option(GV_ENV_CODE_TEXTURE_SIZE_MAX, 256);
    g_txr.power_of_two = option(GV_ENV_CODE_TEXTURE_PWR2_STATE, 1);
    g_txr.square = option(GV_ENV_CODE_TEXTURE_SQUARE_STATE, 0);
    g_txr.objects = option(GV_ENV_CODE_TEXTURE_OBJECT_EXT, 1);
    // Read from the settings, not from the environment values.
    g_txr.retain = GV_setting_int(GVS_TEXTURE_RETAIN);
    g_txr.sized_formats = GVL_hw_has_extension("GL_EXT_texture");
    if (GVL_hw_context_open()) sgl::glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    GVI_img_register_importers();
    // Geometry binds its textures through GV_txr_set_current, so it follows the texturing state
    // and current texture.
    GV_geo_set_texture_binder([](GV_Txr *t) { GV_txr_set_current(t); });
}

void GVI_txr_shutdown()
{
    while (!g_txr.list.empty()) GV_txr_free(g_txr.list.back());
    g_txr.current = nullptr;
}

void GVI_txr_define_pending()
{
    // Detail textures are skipped; a texture that fails stays pending and is tried at each call.
    for (GV_Txr *t : g_txr.list)
        if (t->target == TARGET_2D && (!t->defined || t->needs_definition)) GV_txr_define(t);
}

void GVI_txr_set_texturing(int on)
{
    g_txr.texturing = on ? 1 : 0;
    // Turning texturing off forgets the current texture. Turning it on again rebinds nothing until
    // GV_txr_set_current is called.
    if (!on) {
        unbind();
        g_txr.current = nullptr;
    }
    // use follows the defined flag only while texturing is on.
    for (GV_Txr *t : g_txr.list) t->use = on ? t->defined : 0;
}
