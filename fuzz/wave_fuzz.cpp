// Wave reader; what it reads must write and read back equal.
#include "formats/wave.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    WaveSound w;
    FmtMessages m;
    if (wave_read(std::span<const uint8_t>(data, size), "fuzz.wav", &w, &m) != 0) return 0;
    wave_samples16(w);
    WaveSound back;
    if (wave_read(wave_write(w), "back.wav", &back, nullptr) != 0 || back.data != w.data) abort();
    return 0;
}
