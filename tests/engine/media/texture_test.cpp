// Texture objects: fitting, definition messages, transparency, the texture
// search, texturing switched off and on, pending definitions, display-list
// textures, 3DF textures with their mip levels, sub-image loads and freeing.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/settings.h"
#include "engine/media/image_fit.h"
#include "engine/media/texture.h"
#include "engine/render/environment.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"
#include "engine/run/loop.h"
#include "tests/engine/media/media_test_util.h"
#include "tests/support/capture.h"

namespace {

class Textures : public testing::Test {
protected:
    // One GL context serves the whole suite. SetUp re-initialises the texture module before each
    // test so no textures or settings carry over, and TearDown removes every variable a test may
    // set.
    static void SetUpTestSuite() { ASSERT_EQ(GVL_hw_open_context(), 0); }
    static void TearDownTestSuite() { GVL_hw_shutdown(); }
    void SetUp() override { init_with({}); }
    void TearDown() override
    {
        for (const char *v : {"GV_ENV_TEXTURE_SIZE_MAX", "GV_ENV_TEXTURE_OBJECT_EXT", "GV_ENV_TEXTURE_RETAIN",
                              "GV_ENV_TEXTURE_PWR2_STATE", "TXTPATH"})
            unsetenv(v);
    }
    // Re-initialises the module with these environment values.
    static void init_with(std::initializer_list<std::pair<const char *, const char *>> values)
    {
        // Set first, so a GV_ENV_TEXTURE_SIZE_MAX in `values` overwrites it; every test starts
        // with a 256 limit unless it asks for another.
        setenv("GV_ENV_TEXTURE_SIZE_MAX", "256", 1);
        for (auto [name, value] : values) setenv(name, value, 1);
        // Settings are reread from the environment before the environment reset and module init
        // that follow, and texturing is switched on last.
        GVI_settings_read();
        GVI_env_reset();
        GVI_txr_init();
        GVI_txr_set_texturing(1);
    }

    MediaTempDir dir{"txr_test"};

    // Defining is left to the caller. The EXPECTs record a failed create or file-name set without
    // stopping the test.
    GV_Txr *from_file(const std::string &path, const char *name = "T")
    {
        GV_Txr *t = nullptr;
        EXPECT_EQ(GV_txr_create(&t), 0);
        GV_txr_set_name(t, name);
        EXPECT_EQ(GV_txr_set_file_name(t, path.c_str()), 0);
        return t;
    }
};

// The messages printed while `body` runs.
template <class F>
std::string captured(F body)
{
    return capture_errors([&] {
        body();
    });
}

} // namespace

TEST(TextureFit, SizeRules)
{
    // The fields are input width and height, size limit (0 for none), power-of-two and square
    // flags, then the expected width and height.
    struct Case {
        int w, h, size_max, pwr2, square, ew, eh;
    } cases[] = {
        {300, 200, 256, 1, 0, 256, 128},  // limited, then powers of two
        {256, 16, 256, 1, 0, 256, 32},    // aspect ratio raised to 8:1
        {64, 64, 256, 1, 0, 64, 64},      // unchanged
        {300, 200, 256, 0, 0, 256, 200},  // no powers of two
        {400, 10, 256, 0, 0, 256, 32},    // 10 < 256 / 8
        {128, 64, 256, 1, 1, 64, 64},     // square: the smaller edge
        {1, 1, 256, 1, 0, 1, 1},          // edges below 2 stay
        {3, 1000, 0, 1, 0, 64, 512},      // no limit; 2 raised to 512 / 8
    };
    for (const Case &c : cases) {
        int w, h;
        GVI_fit_size(c.w, c.h, {c.size_max, c.pwr2, c.square}, &w, &h);
        EXPECT_EQ(w, c.ew) << c.w << " x " << c.h;
        EXPECT_EQ(h, c.eh) << c.w << " x " << c.h;
    }
}

TEST(TextureFit, BilinearRescaleKeepsCentresAligned)
{
    const uint8_t ramp[2] = {0, 255};
    uint8_t out[4];
    // Centre alignment of 2 texels to 4: output i samples source x = (i + 0.5) / 2 - 0.5, which
    // gives -0.25, 0.25, 0.75 and 1.25. Clamped to 0..1 and interpolated between 0 and 255, that
    // is 0, 63.75, 191.25 and 255, hence 0, 64, 191 and 255.
    ASSERT_EQ(GVI_rescale_bilinear(ramp, 2, 1, 1, out, 4, 1), 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 64, 191, 255}));
    // A flat image stays flat in every component when shrunk or grown.
    std::vector<uint8_t> flat = media_solid(300, 200, {10, 20, 30, 40}), small(256 * 128 * 4);
    ASSERT_EQ(GVI_rescale_bilinear(flat.data(), 300, 200, 4, small.data(), 256, 128), 0);
    EXPECT_EQ(small, media_solid(256, 128, {10, 20, 30, 40}));
    // Five components per pixel are refused with -1.
    EXPECT_EQ(GVI_rescale_bilinear(flat.data(), 300, 200, 5, small.data(), 256, 128), -1);
}

