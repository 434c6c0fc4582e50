// Owns the loading of texture banks into engine textures.
#include "game/worlds/texture_bank.h"

#include <cstdio>
#include <vector>

#include "engine/media/image_import.h"
#include "engine/media/texture.h"
#include "formats/t97.h"
#include "game/shell/data_files.h"

namespace {

// The image of a raw record, pointing into the record's pixels.
GV_Image raw_image(T97Record &r)
{
    GV_Image image = {};
    image.record_size = sizeof image;
    image.width = r.width;
    image.height = r.height;
    image.byte_count = (int)r.pixels.size();
    image.pixels = r.pixels.data();
    image.pixel_type = r.components;
    return image;
}

// A texture of `image`, named after the record; the texture copies the
// pixels when it is defined, so the image is forgotten afterwards (a texture
// that could not be defined must not keep a pointer into the bank).
bool make_texture(const T97Record &r, const GV_Image &image)
{
    GV_Txr *txr = nullptr;
    if (GV_txr_create(&txr) != 0) return false;
    GV_txr_set_name(txr, t97_texture_name(r.name).c_str());
    GV_txr_set_image(txr, &image);
    int rc = GV_txr_define(txr);
    if (rc != 0) {
        GV_Image none = {};
        none.record_size = sizeof none;
        GV_txr_set_image(txr, &none);
    }
    return rc == 0;
}

bool load_record(T97Record &r, const char *file)
{
    if (t97_is_raw_name(r.name)) {
        if (r.components < 1 || r.components > 4) {
            printf("BANK %s: record %s has %d components\n", file, r.name.c_str(), r.components);
            return false;
        }
        return make_texture(r, raw_image(r));
    }
    // A Glide record: the engine's 3DF decoder reads it as the texture file
    // it was made from.
    TdfTexture tex;
    std::vector<uint8_t> bytes;
    if (t97_glide_texture(r, &tex, nullptr) != 0 || tdf_write(tex, &bytes, nullptr) != 0) {
        printf("BANK %s: record %s is damaged\n", file, r.name.c_str());
        return false;
    }
    GV_Image image;
    if (GVI_img_decode_3df(bytes, r.name.c_str(), &image) != 0) return false;
    bool ok = make_texture(r, image);
    GV_image_free(&image);
    return ok;
}

} // namespace

int LoadTextureBank(const char *file)
{
    printf("BANK %s \n", file);
    std::vector<uint8_t> bytes;
    T97Bank bank;
    FmtMessages messages;
    if (ReadDataFile(file, &bytes) != 0) {
        printf("BANK %s: cannot be read\n", file);
    } else if (t97_read(bytes, file, &bank, &messages) != 0) {
        for (const FmtMessage &m : messages) fputs(m.text.c_str(), stdout);
    }
    bytes.clear();
    int made = 0;
    for (T97Record &r : bank.records) made += load_record(r, file) ? 1 : 0;
    printf("-------------------------------------------------\n");
    return made;
}
