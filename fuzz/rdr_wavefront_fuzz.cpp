// The engine's Wavefront reader on arbitrary bytes: from the file's form to
// definitions and a terrain surface, with nothing left open.
#include "fuzz/support/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz_reader(GVI_rdr_wavefront_bytes, "fuzz.obj", data, size);
}
