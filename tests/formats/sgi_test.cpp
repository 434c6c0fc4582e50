// SGI images: our round trips, damaged files, and pixel-exact agreement with
// ImageMagick in both directions.
#include "formats/bytes.h"
#include "formats/png.h"
#include "formats/sgi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Builds a w by h by z image with samples interleaved at (y * w + x) * z + c. In the left half a
// value depends only on the channel and y / 3, so each row has flat spans for run-length coding to
// find. The right half mixes x, y and channel into mostly unrepeated bytes that become literals.
// With w = 1, w / 2 is 0, so the whole image is the noisy kind.
SgiImage pattern(int w, int h, int z)
{
    SgiImage img;
    img.width = w;
    img.height = h;
    img.channels = z;
    img.pixels.resize(size_t(w) * h * z);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < z; c++) {
                // Runs (flat areas) and noise (literals) side by side.
                uint8_t v = x < w / 2 ? uint8_t(40 * c + (y / 3) * 7) : uint8_t((x * 31 + y * 17 + c * 101) ^ (x >> 2));
                img.pixels[(size_t(y) * w + x) * z + c] = v;
            }
    return img;
}

// A failing sgi_write is only recorded as a test failure, and whatever it left in out is still
// returned, so the caller carries on.
std::vector<uint8_t> write(const SgiImage &img, bool rle, int bpc)
{
    std::vector<uint8_t> out;
    FmtMessages m;
    EXPECT_EQ(sgi_write(img, {rle, bpc}, &out, &m), 0);
    return out;
}

std::vector<uint8_t> slurp(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void spit(const std::filesystem::path &p, const std::vector<uint8_t> &b)
{
    // The temporary stream is flushed and closed at the end of this statement, before the caller
    // runs convert on the file.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), long(b.size()));
}

} // namespace

TEST(Sgi, RoundTripsEveryLayout)
{
    struct Case {
        int w, h, z;
    } sizes[] = {{1, 1, 1}, {7, 5, 2}, {128, 3, 3}, {300, 4, 4}, {255, 2, 1}};
    for (const Case &s : sizes)
        for (bool rle : {false, true})
            for (int bpc : {1, 2}) {
                SgiImage img = pattern(s.w, s.h, s.z);
                img.name = "pattern";
                std::vector<uint8_t> bytes = write(img, rle, bpc);
                // A verbatim file is the 512-byte header followed by the samples at bpc bytes
                // each, for example 7x5x2 at bpc 2 gives 512 + 70 * 2 = 652 bytes.
                if (!rle) EXPECT_EQ(bytes.size(), 512 + img.pixels.size() * bpc);
                SgiImage back;
                FmtMessages m;
                ASSERT_EQ(sgi_read(bytes, "p.rgb", &back, &m), 0) << s.w << "x" << s.h << "x" << s.z;
                EXPECT_EQ(back.pixels, img.pixels) << s.w << "x" << s.h << "x" << s.z << " rle " << rle << " bpc " << bpc;
                EXPECT_EQ(back.channels, s.z);
                EXPECT_EQ(back.name, "pattern");
                // The dimension comes back from the header: 2 for a single channel, 3 for more.
                EXPECT_EQ(back.dimension, s.z == 1 ? 2 : 3);
            }
}

TEST(Sgi, RunLengthRowsRespectTheFormatLimits)
{
    // 1000 equal bytes: runs of at most 126, terminated, length table counts
    // the terminator.
    SgiImage img;
    img.width = 1000;
    img.height = 1;
    img.channels = 1;
    img.pixels.assign(1000, 9);
    std::vector<uint8_t> b = write(img, true, 1);
    // With one row and one channel, each table holds one big-endian word: the start table at 512,
    // then the length table at 516. So the first row starts at 512 + 4 + 4 = 520.
    uint32_t start = load_be32(&b[512]), len = load_be32(&b[516]);
    EXPECT_EQ(start, 520u);
    // 1000 = 7 * 126 + 118, and each run costs a count byte and a value byte, so 8 runs take 16
    // bytes plus the zero terminator.
    EXPECT_EQ(len, 2u * 8 + 1);            // 7 runs of 126 and one of 118, then 0
    // A count byte with its high bit clear is a repeat run, here of the full 126.
    EXPECT_EQ(b[start], 126);
    EXPECT_EQ(b[start + len - 1], 0);
    // Nothing follows the single row, so the file ends exactly at its last byte.
    EXPECT_EQ(b.size(), start + len);
}