TEST_F(Textures, DefinitionFitsTheImageAndSaysSo)
{
    struct Case {
        int w, h, channels;
        const char *size_text;
        int ew, eh;
    } cases[] = {
        {300, 200, 3, " (256 x 128 <-- 300 x 200)", 256, 128},
        {256, 16, 4, " (256 x 32 <-- 256 x 16)", 256, 32},
        {64, 32, 1, " (64 x 32)", 64, 32},
    };
    for (const Case &c : cases) {
        // Each case is named by its width, so each writes its own file.
        std::string path = dir.file("fit" + std::to_string(c.w) + ".rgb");
        media_write_sgi(path, c.w, c.h, c.channels, media_solid(c.w, c.h, std::vector<uint8_t>(c.channels, 200)));
        GV_Txr *t = from_file(path, "FIT");
        std::string out = captured([&] { EXPECT_EQ(GV_txr_define(t), 0); });
        // The size text shows the fitted size and, when the two differ, an arrow and the file's
        // size, as for 300 x 200 fitted to 256 x 128 under the 256 limit.
        EXPECT_NE(out.find("Defining " + path + " as \"FIT\"" + c.size_text + "\n"), std::string::npos) << out;
        int w, h, comps;
        GV_txr_inq_size(t, &w, &h, &comps);
        EXPECT_EQ(w, c.ew);
        EXPECT_EQ(h, c.eh);
        // Fitting changes only the size; the component count stays the file's channel count.
        EXPECT_EQ(comps, c.channels);
        unsigned id = 0;
        GV_txr_inq_gl_id(t, &id);
        EXPECT_NE(id, 0u);
        // Defined and unchanged: nothing happens; a changed attribute redefines.
        EXPECT_EQ(captured([&] { EXPECT_EQ(GV_txr_define(t), 0); }), "");
        GV_txr_set_attribute(t, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Changing the magnification filter counts as a change, so the next define prints Defining
        // again.
        EXPECT_NE(captured([&] { EXPECT_EQ(GV_txr_define(t), 0); }).find("Defining"), std::string::npos);
        GV_txr_free(t);
    }
}

TEST_F(Textures, UnnamedInMemoryTextureShowsItsHandle)
{
    std::vector<uint8_t> px = media_solid(4, 4, {255, 0, 0});
    // The positional initialiser gives a 4 x 4 image with 48 bytes of RGB pixels.
    GV_Image img{(int)sizeof(GV_Image), 0, 4, 4, (int)px.size(), px.data(), GV_PIXEL_RGB, {0, 0}};
    GV_Txr *t;
    GV_txr_create(&t);
    GV_txr_set_image(t, &img);
    std::string out = captured([&] { EXPECT_EQ(GV_txr_define(t), 0); });
    char handle[32];
    // An unnamed in-memory texture is shown as <texture> followed by its handle, printed as 0x and
    // the pointer in hex.
    snprintf(handle, sizeof handle, "0x%" PRIxPTR, (uintptr_t)t);
    EXPECT_EQ(out, std::string("GV: Defining <texture> <") + handle + "> (4 x 4)\n");
    std::vector<uint8_t> centre = media_draw_and_sample(t, {{320, 240}});
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
    // The caller's pixels are not released after definition.
    EXPECT_EQ(px[0], 255);
    GV_txr_free(t);
}

TEST_F(Textures, TransparencyScan)
{
    struct Case {
        int channels;
        std::vector<uint8_t> pixel, odd;  // every pixel, and one different pixel
        int transparent;
    } cases[] = {
        {4, {10, 20, 30, 255}, {10, 20, 30, 255}, 0},  // alpha 255 everywhere
        {4, {10, 20, 30, 255}, {10, 20, 30, 254}, 1},
        {2, {90, 255}, {90, 0}, 1},
        {3, {1, 2, 3}, {0, 0, 0}, 0},
    };
    // Two- and four-channel images count as transparent only when some alpha is below 255. The
    // three-channel case has no alpha, so it is never reported transparent.
    for (const Case &c : cases) {
        std::vector<uint8_t> px = media_solid(8, 8, c.pixel);
        // Overwrites pixel 9, at row 1 column 1 of the 8 x 8 image and byte offset 9 * channels.
        std::copy(c.odd.begin(), c.odd.end(), px.begin() + 9 * c.channels);
        GV_Image img{(int)sizeof(GV_Image), 0, 8, 8, (int)px.size(), px.data(), c.channels, {0, 0}};
        GV_Txr *t;
        GV_txr_create(&t);
        GV_txr_set_image(t, &img);
        ASSERT_EQ(GV_txr_define(t), 0);
        int transparent = -1;
        GV_txr_inq_transparent(t, &transparent);
        EXPECT_EQ(transparent, c.transparent) << "channels " << c.channels;
        GV_txr_free(t);
    }
}

TEST_F(Textures, DefinitionFailures)
{
    // An empty file name only clears.
    std::string path = dir.file("a.rgb");
    // A valid file is set first, so the test shows that the empty name clears it rather than being
    // ignored.
    media_write_sgi(path, 2, 2, 3, media_solid(2, 2, {1, 2, 3}));
    GV_Txr *t = from_file(path);
    EXPECT_EQ(GV_txr_set_file_name(t, ""), 0);
    std::string out = captured([&] { EXPECT_EQ(GV_txr_define(t), -1); });
    EXPECT_NE(out.find("unable to define a texture because filename was never specified\n"), std::string::npos);

    // A file that is not there: reported by the search, then by the definition.
    setenv("TXTPATH", dir.path.c_str(), 1);
    // With TXTPATH set, naming a file the search cannot find prints both lines already, before any
    // define.
    out = captured([&] { GV_txr_set_file_name(t, "missing.rgb"); });
    EXPECT_NE(out.find("unable to open texture image: missing.rgb\n"), std::string::npos) << out;
    EXPECT_NE(out.find("    no matching file was found\n"), std::string::npos) << out;
    out = captured([&] { EXPECT_EQ(GV_txr_define(t), -1); });
    EXPECT_NE(out.find("iopen: can't open input file: missing.rgb"), std::string::npos) << out;
    EXPECT_NE(out.find("could not read missing.rgb\n"), std::string::npos) << out;
    int w = -1, h = -1, comps = 0;
    GV_txr_inq_size(t, &w, &h, &comps);
    // A failed define leaves the size at 0 x 0.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    // A damaged file.
    media_write_bytes(dir.file("bad.rgb"), std::vector<uint8_t>(600, 7));
    GV_txr_set_file_name(t, "bad.rgb");
    out = captured([&] { EXPECT_EQ(GV_txr_define(t), -1); });
    EXPECT_NE(out.find("iopen: bad magic number in image file"), std::string::npos) << out;

    // In-memory images without pixels, or with fewer bytes than their size needs.
    GV_Image none{(int)sizeof(GV_Image), 0, 4, 4, 0, nullptr, GV_PIXEL_RGB, {0, 0}};
    GV_txr_set_image(t, &none);
    out = captured([&] { EXPECT_EQ(GV_txr_define(t), -1); });
    EXPECT_NE(out.find("unable to define a texture because image data was never specified\n"), std::string::npos);
    std::vector<uint8_t> few(10);
    GV_Image small{(int)sizeof(GV_Image), 0, 4, 4, 10, few.data(), GV_PIXEL_RGB, {0, 0}};
    GV_txr_set_image(t, &small);
    out = captured([&] { EXPECT_EQ(GV_txr_define(t), -1); });
    EXPECT_NE(out.find("too small"), std::string::npos) << out;
    GV_txr_free(t);
}

TEST_F(Textures, SearchAcceptsTheEnciphereSuffixForm)
{
    // Only "dig.rgb_e" exists; asking for "dig.rgb" finds and reads it.
    media_write_sgi(dir.file("dig.rgb_e"), 4, 2, 4, media_solid(4, 2, {0, 255, 0, 255}), true);
    setenv("TXTPATH", dir.path.c_str(), 1);
    GV_Txr *t = from_file("dig.rgb", "DIG");
    ASSERT_EQ(GV_txr_define(t), 0);
    int w, h, comps;
    GV_txr_inq_size(t, &w, &h, &comps);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(comps, 4);
    std::vector<uint8_t> px = media_draw_and_sample(t, {{320, 240}});
    // Green 255 and red 0 at the centre prove the rgb_e file's pixels were read.
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[0], 0);
    GV_txr_free(t);
}

