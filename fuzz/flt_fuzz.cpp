// OpenFlight reader on arbitrary bytes; what it reads must survive a write
// and a second read unchanged.
#include "formats/openflight.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FltFile f;
    FmtMessages m;
    flt_read(std::span<const uint8_t>(data, size), "fuzz.flt", &f, &m);
    flt_count(f);
    float rgba[4];
    for (const FltNode &n : f.nodes)
        if (n.kind() == FLT_FACE) flt_color_code_rgba(f, n.face().color_code, rgba);
    std::vector<uint8_t> once, twice;
    if (flt_write(f, &once, nullptr) != 0) return 0;
    FltFile again;
    if (flt_read(once, "again.flt", &again, nullptr) != 0) abort();
    if (flt_write(again, &twice, nullptr) != 0 || twice != once) abort();
    return 0;
}
