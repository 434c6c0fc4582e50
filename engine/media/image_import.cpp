/*
 * Reads image files into GV_Image records for the command language's importer table. An importer
 * reads the whole file into memory, through descriptors or stdio streams depending on a setting,
 * and reports each failure stage. It then hands the bytes to the SGI or 3DF codec of formats/,
 * prints the codec's messages and copies the pixels into engine memory. The importers are
 * registered lazily on the first GV_imp_import_image by path, and GV_image_free releases what they
 * allocate.
 */
#include "engine/media/image_import.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/cmd/filespec.h"
#include "engine/core/memory.h"
#include "engine/core/message.h"
#include "engine/core/settings.h"
#include "engine/media/texture.h"
#include "formats/file.h"
#include "formats/sgi.h"
#include "formats/tdf.h"

namespace {

struct ImportModule {
    bool registered = false;
    bool via_unix_io = false;  // GV_ENV_IMG_VIA_UNIX_IO: descriptors instead of streams
};
ImportModule g_img;

// How reading a whole file went.
enum ReadStage { READ_OK, READ_OPEN_FAILED, READ_FAILED, READ_CLOSE_FAILED };

// Both ways read regular files only: a directory, FIFO or device named as an
// image gives a message instead of a read that waits or never ends.
ReadStage read_with_descriptor(const char *path, std::vector<uint8_t> &bytes, int *err)
{
    int fd;
    if ((*err = fmt_open_file(path, 0, &fd)) != 0) return READ_OPEN_FAILED;
    struct stat st;
    // The size only reserves memory; reading continues to end of file either way.
    if (fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve((size_t)st.st_size);
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            // A read cut short by a signal is retried, not reported.
            if (errno == EINTR) continue;
            *err = errno;
            close(fd);
            return READ_FAILED;
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    if (close(fd) != 0) {
        *err = errno;
        return READ_CLOSE_FAILED;
    }
    return READ_OK;
}

ReadStage read_with_stream(const char *path, std::vector<uint8_t> &bytes, int *err)
{
    int fd;
    // This path converts the name to a native path itself; read_file does that for the descriptor
    // path.
    if ((*err = fmt_open_file(GVU_efs_native_path(path).c_str(), 0, &fd)) != 0) return READ_OPEN_FAILED;
    FILE *f = fdopen(fd, "rb");
    if (!f) {
        *err = errno;
        // fdopen failed, so the descriptor is still this function's to close.
        close(fd);
        return READ_OPEN_FAILED;
    }
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    // fread can fail without setting errno, and EIO is reported then.
    if (ferror(f)) {
        *err = errno ? errno : EIO;
        fclose(f);
        return READ_FAILED;
    }
    // fclose also closes the descriptor that fdopen took over.
    if (fclose(f) != 0) {
        *err = errno;
        return READ_CLOSE_FAILED;
    }
    return READ_OK;
}

ReadStage read_file(const char *path, std::vector<uint8_t> &bytes, int *err)
{
    *err = 0;
    if (g_img.via_unix_io) return read_with_descriptor(GVU_efs_native_path(path).c_str(), bytes, err);
    return read_with_stream(path, bytes, err);
}

void print_messages(const FmtMessages &messages)
{
    for (const FmtMessage &m : messages) G_msg(stderr, m.severity, 0, "%s", m.text.c_str());
}

uint8_t *copy_to_engine_memory(const uint8_t *data, size_t n)
{
    // At least one byte is requested, so an empty image still asks for a non-empty block.
    uint8_t *p = (uint8_t *)G_malloc(n ? n : 1);
    if (n) memcpy(p, data, n);
    return p;
}

int pixel_type_of_channels(int channels)
{
    // Counts 2, 3 and 4 keep their value as the pixel type; any other count becomes 1.
    return channels == 2 || channels == 3 || channels == 4 ? channels : 1;
}

} // namespace

void GVI_img_convert_components(const unsigned char *src, int from, unsigned char *dst, int to, size_t pixels)
{
    for (size_t i = 0; i < pixels; i++, src += from, dst += to) {
        unsigned char r, g, b, a = 255;
        if (from <= 2) {
            r = g = b = src[0];
            if (from == 2) a = src[1];
        } else {
            r = src[0];
            g = src[1];
            b = src[2];
            if (from >= 4) a = src[3];
        }
        switch (to) {
        // The weights 77 + 150 + 29 sum to 256, with 128 added for rounding: pure red 255 gives
        // 77.
        case 1: dst[0] = from <= 2 ? r : (unsigned char)((r * 77 + g * 150 + b * 29 + 128) >> 8); break;
        case 2:
            dst[0] = from <= 2 ? r : (unsigned char)((r * 77 + g * 150 + b * 29 + 128) >> 8);
            dst[1] = a;
            break;
        case 3: dst[0] = r; dst[1] = g; dst[2] = b; break;
        // Any `to` other than 1, 2 or 3 writes four components.
        default: dst[0] = r; dst[1] = g; dst[2] = b; dst[3] = a; break;
        }
    }
}

int GVI_img_decode_sgi(std::span<const uint8_t> bytes, const char *name, int components, GV_Image *image)
{
    *image = GV_Image{};
    image->record_size = sizeof *image;
    // The status stays -1 until decoding and copying succeed.
    image->status = -1;
    SgiImage sgi;
    FmtMessages messages;
    int rc = sgi_read(bytes, name, &sgi, &messages);
    print_messages(messages);
    if (rc != 0) return -1;

    size_t pixels = (size_t)sgi.width * (size_t)sgi.height;
    int wanted = components >= 1 && components <= 4 ? components : 0;
    // With no wanted count the file's count is kept, capped at 4: a 5-channel file becomes 4
    // components through conversion.
    int out_components = wanted ? wanted : (sgi.channels > 4 ? 4 : sgi.channels);
    // Matching counts copy the decoded bytes unchanged.
    if (out_components == sgi.channels) {
        image->pixels = copy_to_engine_memory(sgi.pixels.data(), sgi.pixels.size());
    } else {
        image->pixels = (uint8_t *)G_malloc(pixels * (size_t)out_components);
        GVI_img_convert_components(sgi.pixels.data(), sgi.channels, image->pixels, out_components, pixels);
    }
    image->record_size = sizeof *image;
    image->width = sgi.width;
    image->height = sgi.height;
    image->byte_count = (int)(pixels * (size_t)out_components);
    image->pixel_type = pixel_type_of_channels(out_components);
    image->glide_format[0] = image->glide_format[1] = 0;
    image->status = 0;
    return 0;
}

int GVI_img_decode_3df(std::span<const uint8_t> bytes, const char *name, GV_Image *image)
{
    *image = GV_Image{};
    image->record_size = sizeof *image;
    image->status = -1;
    TdfTexture tex;
    FmtMessages messages;
    int rc = tdf_read(bytes, name, &tex, &messages);
    print_messages(messages);
    if (rc != 0) return -1;

    int levels = tdf_level_count(tex);
    std::vector<uint8_t> rgba;
    // Levels are appended in level order, so byte_count covers every level while width and height
    // are those of level 0.
    for (int level = 0; level < levels; level++) {
        std::vector<uint8_t> one = tdf_level_rgba(tex, level);
        rgba.insert(rgba.end(), one.begin(), one.end());
    }
    int width = 0, height = 0;
    tdf_level_size(tex, 0, &width, &height);
    image->record_size = sizeof *image;
    image->pixels = copy_to_engine_memory(rgba.data(), rgba.size());
    image->width = width;
    image->height = height;
    image->byte_count = (int)rgba.size();
    image->pixel_type = GV_PIXEL_GLIDE;
    image->glide_format[0] = tex.format;
    image->glide_format[1] = levels;
    image->status = 0;
    return 0;
}

int GVI_img_import_sgi(const GV_ImageRequest *request, GV_Image *image)
{
    const char *path = request ? request->file : nullptr;
    image->status = -1;
    if (!path || !*path) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "iopen: no file specified\n");
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "GVI_img_import_sgi: GVI_img_open_read returned failure\n");
        return -1;
    }
    std::vector<uint8_t> bytes;
    int err = 0;
    // Each failure stage prints its own message; a failed close is reported even though the bytes
    // were read.
    switch (read_file(path, bytes, &err)) {
    case READ_OPEN_FAILED:
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "iopen: can't open input file: %s: %s\n", path, fmt_file_error(err));
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "GVI_img_import_sgi: GVI_img_open_read returned failure\n");
        return -1;
    case READ_FAILED:
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "iopen: error on read of image header: %s: %s\n", path, strerror(err));
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "GVI_img_import_sgi: GVI_img_open_read returned failure\n");
        return -1;
    case READ_CLOSE_FAILED:
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "GVI_img_import_sgi: iclose returned failure\n");
        return -1;
    case READ_OK: break;
    }
    // A non-empty path implies that request is non-null here.
    return GVI_img_decode_sgi(bytes, path, request->components, image);
}

