// Wave files: the canonical writer, the chunk walk over what real writers
// produce, damaged files, and sox in both directions.
#include "formats/bytes.h"
#include "formats/wave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

std::vector<uint8_t> chunk(const char *id, std::vector<uint8_t> body, bool pad = true)
{
    // The size field counts only the body. A pad byte follows an odd body unless pad is false,
    // which lets a test build an unpadded chunk.
    std::vector<uint8_t> out(id, id + 4);
    ByteWriter w{out, false};
    w.u32(uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (pad && body.size() % 2) out.push_back(0);
    return out;
}

std::vector<uint8_t> fmt16(int channels, int rate, int bits, int tag = 1, size_t extra = 0)
{
    std::vector<uint8_t> b;
    ByteWriter w{b, false};
    // block is bytes per frame, so 2 channels of 16 bits give 4, and the byte rate is rate times
    // that.
    int block = channels * bits / 8;
    w.u16(uint16_t(tag));
    w.u16(uint16_t(channels));
    w.u32(uint32_t(rate));
    w.u32(uint32_t(rate * block));
    w.u16(uint16_t(block));
    w.u16(uint16_t(bits));
    // Extra zero bytes lengthen the fmt body past 16, as extended fmt chunks do.
    b.resize(16 + extra, 0);
    return b;
}

std::vector<uint8_t> riff(std::initializer_list<std::vector<uint8_t>> chunks, int64_t size = -1)
{
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    for (const auto &c : chunks) body.insert(body.end(), c.begin(), c.end());
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    ByteWriter w{out, false};
    // A negative size writes the true RIFF size; any other value is written as given, so a test
    // can store a placeholder.
    w.u32(size < 0 ? uint32_t(body.size()) : uint32_t(size));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// These are four little-endian 16-bit samples: 1, 32767, -32768 and 0x1234.
const std::vector<uint8_t> SAMPLES = {0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12};

} // namespace

TEST(Wave, WritesTheCanonicalForm)
{
    std::vector<int16_t> s = {0, 1000, -1000, 32767, -32768};
    std::vector<uint8_t> b = wave_write_pcm16(1, 22050, s);
    // Five mono 16-bit samples take 10 data bytes after the 44-byte canonical header.
    ASSERT_EQ(b.size(), 44u + 10);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(load_le32(&b[4]), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(load_le32(&b[16]), 16u);
    EXPECT_EQ(load_le16(&b[20]), 1);
    // For mono 16-bit at 22050, the byte rate is 22050 x 2 = 44100 and the block align is 2.
    EXPECT_EQ(load_le32(&b[28]), 44100u);
    EXPECT_EQ(load_le16(&b[32]), 2);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    WaveSound w;
    ASSERT_EQ(wave_read(b, "t.wav", &w, nullptr), 0);
    EXPECT_EQ(wave_samples16(w), s);
    EXPECT_EQ(w.sample_rate, 22050);
    // Odd data sizes get their pad byte, counted in the RIFF size only.
    WaveSound odd;
    odd.bits_per_sample = 8;
    odd.data = {1, 2, 3};
    std::vector<uint8_t> ob = wave_write(odd);
    // There are 3 data bytes plus 1 pad byte; the data size field still says 3.
    EXPECT_EQ(ob.size(), 44u + 4);
    EXPECT_EQ(load_le32(&ob[40]), 3u);
    EXPECT_EQ(load_le32(&ob[4]), ob.size() - 8);
}

TEST(Wave, ReadsWhatRealWritersProduce)
{
    std::vector<uint8_t> ext = fmt16(2, 44100, 16, 0xFFFE, 24);
    // Byte 16 of the 40-byte body is the low byte of the extension size, 22. The sub-format GUID
    // starts at byte 24, after the extension size, valid bits and channel mask.
    ext[16] = 22;
    ext[24] = 1;                         // sub-format GUID: PCM
    // The INFO list holds an ISFT item of 9 bytes, "metadata" and its zero, so the four bytes
    // "data" appear inside the LIST body. The reader must walk chunk sizes instead of searching
    // for the id.
    std::vector<uint8_t> info = {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 9, 0, 0, 0};
    const char *meta = "metadata\0";
    info.insert(info.end(), meta, meta + 9);
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        int channels;
        size_t data_bytes;
    } cases[] = {
        {"canonical", riff({chunk("fmt ", fmt16(1, 22050, 16)), chunk("data", SAMPLES)}), 1, 8},
        {"fmt of 18 bytes", riff({chunk("fmt ", fmt16(1, 22050, 16, 1, 2)), chunk("data", SAMPLES)}), 1, 8},
        {"LIST holding the word data", riff({chunk("fmt ", fmt16(1, 8000, 16)), chunk("LIST", info), chunk("data", SAMPLES)}), 1, 8},
        {"JUNK first", riff({chunk("JUNK", std::vector<uint8_t>(28)), chunk("fmt ", fmt16(2, 8000, 16)), chunk("data", SAMPLES)}), 2, 8},
        {"odd chunk with pad", riff({chunk("fmt ", fmt16(1, 8000, 16)), chunk("bext", {1, 2, 3}), chunk("data", SAMPLES)}), 1, 8},
        {"extensible", riff({chunk("fmt ", ext), chunk("fact", {0, 0, 0, 0}), chunk("data", SAMPLES)}), 2, 8},
        {"placeholder sizes", [] {
             // Both the RIFF size and the data size (bytes 40..43, set to 0x7FFFFFFF) are larger
             // than the file. The reader is still expected to take just the 8 bytes that are
             // present.
             auto b = riff({chunk("fmt ", fmt16(1, 8000, 16)), chunk("data", SAMPLES)}, 0x7FFFF024);
             b[40] = b[41] = b[42] = 0xFF;
             b[43] = 0x7F;
             return b;
         }(), 1, 8},
        {"cue after data", riff({chunk("fmt ", fmt16(1, 8000, 16)), chunk("data", SAMPLES), chunk("cue ", {0, 0, 0, 0})}), 1, 8},
        {"partial frame dropped", riff({chunk("fmt ", fmt16(1, 8000, 16)), chunk("data", {1, 2, 3})}), 1, 2},
    };
    for (const Case &c : cases) {
        WaveSound w;
        FmtMessages m;
        ASSERT_EQ(wave_read(c.bytes, "v.wav", &w, &m), 0) << c.what << ": " << (m.empty() ? "" : m[0].text);
        // Every case, the extensible one included, is expected to report format 1.
        EXPECT_EQ(w.format, 1) << c.what;
        EXPECT_EQ(w.channels, c.channels) << c.what;
        EXPECT_EQ(w.data.size(), c.data_bytes) << c.what;
        if (c.data_bytes == 8) EXPECT_EQ(w.data, SAMPLES) << c.what;
    }
}

TEST(Wave, RefusesFilesWithoutFormatOrData)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *message;
    } cases[] = {
        {"empty", {}, "not a RIFF WAVE file"},
        {"AIFF", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F', 'F'}, "not a RIFF WAVE file"},
        {"no fmt", riff({chunk("data", SAMPLES)}), "\"data\" chunk before the \"fmt \" chunk"},
        {"no data", riff({chunk("fmt ", fmt16(1, 8000, 16))}), "no \"data\" chunk"},
        {"short fmt", riff({chunk("fmt ", {1, 0, 1, 0}), chunk("data", SAMPLES)}), "shorter than 16 bytes"},
        {"zero channels", riff({chunk("fmt ", fmt16(0, 8000, 16)), chunk("data", SAMPLES)}), "without channels"},
        {"huge chunk before fmt", riff({chunk("JUNK", {}), chunk("fmt ", fmt16(1, 8000, 16))}), "no \"data\" chunk"},
    };
    for (const Case &c : cases) {
        WaveSound w;
        FmtMessages m;
        // Each file must fail and leave a message naming what was missing or wrong.
        EXPECT_EQ(wave_read(c.bytes, "v.wav", &w, &m), -1) << c.what;
        EXPECT_TRUE(fmt_messages_contain(m, c.message)) << c.what << ": " << (m.empty() ? "(none)" : m[0].text);
    }
}

