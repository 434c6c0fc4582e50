// Texture bank reader, the Glide records' conversion, and a write/read cycle.
#include "formats/t97.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    T97Bank bank;
    FmtMessages m;
    t97_read(std::span<const uint8_t>(data, size), "fuzz.t97", &bank, &m);
    for (const T97Record &r : bank.records) {
        // Name conversion runs on every record only so that it is exercised.
        t97_texture_name(r.name);
        TdfTexture t;
        // Raw-named records skip the Glide conversion; level 0 is decoded only from a texture that
        // converted.
        if (!t97_is_raw_name(r.name) && t97_glide_texture(r, &t, nullptr) == 0) tdf_level_rgba(t, 0);
    }
    std::vector<uint8_t> out;
    // A bank that cannot be written is no failure here.
    if (t97_write(bank, &out, nullptr) != 0) return 0;
    T97Bank back;
    if (t97_read(out, "back.t97", &back, nullptr) != 0 || !(back == bank)) abort();
    return 0;
}
