/*
 * Loads .t97 texture banks and defines each record as an engine texture: raw records pass their
 * pixels through with the component count as pixel type, while others are decoded through the
 * Glide texture path and their first mipmap level converted to RGBA. Pixel buffers stay in
 * g_pixels for the whole run.
 */
#include "tools/gvview/banks.h"

#include <cstdio>
#include <strings.h>
#include <vector>

#include "engine/media/texture.h"
#include "formats/file.h"
#include "formats/t97.h"
#include "formats/tdf.h"

namespace {

// The pixels stay for the whole run: a texture may be defined again.
std::vector<std::vector<uint8_t>> g_pixels;

bool define(const std::string &name, int width, int height, int pixel_type, std::vector<uint8_t> pixels)
{
    // Moving the inner vector keeps its buffer, so kept.data() stays valid as g_pixels grows; the
    // buffer stays even if definition fails.
    g_pixels.push_back(std::move(pixels));
    std::vector<uint8_t> &kept = g_pixels.back();
    GV_Image image = {sizeof(GV_Image), 0, width, height, int(kept.size()), kept.data(), pixel_type, {0, 0}};
    GV_Txr *txr = nullptr;
    if (GV_txr_create(&txr) != 0) return false;
    GV_txr_set_name(txr, name.c_str());
    GV_txr_set_image(txr, &image);
    return GV_txr_define(txr) == 0;
}

} // namespace

bool viewer_is_bank(const std::string &file)
{
    return file.size() > 4 && !strcasecmp(file.c_str() + file.size() - 4, ".t97");
}

int viewer_load_bank(const std::string &file)
{
    std::vector<uint8_t> bytes;
    if (int reason = fmt_read_file(file.c_str(), &bytes)) {
        fprintf(stderr, "gvview: cannot read texture bank %s: %s\n", file.c_str(), fmt_file_error(reason));
        return -1;
    }
    T97Bank bank;
    FmtMessages messages;
    int rc = t97_read(bytes, file, &bank, &messages);
    for (const FmtMessage &m : messages) fprintf(stderr, "%s", m.text.c_str());
    int defined = 0;
    for (const T97Record &r : bank.records) {
        std::string name = t97_texture_name(r.name);
        GV_Txr *existing = nullptr;
        GV_txr_inq_by_name(name.c_str(), &existing);
        // A name already defined, by an earlier bank or record, is left as it is.
        if (existing) continue;
        bool ok = false;
        if (t97_is_raw_name(r.name)) {
            if (r.components >= 1 && r.components <= 4)
                ok = define(name, r.width, r.height, r.components, r.pixels);
        } else {
            TdfTexture tex;
            if (t97_glide_texture(r, &tex, nullptr) == 0) {
                int w = 0, h = 0;
                tdf_level_size(tex, 0, &w, &h);
                ok = define(name, w, h, GV_PIXEL_RGBA, tdf_level_rgba(tex, 0));
            }
        }
        defined += ok;
    }
    // A bank with read errors still counts as loaded if any texture was defined: rc nonzero with 3
    // defined returns 3, with 0 returns -1.
    return rc == 0 ? defined : (defined > 0 ? defined : -1);
}
