// SGI image reader; a decoded image must survive both storages.
#include "formats/bytes.h"
#include "formats/sgi.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Huge images only cost time, not coverage. The reader refuses a claim
    // the file cannot hold before it allocates anything; only run-length
    // files whose offset tables fit are decoded at the claimed size.
    if (size >= 12) {
        size_t rows = size_t(load_be16(data + 8)) * load_be16(data + 10);
        bool tables_fit = data[2] == 1 && 512 + rows * 8 <= size;
        if (tables_fit && rows * load_be16(data + 6) > (1u << 22)) return 0;
    }
    SgiImage img;
    FmtMessages m;
    if (sgi_read(std::span<const uint8_t>(data, size), "fuzz.rgb", &img, &m) != 0) return 0;
    for (bool rle : {false, true}) {
        std::vector<uint8_t> out;
        if (sgi_write(img, {rle, 1}, &out, nullptr) != 0) abort();
        SgiImage back;
        if (sgi_read(out, "back.rgb", &back, nullptr) != 0 || back.pixels != img.pixels) abort();
    }
    return 0;
}