TEST_F(Textures, LookupTargetsNamesAndFreedHandles)
{
    GV_Txr *a, *b, *found = nullptr;
    GV_txr_create(&a);
    GV_txr_create(&b);
    GV_txr_set_name(a, "Sky");
    GV_txr_set_name(b, std::string(300, 'x').c_str());
    char name[256];
    GV_txr_inq_name(b, name);
    // A 300-character name is kept as 254 characters.
    EXPECT_EQ(strlen(name), 254u);
    EXPECT_EQ(GV_txr_inq_by_name("Sky", &found), 0);
    EXPECT_EQ(found, a);
    // Lookup is case-sensitive, so sky does not find Sky, and the result is set to null.
    EXPECT_EQ(GV_txr_inq_by_name("sky", &found), 0);
    EXPECT_EQ(found, nullptr);

    // Only certain target values are accepted; 1234 is refused with -1.
    EXPECT_EQ(GV_txr_set_target(a, 0, 1234), -1);
    EXPECT_EQ(GV_txr_set_target(a, 0, 32917), 0);
    EXPECT_EQ(GV_txr_define(a), 0);  // detail textures are accepted, not defined
    int defined = 1;
    GV_txr_inq_defined(a, &defined);
    EXPECT_EQ(defined, 0);

    EXPECT_EQ(GV_txr_free(a), 0);
    // A second free of the same handle fails, and so do naming and the id query on it. The query
    // also zeroes its output, and the old name no longer finds the texture.
    EXPECT_EQ(GV_txr_free(a), -1);
    EXPECT_EQ(GV_txr_set_name(a, "again"), -1);
    unsigned id = 7;
    EXPECT_EQ(GV_txr_inq_gl_id(a, &id), -1);
    EXPECT_EQ(id, 0u);
    GV_txr_inq_by_name("Sky", &found);
    EXPECT_EQ(found, nullptr);
    GV_txr_free(b);
}