TEST(Sgi, DamagedFilesGiveTheImporterMessages)
{
    SgiImage img = pattern(4, 2, 3);
    std::vector<uint8_t> rle = write(img, true, 1), raw = write(img, false, 1);
    // Takes the buffer by value and overwrites bytes starting at at, so rle and raw stay intact
    // for the other cases.
    auto with = [](std::vector<uint8_t> b, size_t at, std::initializer_list<uint8_t> v) {
        std::copy(v.begin(), v.end(), b.begin() + long(at));
        return b;
    };
    auto cut = [](const std::vector<uint8_t> &b, size_t n) { return std::vector<uint8_t>(b.begin(), b.begin() + long(n)); };
    // The patched header offsets are 0 magic, 2 storage, 3 bytes per channel, 4 dimension, 6
    // width, then height and channels. The 4x2x3 image has 6 rows, so each run-length table is 24
    // bytes. Cutting at 512 + 10 leaves 10 bytes of the start table. Cutting at 512 + 30 leaves
    // the start table whole and 6 bytes of the length table.
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        // Some expected texts are whole importer lines ending in a newline, and others are
        // fragments matched by fmt_messages_contain.
        const char *message;
    } cases[] = {
        {"short header", cut(raw, 50), "iopen: invalid byte count reading image header: x.rgb expected: 108 vs actual: 50\n"},
        {"bad magic", with(raw, 0, {0x12, 0x34}), "iopen: bad magic number in image file: x.rgb: 1234\n"},
        {"bad storage", with(raw, 2, {3}), "GVI_img_import_sgi: GVI_img_inq_region_bytes failed\n"},
        {"bad bytes per channel", with(raw, 3, {4}), "GVI_img_import_sgi: GVI_img_inq_region_bytes failed\n"},
        {"zero width", with(raw, 6, {0, 0}), "GVI_img_import_sgi: GVI_img_inq_region_bytes failed\n"},
        {"verbatim data short", cut(raw, raw.size() - 1), "GVI_img_import_sgi: GVI_img_read_region_ubyte failed\n"},
        {"start table short", cut(rle, 512 + 10), "iopen: invalid byte count reading rowstart: x.rgb expected: 24 vs actual: 10\n"},
        {"length table short", cut(rle, 512 + 30), "iopen: error on read of rowsize: x.rgb: unexpected end of file\n"},
        {"row start outside", with(rle, 512, {0x7F, 0, 0, 0}), "row start outside the file"},
        {"row start in header", with(rle, 512, {0, 0, 0, 4}), "row start outside the file"},
        {"row overruns width", with(rle, load_be32(&rle[512]), {0x7F}), "run-length data overruns the row"},
        {"stream cut", cut(rle, rle.size() - 3), "GVI_img_import_sgi: GVI_img_read_region_ubyte failed\n"},
        {"huge image", with(raw, 6, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFF}), "malloc("},
    };
    for (const Case &c : cases) {
        SgiImage out;
        FmtMessages m;
        EXPECT_EQ(sgi_read(c.bytes, "x.rgb", &out, &m), -1) << c.what;
        // The first message, or "(none)", is printed to show what the reader actually said.
        EXPECT_TRUE(fmt_messages_contain(m, c.message)) << c.what << ": " << (m.empty() ? "(none)" : m[0].text);
        // A refused file must leave no partial pixels behind.
        EXPECT_TRUE(out.pixels.empty()) << c.what;
    }
    // A header that claims 8192 x 8191 x 4 in a 33 KB file is refused before
    // the 268 MB of its pixels are allocated, verbatim or run-length.
    const std::pair<int, const char *> claims[] = {
        {0, "verbatim data ends early"},
        {1, "iopen: invalid byte count reading rowstart: x.rgb expected: 131056 vs actual: 33792\n"},
    };
    for (const auto &[storage, message] : claims) {
        // From offset 2 this writes: storage, 1 byte per channel, dimension 3, width 0x2000 =
        // 8192, height 0x1FFF = 8191, channels 4. That claims 8192 * 8191 * 4 = 268402688 samples.
        // In run-length form the start table alone needs 8191 * 4 rows * 4 bytes = 131056.
        std::vector<uint8_t> claim = with(raw, 2, {uint8_t(storage), 1, 0, 3, 0x20, 0x00, 0x1F, 0xFF, 0, 4});
        // Pads the 536-byte file with zeros to 33 KB of data after the 512-byte header, the 33792
        // bytes the message reports.
        claim.resize(33 * 1024 + 512);
        SgiImage out;
        FmtMessages m;
        EXPECT_EQ(sgi_read(claim, "x.rgb", &out, &m), -1) << storage;
        EXPECT_TRUE(fmt_messages_contain(m, message)) << storage << ": " << (m.empty() ? "(none)" : m[0].text);
        // Capacity 0 proves no buffer was ever reserved, which is stronger than empty().
        EXPECT_EQ(out.pixels.capacity(), 0u) << "storage " << storage << ": pixels allocated before the check";
    }
    // A dimension of 1 or 2 ignores the other sizes.
    std::vector<uint8_t> one_row = with(raw, 4, {0, 1});
    SgiImage out;
    // A null message list is accepted.
    ASSERT_EQ(sgi_read(one_row, "x.rgb", &out, nullptr), 0);
    EXPECT_EQ(out.height, 1);
    EXPECT_EQ(out.channels, 1);
}

