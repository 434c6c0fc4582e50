// Image import through the engine's importer table: files written by
// ImageMagick under the engine's suffixes read pixel-exactly, our own files
// read identically by ImageMagick, 3DF files of every format, component
// conversion, and the messages of unreadable files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/cmd/import.h"
#include "engine/core/settings.h"
#include "engine/media/image_import.h"
#include "engine/media/texture.h"
#include "formats/png.h"
#include "tests/engine/media/media_test_util.h"
#include "tests/support/capture.h"

namespace {

// Runs convert through the shell. Exit status 0 means ImageMagick is present; otherwise the tests
// that need it are skipped.
bool have_convert() { return system("convert -version >/dev/null 2>&1") == 0; }

// An imported image as RGBA rows from top to bottom, as PNG files hold them.
std::vector<uint8_t> rgba_top_down(const GV_Image &img)
{
    // Expands any component count to RGBA first, then reverses the row order, since imported rows
    // run bottom to top. With height 17, imported row 0 lands in output row 16.
    int comps = GV_image_components(img.pixel_type);
    std::vector<uint8_t> rgba((size_t)img.width * img.height * 4), out(rgba.size());
    GVI_img_convert_components(img.pixels, comps, rgba.data(), 4, (size_t)img.width * img.height);
    size_t row = (size_t)img.width * 4;
    for (int y = 0; y < img.height; y++)
        std::copy_n(&rgba[(size_t)y * row], row, &out[(size_t)(img.height - 1 - y) * row]);
    return out;
}

std::vector<uint8_t> reference_picture(int w, int h)
{
    std::vector<uint8_t> rgba((size_t)w * h * 4);
    for (int i = 0; i < w * h; i++) {
        // Each component varies with position, so swapped channels, flipped rows or shifted
        // columns all change the picture. The uint8_t casts keep the low 8 bits, so with width 31
        // red at x = 29 is 261 - 256 = 5. Alpha is opaque in the first four rows, then 250 - 7x.
        int x = i % w, y = i / w;
        rgba[4 * (size_t)i + 0] = (uint8_t)(x * 9);
        rgba[4 * (size_t)i + 1] = (uint8_t)(y * 13 + x);
        rgba[4 * (size_t)i + 2] = (uint8_t)((x * y) & 255);
        rgba[4 * (size_t)i + 3] = (uint8_t)(y < 4 ? 255 : 250 - x * 7);
    }
    return rgba;
}

std::vector<uint8_t> read_png(const std::string &path)
{
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // On failure the empty vector makes the caller's comparison fail.
    EXPECT_EQ(png_read_rgba(path, &w, &h, &rgba), 0) << path;
    return rgba;
}

class ImageImport : public testing::Test {
protected:
    void SetUp() override { GVI_img_register_importers(); }
    void TearDown() override
    {
        // Restores the default reading path for the next test: the variable is removed, the
        // settings are reread and the importer table is rebuilt from them.
        unsetenv("GV_ENV_IMG_VIA_UNIX_IO");
        GVI_settings_read();
        GVI_img_register_importers();
    }
    MediaTempDir dir{"img_import_test"};
};

} // namespace

TEST_F(ImageImport, ReadsImageMagickFilesUnderEngineSuffixes)
{
    if (!have_convert()) GTEST_SKIP() << "ImageMagick convert is not installed";
    const int w = 23, h = 17;
    std::vector<uint8_t> ref = reference_picture(w, h);
    // ref.png is the common source that every case below converts.
    ASSERT_EQ(png_write_rgba(dir.file("ref.png"), w, h, ref.data()), 0);
    struct Case {
        const char *options, *file;
        int pixel_type;
    } cases[] = {
        {"-type Grayscale -compress None", "grey.int", GV_PIXEL_LUMINANCE},
        {"-type Grayscale -compress RLE", "grey.bw", GV_PIXEL_LUMINANCE},  // default importer
        {"-type GrayscaleAlpha -compress RLE", "ga.inta", GV_PIXEL_RGBA},  // written as RGBA
        {"-type TrueColor -compress RLE", "rgb.rgb", GV_PIXEL_RGB},
        {"-type TrueColorAlpha -compress None", "rgba.rgba", GV_PIXEL_RGBA},
        {"-type TrueColorAlpha -compress RLE", "rgba.rgba_e", GV_PIXEL_RGBA},
        {"-type TrueColor -depth 16", "rgb16.rgb_e", GV_PIXEL_RGB},
        {"-type TrueColorAlpha -depth 16", "rgba16.rgba", GV_PIXEL_RGBA},
    };
    // Every case runs twice, once for each value of GV_ENV_IMG_VIA_UNIX_IO. After setenv the
    // settings are reread and the importers registered again, in that order, so each pass follows
    // the new value.
    for (const char *via_unix_io : {"0", "1"}) {
        setenv("GV_ENV_IMG_VIA_UNIX_IO", via_unix_io, 1);
        GVI_settings_read();
        GVI_img_register_importers();
        for (const Case &c : cases) {
            // Writes the SGI file with the case's options, then has convert read it back into an
            // 8-bit PNG. The engine is compared with ImageMagick's own reading of that file rather
            // than with the source, which the grey cases do not keep.
            std::string cmd = "cd " + dir.path.string() + " && convert ref.png " + c.options + " sgi:" + c.file +
                              " && convert sgi:" + c.file + " -depth 8 png:back.png";
            ASSERT_EQ(system(cmd.c_str()), 0) << c.options;
            GV_Image img;
            ASSERT_EQ(GV_imp_import_image(dir.file(c.file).c_str(), 0, &img), 0) << c.file;
            EXPECT_EQ(img.status, 0);
            EXPECT_EQ(img.pixel_type, c.pixel_type) << c.file;
            // One byte per component: for 23 x 17 RGB that is 391 * 3 = 1173 bytes, and the 16-bit
            // files give the same count.
            EXPECT_EQ(img.byte_count, w * h * GV_image_components(c.pixel_type));
            EXPECT_EQ(rgba_top_down(img), read_png(dir.file("back.png"))) << c.file << " unix io " << via_unix_io;
            GV_image_free(&img);
        }
    }
}