TEST_F(Textures, SameNameFindsTheFirstCreated)
{
    GV_Txr *first, *second, *found = nullptr;
    GV_txr_create(&first);
    GV_txr_create(&second);
    // Names are searched in creation order, not in the order the names were given.
    GV_txr_set_name(second, "Dup");  // named first, created second
    GV_txr_set_name(first, "Dup");
    GV_txr_inq_by_name("Dup", &found);
    EXPECT_EQ(found, first);
    GV_txr_set_name(first, "Other");  // a renamed texture leaves its old name
    GV_txr_inq_by_name("Dup", &found);
    EXPECT_EQ(found, second);
    GV_txr_inq_by_name("Other", &found);
    EXPECT_EQ(found, first);
    GV_txr_free(second);
    // Once second is freed, no texture has the name Dup.
    GV_txr_inq_by_name("Dup", &found);
    EXPECT_EQ(found, nullptr);
    GV_txr_free(first);
}

TEST_F(Textures, TexturingOffDrawsUntexturedUntilSwitchedOn)
{
    std::string path = dir.file("red.rgb");
    media_write_sgi(path, 2, 2, 3, media_solid(2, 2, {255, 0, 0}));
    GV_Txr *t = from_file(path);
    ASSERT_EQ(GV_txr_define(t), 0);
    // The quad is drawn with white vertex colour, so green is 0 with the red texture and 255 when
    // texturing is off.
    auto drawn = [&] { return media_draw_and_sample(t, {{320, 240}}); };
    EXPECT_EQ(drawn()[1], 0);  // red: textured
    GV_sys_set_state(GV_STATE_TEXTURE, 0);
    EXPECT_EQ(drawn()[1], 255);  // white: untextured
    EXPECT_FALSE(sgl::glIsEnabled(GL_TEXTURE_2D));
    GV_sys_set_state(GV_STATE_TEXTURE, 1);
    EXPECT_EQ(drawn()[1], 0);
    GV_txr_free(t);
}

TEST_F(Textures, PendingTexturesAreDefinedAtTheEndOfInitialisation)
{
    std::string path = dir.file("p.inta");
    media_write_sgi(path, 16, 8, 2, media_solid(16, 8, {100, 50}));
    GV_Txr *pending = from_file(path, "PENDING");
    GV_Txr *detail = from_file(path, "DETAIL");
    GV_txr_set_target(detail, 0, 32917);
    // Both textures are pending; the one given target 32917 is skipped, just as define skips it.
    GVI_txr_define_pending();
    int defined = 0;
    GV_txr_inq_defined(pending, &defined);
    EXPECT_EQ(defined, 1);
    GV_txr_inq_defined(detail, &defined);
    EXPECT_EQ(defined, 0);
    GV_txr_free(pending);
    GV_txr_free(detail);
}