int GVI_img_import_3df(const GV_ImageRequest *request, GV_Image *image)
{
    const char *path = request ? request->file : nullptr;
    image->status = -1;
    std::vector<uint8_t> bytes;
    int err = 0;
    ReadStage stage = path && *path ? read_file(path, bytes, &err) : READ_OPEN_FAILED;
    // An empty or missing path is reported as ENOENT.
    if (!path || !*path) err = ENOENT;
    if (stage != READ_OK) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "GVI_sgl_glide_3df_import: open failed: %s: %s\n", path ? path : "",
              fmt_file_error(err));
        return -1;
    }
    return GVI_img_decode_3df(bytes, path, image);
}

void GVI_img_register_importers()
{
    // Read on every call, so a changed setting takes effect even after registration.
    g_img.via_unix_io = GV_setting_int(GVS_IMG_VIA_UNIX_IO) != 0;
    if (g_img.registered) return;
    g_img.registered = true;
    for (const char *suffix : {".int", ".inta", ".rgb", ".int_e", ".inta_e", ".rgb_e", ".rgba_e"})
        GV_imp_register_image_importer(suffix, GVI_img_import_sgi);
    GV_imp_register_image_importer(".3df", GVI_img_import_3df);
    // The empty suffix makes SGI the default reader.
    GV_imp_register_image_importer("", GVI_img_import_sgi);
}

int GV_imp_import_image(const char *path, int wanted_components, GV_Image *image)
{
    if (!image) return -1;
    // Registers lazily, so an import before initialisation still finds the readers.
    if (!g_img.registered) GVI_img_register_importers();
    // A null path is passed on as an empty one.
    GV_ImageRequest request = {(int)sizeof(GV_ImageRequest), path ? path : "", wanted_components};
    return GV_imp_import_image(&request, image);
}

void GV_image_free(GV_Image *image)
{
    if (!image) return;
    if (image->pixels) G_free(image->pixels);
    // Cleared so that a second call frees nothing twice.
    image->pixels = nullptr;
    image->byte_count = 0;
}