TEST_F(ImageImport, ImageMagickReadsWhatTheEngineReads)
{
    if (!have_convert()) GTEST_SKIP() << "ImageMagick convert is not installed";
    const int w = 31, h = 9;
    std::vector<uint8_t> ref = reference_picture(w, h);
    // Our writer's files (as the data generator writes them): ImageMagick's
    // reading and the engine's agree, and both equal the source pixels.
    struct Case {
        int channels;
        bool rle;
        int bpc;
        const char *file;
    } cases[] = {{1, true, 1, "a.int"}, {3, false, 1, "b.rgb"}, {3, true, 2, "c.rgb"}, {4, true, 1, "d.rgba"},
                 {4, false, 2, "e.rgba_e"}};
    for (const Case &c : cases) {
        // Packed rows of c.channels components are built by taking rows of the top-down reference
        // in reverse, so row 0 of px is the bottom row.
        std::vector<uint8_t> px((size_t)w * h * c.channels);
        // Source rows bottom to top.
        for (int y = 0; y < h; y++)
            GVI_img_convert_components(&ref[(size_t)(h - 1 - y) * w * 4], 4, &px[(size_t)y * w * c.channels],
                                       c.channels, (size_t)w);
        // The cases vary the channel count, the rle flag and bpc, so several combinations of the
        // writer's options are read back both ways.
        media_write_sgi(dir.file(c.file), w, h, c.channels, px, c.rle, c.bpc);
        std::string cmd = "cd " + dir.path.string() + " && convert sgi:" + c.file + " -depth 8 png:ours.png";
        ASSERT_EQ(system(cmd.c_str()), 0) << c.file;
        GV_Image img;
        ASSERT_EQ(GV_imp_import_image(dir.file(c.file).c_str(), 0, &img), 0) << c.file;
        // The raw import must equal the written pixels byte for byte. So the engine keeps the
        // file's channel count and bottom-up rows, and files written with bpc 2 come back at one
        // byte per component.
        EXPECT_EQ(std::vector<uint8_t>(img.pixels, img.pixels + img.byte_count), px) << c.file;
        EXPECT_EQ(rgba_top_down(img), read_png(dir.file("ours.png"))) << c.file;
        GV_image_free(&img);
    }
}

