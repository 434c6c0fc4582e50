// The overlay: the display queue's limit, glyph widths, the bitmap font and
// its colour, the radar's scales, edge projection and markers (placed and
// drawn through a real camera), and the compass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/obi.h"
#include "engine/render/hw.h"
#include "engine/render/lfb.h"
#include "engine/render/sgl.h"
#include "engine/scene/camera.h"
#include "engine/scene/channel.h"
#include "game/shell/bitmap_font.h"
#include "game/shell/display_queue.h"
#include "game/shell/draw2d.h"
#include "game/shell/game_state.h"
#include "game/shell/overlay.h"
#include "game/shell/overlay_text.h"
#include "game/shell/radar.h"
#include "tests/support/scene_fixture.h"

namespace {
int g_drawn = 0;
void count_drawing() { g_drawn++; }
} // namespace

TEST(DisplayQueue, TheThirtyFirstDrawingIsRefusedWithAWarning)
{
    g_drawn = 0;
    for (int i = 0; i < kDisplayQueueSize; i++) QueueDraw(count_drawing);
    testing::internal::CaptureStdout();
    QueueDraw(count_drawing);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "INCREASE 2D_DISPLAY_QUEUE !!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
    EXPECT_EQ(QueuedDrawCount(), 30);
    RunDrawQueue();
    EXPECT_EQ(g_drawn, 30);
    EXPECT_EQ(QueuedDrawCount(), 0);
    RunDrawQueue();
    EXPECT_EQ(g_drawn, 30) << "a run empties the queue";
}

TEST(OverlayText, GlyphWidthsAndTextWidth)
{
    const char *chars = " +-0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int widths[] = {18, 20, 22, 23, 16, 23, 21, 24, 22, 23, 23, 23, 23, 11, 32, 28, 29, 28, 25, 23, 31,
                          27, 10, 23, 30, 24, 33, 28, 33, 26, 33, 29, 27, 27, 27, 30, 34, 30, 30, 27};
    for (int i = 0; chars[i]; i++) EXPECT_EQ(GlyphWidth(chars[i]), widths[i]) << chars[i];
    for (char ch : {'a', 'z', '.', '%', '\x80'}) EXPECT_EQ(GlyphWidth(ch), 0) << (int)ch;
    struct Case {
        const char *text;
        float w, width;
    } cases[] = {
        {"", 1.0f, 0.0f},
        {"W", 1.0f, 34.0f / 32},
        {"01:30:00", 0.087f, (23 + 16 + 11 + 21 + 23 + 11 + 23 + 23) * 0.087f / 32},
        {"Unknown", 0.07f, 27 * 0.07f / 32},  // only the capital has a width
    };
    for (const Case &c : cases) EXPECT_FLOAT_EQ(TextWidth(c.w, c.text), c.width) << c.text;
}

TEST(BitmapFont, AtlasColourAndWriting)
{
    // Every printable character has a glyph; the atlas is exactly their advances.
    int sum = 0;
    for (int ch = 32; ch < 127; ch++) {
        int advance = BitmapGlyphStart(ch + 1) - BitmapGlyphStart(ch);
        EXPECT_GE(advance, 2) << (char)ch;
        sum += advance;
    }
    EXPECT_EQ(sum, BitmapAtlasWidth());
    EXPECT_EQ(BitmapTextWidth("fps"), BitmapGlyphStart('g') - BitmapGlyphStart('f') +
                                          BitmapGlyphStart('q') - BitmapGlyphStart('p') +
                                          BitmapGlyphStart('t') - BitmapGlyphStart('s'));
    // 5-6-5 pixels: red in the top five bits, green in the middle six.
    struct Colour {
        int r, g, b;
        uint16_t pixel;
    } colours[] = {{252, 120, 0, 0xFBC0}, {255, 255, 255, 0xFFFF}, {0, 0, 0, 0}, {8, 4, 8, 0x0821}, {7, 3, 7, 0}};
    for (const Colour &c : colours) EXPECT_EQ(BitmapColourOf(c.r, c.g, c.b), c.pixel) << c.r << "," << c.g;

    // "1" written at (10, 20) inks exactly its atlas pixels, rows downwards;
    // texts running off the buffer are cut, never written outside it.
    std::vector<uint16_t> pixels(64 * 32, 0x1234);
    GVL_LfbInfo lfb = {pixels.data(), 64, 60, 30};
    SetBitmapColour(255, 255, 255);
    BitmapTextInto(lfb, 10, 20, "1");
    int ink = 0, expected = 0;
    for (int row = 0; row < kBitmapFontRows; row++)
        for (int c = BitmapGlyphStart('1'); c < BitmapGlyphStart('2'); c++) {
            bool atlas_ink = BitmapAtlasRow(row)[c] == 0;
            expected += atlas_ink;
            EXPECT_EQ(pixels[(size_t)(20 - row) * 64 + 10 + c - BitmapGlyphStart('1')] == 0xFFFF, atlas_ink);
        }
    for (uint16_t p : pixels) ink += p == 0xFFFF;
    EXPECT_EQ(ink, expected);
    EXPECT_GT(ink, 8);
    BitmapTextInto(lfb, -3, 2, "WWWWWWWWWWWWWWWWWWWW");
    BitmapTextInto(lfb, 55, 35, "polygons");
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 64; x++)
            if (x >= 60 || y >= 30) {
                ASSERT_EQ(pixels[(size_t)y * 64 + x], 0x1234) << x << "," << y;
            }
}

