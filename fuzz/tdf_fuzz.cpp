// 3DF reader and texel decoding; a texture read must write and read back equal.
#include "formats/tdf.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TdfTexture t;
    FmtMessages m;
    if (tdf_read(std::span<const uint8_t>(data, size), "fuzz.3df", &t, &m) != 0) return 0;
    for (int level = 0; level < tdf_level_count(t); level++) {
        int w, h;
        tdf_level_size(t, level, &w, &h);
        if (tdf_level_rgba(t, level).size() != size_t(w) * h * 4) abort();
    }
    std::vector<uint8_t> out;
    if (tdf_write(t, &out, nullptr) != 0) abort();
    TdfTexture back;
    if (tdf_read(out, "back.3df", &back, nullptr) != 0 || !(back == t)) abort();
    return 0;
}