TEST(WaveInterop, SoxReadsOursAndWeReadSoxs)
{
    // The test is skipped when the sox command cannot be found on the shell's path.
    if (system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("wave_sox_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<int16_t> s(2205 * 2);
    // The values stay within -30000..29999, so the conversion to int16_t keeps them.
    for (size_t i = 0; i < s.size(); i++) s[i] = int16_t((i * 977) % 60000 - 30000);
    std::vector<uint8_t> ours = wave_write_pcm16(2, 22050, s);
    std::ofstream(dir / "ours.wav", std::ios::binary).write(reinterpret_cast<const char *>(ours.data()), long(ours.size()));
    std::string base = "cd " + dir.string() + " && ";
    ASSERT_EQ(system((base + "sox --i ours.wav > info.txt && sox ours.wav -t raw back.raw").c_str()), 0);
    std::ifstream info(dir / "info.txt");
    std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Channels       : 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Sample Rate    : 22050"), std::string::npos) << text;
    EXPECT_NE(text.find("Precision      : 16-bit"), std::string::npos) << text;
    // sox counts per channel, so 4410 interleaved values give 2205 samples.
    EXPECT_NE(text.find("2205 samples"), std::string::npos) << text;
    std::ifstream raw(dir / "back.raw", std::ios::binary);
    std::vector<uint8_t> back((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    ASSERT_EQ(back.size(), s.size() * 2);
    // sox's raw output must match our data bytes exactly, starting right after the 44-byte header.
    EXPECT_EQ(memcmp(back.data(), ours.data() + 44, back.size()), 0);

    // sox's own variants: mono 16-bit, 3 channels (extensible), 8-bit.
    const char *variants[] = {"-r 22050 -b 16 -c 1", "-r 11025 -b 16 -c 3", "-r 8000 -b 8 -c 1"};
    for (const char *v : variants) {
        // Each variant is synthesised by sox and also decoded by sox to raw. Our reader's data
        // must equal those raw bytes.
        std::string cmd = base + "sox -n " + v + " v.wav synth 0.05 sine 440 && sox v.wav -t raw v.raw";
        ASSERT_EQ(system(cmd.c_str()), 0) << v;
        std::ifstream in(dir / "v.wav", std::ios::binary);
        std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ifstream r(dir / "v.raw", std::ios::binary);
        std::vector<uint8_t> expect((std::istreambuf_iterator<char>(r)), std::istreambuf_iterator<char>());
        WaveSound w;
        FmtMessages m;
        ASSERT_EQ(wave_read(file, "v.wav", &w, &m), 0) << v << (m.empty() ? "" : m[0].text);
        EXPECT_EQ(w.format, 1) << v;
        EXPECT_EQ(w.data, expect) << v;
    }
    std::filesystem::remove_all(dir);
}