TEST(Radar, NearAndFarScalesAndTheNearEdge)
{
    struct Case {
        float vx, vz;
        bool shown;
        float x, y;
        int kind;
    } cases[] = {
        {0, -10000, true, 0.0f, 10000.0f / 75000, kRadarGround},   // near: to scale
        {12750, 0, true, 0.17f, 0.0f, kRadarGround},               // on the near edge, still near
        {0, -20000, true, 0.0f, 0.22f, kRadarFar},                 // straight ahead: onto the upper edge
        {0, 20000, true, 0.0f, -0.22f, kRadarFar},                 // behind: the lower edge
        {20000, 0, true, 0.17f, 0.0f, kRadarFar},                  // to the right: the right edge
        {-20000, -20000, true, -0.17f, 0.17f, kRadarFar},          // the wider side decides
        {0, -40000, true, 0.0f, 40000.0f / 175000, kRadarFar},     // beyond the near rectangle: far scale
        {0, -50000, false, 0, 0, 0},                               // beyond the far one
        {40000, 0, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.vx << ", " << c.vz);
        RadarMarker m = {};
        ASSERT_EQ(PlaceRadarMarker(c.vx, c.vz, kRadarGround, &m), c.shown);
        if (!c.shown) continue;
        EXPECT_NEAR(m.x, c.x, 1e-6);
        EXPECT_NEAR(m.y, c.y, 1e-6);
        EXPECT_EQ(m.kind, c.kind);
    }
}

// Through a camera at the origin looking along -z: a tank 10000 ahead is a
// green square, one 20000 ahead a black square on the near range's upper
// edge; the radar's centre is (-0.7229, -0.637).
TEST(Radar, DrawnThroughTheCamera)
{
    ASSERT_EQ(GVL_hw_open_context(), 0);
    GV_Chn *chn = nullptr;
    GV_Cam *cam = nullptr;
    GV_chn_create(&chn);
    GV_cam_create(&cam);
    GV_chn_set_camera(chn, cam);
    game.view.channel = chn;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    GV_Obd *box = test_box_definition("RADAR_BOX", 1.0f, grey);
    GV_Obi *near_tank = test_instance(box, 0, 0, -10000);
    GV_Obi *far_tank = test_instance(box, 0, 0, -20000);
    GV_Obi *gone = test_instance(box, 0, 0, -60000);
    RadarEntry entries[] = {{kRadarGround, near_tank}, {kRadarGround, far_tank}, {kRadarAir, gone}};

    sgl::glViewport(0, 0, 640, 480);
    sgl::glDisable(GL_SCISSOR_TEST);
    sgl::glClearColor(1, 1, 1, 1);
    sgl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sgl::glMatrixMode(GL_PROJECTION);
    sgl::glLoadIdentity();
    sgl::glMatrixMode(GL_MODELVIEW);
    sgl::glLoadIdentity();
    Begin2D();
    DrawRadar(entries, 3);
    GVL_hw_finish_picture();
    std::vector<unsigned char> rgba(640 * 480 * 4);
    GVL_hw_read_back(rgba.data(), 640, 480);
    auto pixel = [&](float ox, float oy) {
        int x = (int)std::lround((ox + 1) * 320), y = (int)std::lround((oy + 1) * 240);
        const unsigned char *p = &rgba[((size_t)(479 - y) * 640 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    std::vector<int> green = pixel(-0.7229f, -0.637f + 10000.0f / 75000);
    EXPECT_TRUE(green[0] == 0 && std::abs(green[1] - 230) <= 1 && green[2] == 0) << green[1];
    EXPECT_EQ(pixel(-0.7229f, -0.637f + 0.22f), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pixel(-0.7229f, -0.637f + 60000.0f / 175000), (std::vector<int>{255, 255, 255})) << "out of range";
    EXPECT_EQ(pixel(-0.7229f, -0.637f), (std::vector<int>{255, 255, 255}));
    for (GV_Obi *o : {near_tank, far_tank, gone}) GV_obi_free(o);
    game.view.channel = nullptr;
    GVL_hw_shutdown();
}

TEST(Compass, TurnsWithTheHeadingAndShowsPitchAndRoll)
{
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    GV_Obi *compass = test_instance(test_box_definition("COMPASS_BOX", 1.0f, grey), 0, 0, 0);
    struct Case {
        float p, h, r;
        float rotation[3];
    } cases[] = {
        {0.2f, 0.0f, 0.1f, {0.2f, 0.0f, 0.1f}},
        {0.2f, 1.5707963f, 0.1f, {-0.1f, 1.5707963f, 0.2f}},   // a quarter turn swaps pitch and roll
        {0.2f, 3.1415927f, 0.1f, {-0.2f, 3.1415927f, -0.1f}},
    };
    for (const Case &c : cases) {
        game.observer.angles[0] = c.p;
        game.observer.angles[1] = c.h;
        game.observer.angles[2] = c.r;
        CompassStep(compass, nullptr);
        float got[3];
        GV_obi_inq_rotation(compass, got);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], c.rotation[k], 1e-5) << c.h << " " << k;
    }
    GV_obi_free(compass);
}
