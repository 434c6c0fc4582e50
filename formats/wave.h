// RIFF WAVE sound files. The reader walks the chunks (any order, unknown
// chunks skipped, odd sizes padded, placeholder sizes clamped); the writer
// writes the canonical form: "fmt " of 16 bytes (PCM) and one "data" chunk.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/messages.h"

struct WaveSound {
    int format = 1;                    // 1 PCM (also when the file says "extensible" PCM), 3 float, ...
    int channels = 1;
    int sample_rate = 22050;
    int byte_rate = 0;                 // as stored
    int block_align = 0;               // as stored (bytes per frame)
    int bits_per_sample = 16;
    std::vector<uint8_t> data;         // sample bytes as stored (little-endian, interleaved)
};

// Reads a wave file. Returns 0, or -1 with a message naming `name` (not RIFF
// WAVE, no "fmt " chunk, no "data" chunk after it, ...).
int wave_read(std::span<const uint8_t> bytes, std::string_view name, WaveSound *out,
              FmtMessages *messages);

// The samples of a 16-bit PCM sound (interleaved); empty for other formats.
std::vector<int16_t> wave_samples16(const WaveSound &sound);

// Writes 16-bit PCM samples (interleaved frames) as a canonical wave file.
std::vector<uint8_t> wave_write_pcm16(int channels, int sample_rate, std::span<const int16_t> samples);

// Writes a sound as a canonical wave file (format, channels, rate, bits and
// data as given; byte rate and block align recomputed for PCM).
std::vector<uint8_t> wave_write(const WaveSound &sound);