TEST_F(Textures, RowsAndFiltersInBothRenderPaths)
{
    // 2 x 2 texels, bottom row red, green; top row blue, white; drawn over the
    // window with nearest filtering: each quarter shows one texel.
    std::vector<uint8_t> px = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    media_write_sgi(dir.file("quad.rgb"), 2, 2, 3, px);
    // Runs once with texture objects and once without. init_with re-initialises the module each
    // time so the setting takes effect.
    for (const char *objects : {"1", "0"}) {
        init_with({{"GV_ENV_TEXTURE_OBJECT_EXT", objects}});
        GV_Txr *t = from_file(dir.file("quad.rgb"));
        GV_txr_set_attribute(t, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GV_txr_set_attribute(t, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        ASSERT_EQ(GV_txr_define(t), 0);
        // SGI rows go bottom to top, so the first two texels fill the lower half. (100, 100) is
        // lower left and red, (540, 100) lower right and green, (100, 380) blue and (540, 380)
        // white.
        std::vector<uint8_t> got = media_draw_and_sample(t, {{100, 100}, {540, 100}, {100, 380}, {540, 380}});
        std::vector<uint8_t> want = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        EXPECT_EQ(got, want) << "texture objects " << objects;
        unsigned id = 1;
        GV_txr_inq_gl_id(t, &id);
        // A GL id is given only when texture objects are in use.
        EXPECT_EQ(id != 0, objects[0] == '1');
        GV_txr_free(t);
    }
}

TEST_F(Textures, GlideTexturesKeepTheirSizeAndMipLevels)
{
    // 256 x 32 (8:1) argb4444 with a full chain: the largest edge rule does not
    // apply, the texture counts as transparent and the levels come from the file.
    std::vector<uint8_t> rgba = media_solid(256, 32, {255, 136, 0, 255});
    TdfTexture tex;
    ASSERT_EQ(tdf_encode(256, 32, rgba, TDF_ARGB4444, TdfEncodeOptions{false, true}, &tex, nullptr), 0);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(tdf_write(tex, &bytes, nullptr), 0);
    media_write_bytes(dir.file("orange.3df"), bytes);
    init_with({{"GV_ENV_TEXTURE_SIZE_MAX", "64"}});
    GV_Txr *t = from_file(dir.file("orange.3df"));
    GV_txr_set_attribute(t, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    std::string out = captured([&] { ASSERT_EQ(GV_txr_define(t), 0); });
    // The message shows only one size, so no fitting took place despite the 64 limit.
    EXPECT_NE(out.find(" (256 x 32)\n"), std::string::npos) << out;
    int w, h, comps, transparent;
    GV_txr_inq_size(t, &w, &h, &comps);
    GV_txr_inq_transparent(t, &transparent);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(comps, 4);
    EXPECT_EQ(transparent, 1);
    std::vector<uint8_t> got = media_draw_and_sample(t, {{320, 240}});
    // The tolerances allow for the 4-bit channels and the linear mipmap filtering.
    EXPECT_NEAR(got[0], 255, 1);
    EXPECT_NEAR(got[1], 136, 9);
    EXPECT_EQ(got[2], 0);
    GV_txr_free(t);
}

TEST_F(Textures, SubloadReplacesTexelsOfTheSameSize)
{
    std::vector<uint8_t> red = media_solid(4, 4, {255, 0, 0, 255}), blue = media_solid(4, 4, {0, 0, 255, 255});
    GV_Image img{(int)sizeof(GV_Image), 0, 4, 4, (int)red.size(), red.data(), GV_PIXEL_RGBA, {0, 0}};
    GV_Txr *t;
    GV_txr_create(&t);
    GV_txr_set_image(t, &img);
    // Subloading before definition fails, since there are no texels to replace yet.
    EXPECT_EQ(GV_txr_subload(t, &img), -1);  // not defined yet
    ASSERT_EQ(GV_txr_define(t), 0);
    GV_Image next = img;
    next.pixels = blue.data();
    // Same 4 x 4 size with blue pixels: the subload is accepted, and the centre then samples blue.
    ASSERT_EQ(GV_txr_subload(t, &next), 0);
    EXPECT_EQ(media_draw_and_sample(t, {{320, 240}})[2], 255);
    GV_Image wrong = next;
    wrong.width = 8;
    // A width of 8 no longer matches the defined 4 x 4 texture, so the subload is refused.
    EXPECT_EQ(GV_txr_subload(t, &wrong), -1);
    GV_txr_free(t);
}