TEST_F(ImageImport, TdfFilesOfEveryFormatBecomeRgba)
{
    // A picture of few colours (so that p8 is exact) with alpha steps.
    const int w = 16, h = 8;
    std::vector<uint8_t> rgba((size_t)w * h * 4);
    for (int i = 0; i < w * h; i++) {
        int x = i % w, y = i / w;
        // x / 4 gives four bands of 4 columns with v = 0, 85, 170 and 255. With green on or off by
        // row that makes eight colours. Alpha is only 0 or 255, by column parity, so formats with
        // a single alpha bit can keep it.
        uint8_t v = (uint8_t)((x / 4) * 85);
        uint8_t *p = &rgba[4 * (size_t)i];
        p[0] = v;
        p[1] = (uint8_t)(y < 4 ? 255 : 0);
        p[2] = (uint8_t)(255 - v);
        p[3] = (uint8_t)(x % 2 ? 255 : 0);
    }
    struct Case {
        int format;
        bool alpha, colour;  // what the format keeps exactly
    } cases[] = {{TDF_ARGB8888, true, true}, {TDF_ARGB1555, true, false}, {TDF_ARGB4444, true, true},
                 {TDF_RGB565, false, false}, {TDF_P8, false, true}, {TDF_I8, false, false},
                 {TDF_A8, true, false}, {TDF_AI88, true, false}};
    // Each format is encoded, written to a .3df file named after the format and imported through
    // the importer table. The import must report GV_PIXEL_GLIDE, the format and the file's level
    // count.
    for (const Case &c : cases) {
        TdfTexture tex;
        ASSERT_EQ(tdf_encode(w, h, rgba, c.format, TdfEncodeOptions{false, true}, &tex, nullptr), 0);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(tdf_write(tex, &bytes, nullptr), 0);
        std::string path = dir.file(std::string(tdf_format_name(c.format)) + ".3df");
        media_write_bytes(path, bytes);
        GV_Image img;
        ASSERT_EQ(GV_imp_import_image(path.c_str(), 0, &img), 0) << path;
        EXPECT_EQ(img.pixel_type, GV_PIXEL_GLIDE);
        EXPECT_EQ(img.width, w);
        EXPECT_EQ(img.height, h);
        EXPECT_EQ(img.glide_format[0], c.format);
        EXPECT_EQ(img.glide_format[1], tdf_level_count(tex));
        // All levels, largest first: 16x8, 8x4, 4x2, 2x1, 1x1.
        EXPECT_EQ(img.byte_count, (128 + 32 + 8 + 2 + 1) * 4);
        // Level 0 comes first in the buffer. Its 16 * 8 * 4 = 512 bytes must equal the encoder's
        // own decoding of level 0; the other 684 - 512 = 172 bytes hold the smaller levels.
        EXPECT_EQ(std::vector<uint8_t>(img.pixels, img.pixels + w * h * 4), tdf_level_rgba(tex, 0));
        for (int i = 0; i < w * h; i++) {
            // Index 4 * i + 3 is the alpha of texel i; 4 * i + k for k below 3 is its colour.
            if (c.alpha) EXPECT_EQ(img.pixels[4 * i + 3], rgba[4 * (size_t)i + 3]) << path << " texel " << i;
            if (c.colour)
                for (int k = 0; k < 3; k++)
                    EXPECT_EQ(img.pixels[4 * i + k], rgba[4 * (size_t)i + k]) << path << " texel " << i;
        }
        GV_image_free(&img);
    }
    // The formats the encoder does not make: one texel each, written as the
    // file stores it, and the colour it stands for.
    struct Texel {
        int format;
        std::vector<uint8_t> data;
        std::vector<uint8_t> rgba;
    } texels[] = {
        {TDF_RGB332, {0xE3}, {255, 0, 255, 255}},
        {TDF_AI44, {0xF8}, {136, 136, 136, 255}},
        {TDF_ARGB8332, {0x80, 0x1C}, {0, 255, 0, 128}},
        {TDF_AP88, {0x40, 0x07}, {0x12, 0x34, 0x56, 0x40}},
        {TDF_YIQ422, {0xF0}, {200, 200, 200, 255}},
        {TDF_AYIQ8422, {0x22, 0xF0}, {200, 200, 200, 0x22}},
    };
    for (const Texel &c : texels) {
        TdfTexture tex;
        // A hand-built texture with equal small and large LOD holds only the case's bytes, one
        // texel each. The palette entry and table value set below give a fixed result to the
        // formats that look their texels up there.
        tex.format = c.format;
        tex.small_lod = tex.large_lod = 1;
        tex.palette[7] = 0xFF123456;
        tex.ncc.y[15] = 200;
        tex.data = c.data;
        std::vector<uint8_t> bytes;
        ASSERT_EQ(tdf_write(tex, &bytes, nullptr), 0) << tdf_format_name(c.format);
        std::string path = dir.file(std::string("one_") + tdf_format_name(c.format) + ".3df");
        media_write_bytes(path, bytes);
        GV_Image img;
        ASSERT_EQ(GV_imp_import_image(path.c_str(), 0, &img), 0) << path;
        EXPECT_EQ(img.pixel_type, GV_PIXEL_GLIDE);
        // Only the four RGBA bytes of the first texel are compared with the colour the case
        // expects.
        EXPECT_EQ(std::vector<uint8_t>(img.pixels, img.pixels + 4), c.rgba) << tdf_format_name(c.format);
        GV_image_free(&img);
    }
    // The 565 level 0 keeps each colour within its quantisation step.
    TdfTexture tex;
    ASSERT_EQ(tdf_encode(w, h, rgba, TDF_RGB565, TdfEncodeOptions{}, &tex, nullptr), 0);
    std::vector<uint8_t> level = tdf_level_rgba(tex, 0);
    // i steps by 4, so only the red byte of each texel is compared. Red has 5 bits in 565, so one
    // step is about 8 levels and rounding stays within 4.
    for (size_t i = 0; i < level.size(); i += 4) EXPECT_NEAR(level[i], rgba[i], 4);
}

