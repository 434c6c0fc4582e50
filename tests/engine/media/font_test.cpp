// Fonts through fontconfig and FreeType, drawn as display-list bitmaps.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <string>
#include <vector>

#include "engine/media/font.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"
#include "tests/support/capture.h"

namespace {

class Fonts : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Opened once for the whole suite. The font module is initialised only after the context
        // exists, and TearDownTestSuite shuts the two down in reverse order.
        ASSERT_EQ(GVL_hw_open_context(), 0);
        GVI_fnt_init();
    }
    static void TearDownTestSuite()
    {
        GVI_fnt_shutdown();
        GVL_hw_shutdown();
    }
};

// Number of pixels of the back buffer whose red channel is lit.
int lit_pixels()
{
    // 640 x 480 RGBA bytes, 1,228,800 in all. Every fourth byte from index 0 is a red value, and
    // clear_and_place clears red to 0, so only drawn red text is counted.
    std::vector<unsigned char> px(640 * 480 * 4);
    ::glReadBuffer(GL_BACK);
    ::glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 4) n += px[i] > 128;
    return n;
}

void clear_and_place()
{
    sgl::glClearColor(0, 0, 0, 1);
    sgl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sgl::glMatrixMode(GL_PROJECTION);
    sgl::glLoadIdentity();
    sgl::glMatrixMode(GL_MODELVIEW);
    sgl::glLoadIdentity();
    sgl::glColor3f(1, 0, 0);
    // Raster position x = -0.9 in identity clip space is near the left edge and halfway up, so a
    // short string starts inside the 640 x 480 window.
    sgl::glRasterPos2f(-0.9f, 0.0f);
}

} // namespace

TEST_F(Fonts, GameFacesResolveToLatinFaces)
{
    struct Case {
        const char *face;
        int weight, height;
    } cases[] = {{"Arial", 300, 32}, {"Impact", 300, 40}, {"Garmond", 700, 48}, {"Arial Black", 400, 90}};
    for (const Case &c : cases) {
        // The fields are face name, pixel height, weight and a last value of 2. The height must
        // come back within 2 pixels whatever file the face resolves to, and that file is printed
        // on failure.
        GVP_FontDesc desc = {c.face, c.height, c.weight, 2};
        GVP_Font *font = GVP_font_create(&desc);
        ASSERT_NE(font, nullptr) << c.face;
        int h, a, d;
        GVP_font_metrics(font, &h, &a, &d);
        EXPECT_NEAR(h, c.height, 2) << c.face << " from " << GVP_font_file(font);
        GVP_Glyph g;
        EXPECT_EQ(GVP_font_glyph(font, 'W', &g), 0) << GVP_font_file(font);
        EXPECT_GT(g.advance, 0);
        EXPECT_GT(GVP_font_text_width(font, "WWW"), GVP_font_text_width(font, "W"));
        GVP_font_free(font);
    }
}

TEST_F(Fonts, UndefinedFontReportsEachCallAndDrawsNothing)
{
    GV_Fnt *fnt = nullptr;
    ASSERT_EQ(GV_fnt_create(&fnt), 0);
    clear_and_place();
    // Both calls print the message, so an undefined font reports on each use, not only the first.
    std::string said = capture_errors([&] {
        EXPECT_EQ(GV_fnt_string(fnt, "HELLO"), -1);
        EXPECT_EQ(GV_fnt_string(fnt, "HELLO"), -1);
    });
    std::string msg = "GV_fnt_string: attempt to use font that needs call to GV_fnt_define\n";
    EXPECT_EQ(said, msg + msg);
    EXPECT_EQ(lit_pixels(), 0);
    int width = 0;
    EXPECT_EQ(GV_fnt_inq_string_width(fnt, "abcd", &width), 0);
    EXPECT_EQ(width, 36);  // 9 pixels a character without a device
}

TEST_F(Fonts, DefinedFontDrawsAndMeasures)
{
    GVP_FontDesc desc = {"Arial", 32, 300, 2};
    GVP_Font *handle = GVP_font_create(&desc);
    GV_Fnt *fnt = nullptr;
    GV_fnt_create(&fnt);
    ASSERT_EQ(GV_fnd_set_font_id(fnt, handle), 0);
    ASSERT_EQ(GV_fnt_define(fnt), 0);
    // The list base is read before drawing, so the later check proves that GV_fnt_string puts it
    // back.
    GLuint base_before = sgl::GVL_inq_list_base();
    clear_and_place();
    EXPECT_EQ(GV_fnt_string(fnt, "HELLO"), 0);
    int lit = lit_pixels();
    EXPECT_GT(lit, 100);
    EXPECT_EQ(sgl::GVL_inq_list_base(), base_before);  // list state restored
    int width = 0;
    GV_fnt_inq_string_width(fnt, "HELLO", &width);
    // Five characters of a 32-pixel face are expected to measure between 60 and 120 pixels.
    EXPECT_GT(width, 60);
    EXPECT_LT(width, 120);

    // The same handle again does not force a redefinition; characters without
    // glyphs draw nothing.
    EXPECT_EQ(GV_fnd_set_font_id(fnt, handle), 0);
    int h, a, d;
    EXPECT_EQ(GV_fnt_inq_metrics(fnt, &h, &a, &d), 0);
    clear_and_place();
    EXPECT_EQ(GV_fnt_string(fnt, "\x01\x02\x7f"), 0);
    EXPECT_EQ(lit_pixels(), 0);
    GVI_fnt_shutdown();  // the font's device is the caller's handle: release both
    GVI_fnt_init();
    GVP_font_free(handle);
}

TEST_F(Fonts, DefaultFontExists)
{
    GV_Fnt *fnt = nullptr;
    ASSERT_EQ(GV_fnt_inq_default(&fnt), 0);
    ASSERT_NE(fnt, nullptr);
    clear_and_place();
    // More than 20 lit pixels means the default font draws visibly without any define call.
    EXPECT_EQ(GV_fnt_string(fnt, "fps 60"), 0);
    EXPECT_GT(lit_pixels(), 20);
}
