// Wave files: a chunk walk that tolerates what real writers produce (extra
// chunks anywhere, extensible format, odd sizes with or without their pad,
// placeholder sizes), and the canonical 44-byte-header writer.
#include "formats/wave.h"

#include "formats/bytes.h"

#include <cstring>

int wave_read(std::span<const uint8_t> bytes, std::string_view name_view, WaveSound *out, FmtMessages *messages)
{
    // Copied into a std::string so that `%s` gets a terminated name.
    std::string name(name_view);
    *out = WaveSound{};
    auto fail = [&](const char *why) {
        fmt_message(messages, FMT_ERROR, "wave: %s: %s\n", name.c_str(), why);
        return -1;
    };
    // The first 12 bytes must be "RIFF", a size that is never read, and "WAVE".
    if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) != 0 || memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");
    bool have_format = false;
    size_t pos = 12;
    // Runs while a whole 8-byte chunk header still fits. The check after each step keeps `pos`
    // within the bytes, so this subtraction cannot wrap.
    while (bytes.size() - pos >= 8) {
        const uint8_t *chunk = bytes.data() + pos;
        uint32_t size = load_le32(chunk + 4);
        size_t body = pos + 8;
        // A size running past the end (placeholder sizes) is clamped.
        size_t avail = std::min<size_t>(size, bytes.size() - body);
        if (memcmp(chunk, "fmt ", 4) == 0) {
            // The first 16 bytes of the body hold every field read here. Offsets are relative to
            // the chunk body.
            if (avail < 16) return fail("\"fmt \" chunk shorter than 16 bytes");
            FieldReader f{bytes.subspan(body, avail), false};
            out->format = f.u16(0);
            out->channels = f.u16(2);
            out->sample_rate = int(f.u32(4));
            out->byte_rate = int(f.u32(8));
            out->block_align = f.u16(12);
            out->bits_per_sample = f.u16(14);
            // Extensible: the real format is the first word of the sub-format GUID.
            if (out->format == 0xFFFE && avail >= 26) out->format = f.u16(24);
            have_format = true;
        } else if (memcmp(chunk, "data", 4) == 0) {
            // A "data" chunk is accepted only after "fmt ", and it ends the walk, so any chunks
            // after it are never read.
            if (!have_format) return fail("\"data\" chunk before the \"fmt \" chunk");
            if (out->channels < 1 || out->bits_per_sample < 1) return fail("format without channels or sample size");
            out->data.assign(bytes.begin() + long(body), bytes.begin() + long(body + avail));
            // Whole frames only.
            size_t frame = size_t(out->channels) * size_t((out->bits_per_sample + 7) / 8);
            out->data.resize(out->data.size() / frame * frame);
            return 0;
        }
        // A clamped chunk already reaches the end of the file, so no further chunk can follow it.
        if (avail < size) break;
        // An odd size skips one pad byte. A 7-byte chunk at 12 has its body at 20, and the next
        // chunk starts at 28. When a final pad byte is absent, `pos` passes the end and the loop
        // stops.
        pos = body + size + (size & 1);
        if (pos > bytes.size()) break;
    }
    return fail(have_format ? "no \"data\" chunk" : "no \"fmt \" chunk");
}

std::vector<int16_t> wave_samples16(const WaveSound &sound)
{
    // Any sound other than 16-bit PCM yields an empty vector. An odd trailing byte is dropped by
    // the division by 2.
    if (sound.format != 1 || sound.bits_per_sample != 16) return {};
    std::vector<int16_t> s(sound.data.size() / 2);
    for (size_t i = 0; i < s.size(); i++) s[i] = int16_t(load_le16(&sound.data[2 * i]));
    return s;
}

std::vector<uint8_t> wave_write(const WaveSound &sound)
{
    std::vector<uint8_t> out;
    ByteWriter w{out, false};
    // Bytes per sample are rounded up, so 12 bits count as 2 bytes. The byte rate and block align
    // are recomputed from this value, not copied from the stored fields.
    int block = sound.channels * ((sound.bits_per_sample + 7) / 8);
    size_t data = sound.data.size();
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The 36 covers "WAVE", the 24-byte "fmt " chunk and the 8-byte "data" header. Three data
    // bytes give 36 + 3 + 1 = 40.
    w.u32(uint32_t(36 + data + (data & 1)));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    w.u32(16);
    w.u16(uint16_t(sound.format));
    w.u16(uint16_t(sound.channels));
    w.u32(uint32_t(sound.sample_rate));
    w.u32(uint32_t(sound.sample_rate * block));
    w.u16(uint16_t(block));
    w.u16(uint16_t(sound.bits_per_sample));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    // The data chunk size excludes the pad byte, which is appended only when the size is odd.
    w.u32(uint32_t(data));
    w.bytes(sound.data);
    if (data & 1) w.u8(0);
    return out;
}

// The format stays at its default of 1 (PCM). Each sample is stored as two bytes by the writer.
std::vector<uint8_t> wave_write_pcm16(int channels, int sample_rate, std::span<const int16_t> samples)
{
    WaveSound s;
    s.channels = channels;
    s.sample_rate = sample_rate;
    s.bits_per_sample = 16;
    s.data.reserve(samples.size() * 2);
    ByteWriter w{s.data, false};
    for (int16_t v : samples) w.i16(v);
    return wave_write(s);
}