namespace {

// A zero exit status from the shell means convert ran.
bool have_convert() { return system("convert -version >/dev/null 2>&1") == 0; }

struct TempDir {
    std::filesystem::path path;
    // The process id in the directory name keeps concurrently running test processes apart.
    TempDir() : path(std::filesystem::temp_directory_path() / ("sgi_im_" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(path);
    }
    // Removal in the destructor still happens when an ASSERT returns from the test early.
    ~TempDir() { std::filesystem::remove_all(path); }
};

// Our pixels (rows bottom to top, z channels) as the RGBA rows (top to bottom)
// ImageMagick gives for the same image.
std::vector<uint8_t> as_rgba_top_down(const SgiImage &img, bool drop_alpha)
{
    std::vector<uint8_t> out(size_t(img.width) * img.height * 4);
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++) {
            const uint8_t *p = &img.pixels[(size_t(y) * img.width + x) * img.channels];
            // Rows are flipped: with height 23, stored row 0 becomes output row 22.
            uint8_t *q = &out[(size_t(img.height - 1 - y) * img.width + x) * 4];
            // One- and two-channel images copy their grey sample into red, green and blue.
            bool grey = img.channels <= 2;
            q[0] = p[0];
            q[1] = grey ? p[0] : p[1];
            q[2] = grey ? p[0] : p[2];
            // Alpha comes from channel 1 of two-channel images and channel 3 of four-channel ones.
            // Otherwise it is opaque, and drop_alpha forces opaque whatever the channels.
            q[3] = drop_alpha ? 255 : img.channels == 2 ? p[1] : img.channels == 4 ? p[3] : 255;
        }
    return out;
}

} // namespace

