/*
 * Starts sound for tests by generating two 440 Hz mono 16-bit waves at 22050 Hz. They are written
 * to temporary files, loaded into the sound table and then deleted.
 */
#include "tests/support/test_sound.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "devices/sound.h"
#include "formats/wave.h"

namespace {

std::string write_tone(const char *name, double seconds)
{
    constexpr int kRate = 22050;
    std::vector<int16_t> s((size_t)(seconds * kRate));
    // Amplitude 12000 stays inside the int16 range; the 0.05 s click has 1102 samples (0.05 ×
    // 22050, truncated).
    for (size_t i = 0; i < s.size(); i++) s[i] = (int16_t)(12000 * std::sin(2 * M_PI * 440 * (double)i / kRate));
    std::vector<uint8_t> bytes = wave_write_pcm16(1, kRate, s);
    std::string path = (std::filesystem::temp_directory_path() /
                        (std::string(name) + "_" + std::to_string(getpid()) + ".wav")).string();
    std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    return path;
}

} // namespace

bool test_sound_start()
{
    if (SoundInit() != 0) return false;
    std::string tone = write_tone("test_tone", 1.0), click = write_tone("test_click", 0.05);
    // Both loads must succeed, and && skips the click if the tone fails.
    bool loaded = SoundLoad(tone.c_str(), kTestTone) == 0 && SoundLoad(click.c_str(), kTestClick) == 0;
    std::filesystem::remove(tone);
    std::filesystem::remove(click);
    return loaded;
}
