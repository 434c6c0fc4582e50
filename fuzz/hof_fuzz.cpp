// Hall of fame and picture readers: fixed layouts, every name terminated.
#include "formats/hof.h"
#include "formats/picture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// A successful hall-of-fame read must leave every name slot terminated within its bytes and
// survive a write-read-write cycle. A successful picture read must write back exactly
// PICTURE_FILE_SIZE bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    HofTable t;
    if (hof_read(bytes, "fuzz.dat", &t, nullptr) == 0) {
        for (int b = 0; b < HOF_BLOCKS; b++)
            for (int s = 0; s < HOF_NAMED; s++)
                if (strnlen(t.names[b][s], HOF_NAME_BYTES) >= HOF_NAME_BYTES) abort();
        HofTable back;
        // The two writes are compared with each other, not with the input, so an input that is not
        // in written form still passes.
        if (hof_read(hof_write(t), "back.dat", &back, nullptr) != 0 || hof_write(back) != hof_write(t)) abort();
    }
    Picture p;
    if (picture_read(bytes, "fuzz.bin", &p, nullptr) == 0 && picture_write(p).size() != PICTURE_FILE_SIZE) abort();
    return 0;
}