TEST(SgiInterop, ReadsImageMagickFilesPixelExactly)
{
    // The interop tests are skipped, not failed, on machines without ImageMagick.
    if (!have_convert()) GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    // A reference picture with alpha, written as PNG.
    int w = 61, h = 37;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int i = 0; i < w * h; i++) {
        int x = i % w, y = i / w;
        rgba[4 * size_t(i) + 0] = uint8_t(x * 4);
        rgba[4 * size_t(i) + 1] = uint8_t(y * 6);
        rgba[4 * size_t(i) + 2] = uint8_t(x < 30 ? 200 : (x * y) & 255);
        // The first ten rows are opaque, and below them alpha falls with x from 255 to 255 - 60 *
        // 3 = 75, so alpha varies within rows.
        rgba[4 * size_t(i) + 3] = uint8_t(y < 10 ? 255 : 255 - x * 3);
    }
    ASSERT_EQ(png_write_rgba((dir.path / "ref.png").string(), w, h, rgba.data()), 0);
    // The expected pixels are ImageMagick's own reading of the file.
    struct Case {
        const char *options;
        // This is the channel count sgi_read must report. A GrayscaleAlpha file is expected to
        // read back as four channels.
        int channels;
    } cases[] = {
        {"-type Grayscale -compress None", 1},
        {"-type Grayscale -compress RLE", 1},
        {"-type GrayscaleAlpha -compress RLE", 4},
        {"-type TrueColor -compress None", 3},
        {"-type TrueColor -compress RLE", 3},
        {"-type TrueColorAlpha -compress None", 4},
        {"-type TrueColorAlpha -compress RLE", 4},
        {"-type TrueColor -depth 16", 3},
        {"-type TrueColorAlpha -depth 16", 4},
    };
    for (const Case &c : cases) {
        // Each option set turns the PNG into an SGI file and then back into an 8-bit PNG. The
        // reference is therefore ImageMagick's own reading of the SGI file, not the original rgba.
        std::string cmd = "cd " + dir.path.string() + " && convert ref.png " + c.options +
                          " sgi:im.sgi && convert im.sgi -depth 8 png:back.png";
        ASSERT_EQ(system(cmd.c_str()), 0) << c.options;
        SgiImage img;
        FmtMessages m;
        ASSERT_EQ(sgi_read(slurp(dir.path / "im.sgi"), "im.sgi", &img, &m), 0) << c.options;
        EXPECT_EQ(img.channels, c.channels) << c.options;
        int bw, bh;
        std::vector<uint8_t> expect;
        ASSERT_EQ(png_read_rgba((dir.path / "back.png").string(), &bw, &bh, &expect), 0);
        ASSERT_EQ(bw, w);
        // Comparing against an 8-bit PNG requires even the 16-bit cases to come out of sgi_read as
        // one byte per sample.
        EXPECT_EQ(as_rgba_top_down(img, false), expect) << c.options;
    }
    // Genuinely 16-bit images (values other than v * 257), grey and RGB. Its
    // reader mangles 16-bit grey files ("InvalidColormapIndex"), so both are
    // checked against its reading of the RGB file, which holds the same values.
    std::string cmd = "cd " + dir.path.string() +
                      " && convert -size 16x300 gradient:black-white -type TrueColor -depth 16 sgi:g16.sgi"
                      " && convert -size 16x300 gradient:black-white -type Grayscale -depth 16 sgi:grey16.sgi"
                      " && convert g16.sgi -depth 8 png:g16.png";
    ASSERT_EQ(system(cmd.c_str()), 0);
    int bw, bh;
    std::vector<uint8_t> expect;
    ASSERT_EQ(png_read_rgba((dir.path / "g16.png").string(), &bw, &bh, &expect), 0);
    for (const char *file : {"g16.sgi", "grey16.sgi"}) {
        std::vector<uint8_t> bytes = slurp(dir.path / file);
        ASSERT_GT(bytes.size(), 512u);
        // Header byte 3 is bytes per channel, and 2 confirms the file really is 16-bit.
        EXPECT_EQ(bytes[3], 2) << file << ": ImageMagick wrote 8 bits";
        SgiImage g;
        ASSERT_EQ(sgi_read(bytes, file, &g, nullptr), 0) << file;
        EXPECT_EQ(as_rgba_top_down(g, false), expect) << file;
    }
}

TEST(SgiInterop, ImageMagickReadsOurFilesIdentically)
{
    if (!have_convert()) GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    for (int z : {1, 2, 3, 4})
        for (bool rle : {false, true})
            for (int bpc : {1, 2}) {
                // ImageMagick misreads 16-bit files of one or two channels
                // ("InvalidColormapIndex"), its own as well as ours.
                if (bpc == 2 && z <= 2) continue;
                // The odd size 45x23 keeps rows from lining up with run lengths or powers of two.
                SgiImage img = pattern(45, 23, z);
                spit(dir.path / "ours.sgi", write(img, rle, bpc));
                std::string cmd = "cd " + dir.path.string() + " && convert ours.sgi -depth 8 png:ours.png";
                ASSERT_EQ(system(cmd.c_str()), 0);
                int w, h;
                std::vector<uint8_t> got;
                ASSERT_EQ(png_read_rgba((dir.path / "ours.png").string(), &w, &h, &got), 0);
                // ImageMagick opens two-channel files but drops their alpha.
                EXPECT_EQ(got, as_rgba_top_down(img, z == 2)) << "z " << z << " rle " << rle << " bpc " << bpc;
            }
}