TEST_F(ImageImport, WantedComponentsAndWideFiles)
{
    // Grey+alpha asked for as RGBA and as RGB; a 5-channel file keeps four.
    media_write_sgi(dir.file("ga.inta"), 2, 1, 2, {10, 200, 30, 40});
    GV_Image img;
    // Asking for 4 components copies grey into R, G and B and keeps alpha, as the expected bytes
    // show.
    ASSERT_EQ(GV_imp_import_image(dir.file("ga.inta").c_str(), 4, &img), 0);
    EXPECT_EQ(img.pixel_type, GV_PIXEL_RGBA);
    EXPECT_EQ(std::vector<uint8_t>(img.pixels, img.pixels + 8), (std::vector<uint8_t>{10, 10, 10, 200, 30, 30, 30, 40}));
    GV_image_free(&img);
    ASSERT_EQ(GV_imp_import_image(dir.file("ga.inta").c_str(), 3, &img), 0);
    EXPECT_EQ(img.pixel_type, GV_PIXEL_RGB);
    // 2 pixels * 3 components = 6 bytes; asked for RGB, the alpha is dropped.
    EXPECT_EQ(img.byte_count, 6);
    GV_image_free(&img);
    media_write_sgi(dir.file("five.sgi"), 1, 1, 5, {1, 2, 3, 4, 5});
    ASSERT_EQ(GV_imp_import_image(dir.file("five.sgi").c_str(), 0, &img), 0);
    EXPECT_EQ(img.pixel_type, GV_PIXEL_RGBA);
    // Of five channels only the first four are kept, as RGBA.
    EXPECT_EQ(std::vector<uint8_t>(img.pixels, img.pixels + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    GV_image_free(&img);
    // Colour to grey by luminance.
    uint8_t grey;
    const uint8_t red[3] = {255, 0, 0};
    GVI_img_convert_components(red, 3, &grey, 1, 1);
    EXPECT_EQ(grey, 77);
}

TEST_F(ImageImport, UnreadableFilesGiveTheImporterMessages)
{
    // 40 bytes is shorter than the 108-byte header the message expects, so the header read fails.
    media_write_bytes(dir.file("short.rgb"), std::vector<uint8_t>(40, 1));
    media_write_bytes(dir.file("bad.3df"), {'3', 'd', 'f', ' ', 'x', '\n'});
    // A directory and a FIFO with the .rgb suffix reach the SGI importer, which must refuse them.
    // /dev/zero below is another non-regular file.
    std::filesystem::create_directories(dir.path / "folder.rgb");
    ASSERT_EQ(mkfifo(dir.file("pipe.rgb").c_str(), 0600), 0);  // would block a reader for ever
    struct Case {
        std::string file, message;
    } cases[] = {
        {"", "iopen: no file specified\n"},
        {dir.file("none.rgb"), "iopen: can't open input file: " + dir.file("none.rgb") + ": No such file or directory"},
        {dir.file("folder.rgb"), "iopen: can't open input file: " + dir.file("folder.rgb") + ": Is a directory"},
        {dir.file("pipe.rgb"), "iopen: can't open input file: " + dir.file("pipe.rgb") + ": not a regular file"},
        {"/dev/zero", "iopen: can't open input file: /dev/zero: not a regular file"},
        {dir.file("short.rgb"), "iopen: invalid byte count reading image header: " + dir.file("short.rgb") +
                                    " expected: 108 vs actual: 40\n"},
        {dir.file("none.3df"), "GVI_sgl_glide_3df_import: open failed: " + dir.file("none.3df")},
        {dir.file("bad.3df"), "GVI_sgl_glide_3df_import: import open failed: " + dir.file("bad.3df")},
    };
    // Both reading paths must give the same messages. Each message is matched as a substring,
    // since some end with the system's error text.
    for (const char *via_unix_io : {"0", "1"}) {
        setenv("GV_ENV_IMG_VIA_UNIX_IO", via_unix_io, 1);
        GVI_settings_read();
        GVI_img_register_importers();
        for (const Case &c : cases) {
            GV_Image img;
            std::string out = capture_errors([&] {
                EXPECT_EQ(GV_imp_import_image(c.file.c_str(), 0, &img), -1) << c.file;
            });
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
            // Failure also leaves the image with status -1 and a null pixel pointer, in every case
            // and on both paths.
            EXPECT_EQ(img.status, -1);
            EXPECT_EQ(img.pixels, nullptr);
        }
    }
}
