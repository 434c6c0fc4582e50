// The GL-style render layer over an off-screen context.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstring>
#include <vector>

#include "engine/render/hw.h"
#include "engine/render/lfb.h"
#include "engine/render/sgl.h"
#include "engine/render/texmem.h"
#include "engine/render/trace.h"
#include "tests/support/capture.h"

namespace {

// The whole suite shares one off-screen context, opened before the first test and shut down after
// the last. The current colour, the scissor state and the texture bindings carry over from test to
// test.
class Sgl : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(GVL_hw_open_context(), 0); }
    static void TearDownTestSuite() { GVL_hw_shutdown(); }
};

// Reads the colour from the real GL rather than through sgl, to see what the layer passed on.
void current_color(float out[4]) { ::glGetFloatv(GL_CURRENT_COLOR, out); }

// Pixel of the back buffer at (x, y) from the lower left.
void pixel_at(int x, int y, unsigned char out[4])
{
    ::glReadBuffer(GL_BACK);
    ::glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

} // namespace

TEST_F(Sgl, PrimitiveModesAtEnd)
{
    // 10 lies just past GL_POLYGON (9), and 0x1234 is far out of range. Both print as "(unknown)",
    // and glEnd ignores each with one line.
    const char *names[] = {"(unknown)", "(unknown)"};
    GLenum bad[] = {10, 0x1234};
    for (int i = 0; i < 2; i++) {
        std::string said = capture_errors([&] {
            sgl::glBegin(bad[i]);
            sgl::glVertex3f(0, 0, 0);
            sgl::glEnd();
        });
        EXPECT_EQ(said,
                  std::string("glEnd: ignoring entity of type ") + names[i] + "\n");
    }
    // Every mode 0..9 draws without a message; the buffer holds every vertex.
    std::string said2 = capture_errors([&] {
        // Draws 300 vertices with alternating y for each mode from GL_POINTS to GL_POLYGON.
        // Afterwards the vertex capacity must be at least 300.
        for (GLenum mode = GL_POINTS; mode <= GL_POLYGON; mode++) {
            sgl::glBegin(mode);
            for (int v = 0; v < 300; v++) sgl::glVertex3f(v * 0.001f, (v % 2) * 0.1f, 0);
            sgl::glEnd();
        }
    });
    EXPECT_EQ(said2, "");
    EXPECT_GE(GVL_sgl_inq_vertex_capacity(), 300);
}

TEST_F(Sgl, ColourComponentsAreClamped)
{
    float c[4];
    // Components above 1 become 1 and components below 0 become 0, so alpha 7 reads back as 1.
    sgl::glColor4f(2.0f, -1.0f, 0.5f, 7.0f);
    current_color(c);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 0.0f);
    EXPECT_FLOAT_EQ(c[2], 0.5f);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
    sgl::glColor3f(-5.0f, 0.25f, 3.0f);
    current_color(c);
    EXPECT_FLOAT_EQ(c[0], 0.0f);
    EXPECT_FLOAT_EQ(c[1], 0.25f);
    EXPECT_FLOAT_EQ(c[2], 1.0f);
}

TEST_F(Sgl, ClipDefaultsToWholeWindow)
{
    int rect[4];
    // With scissoring off, the clip rectangle is the whole 640 by 480 window, whatever glScissor
    // set. With it on, the rectangle is the scissor box as x, y, width, height.
    sgl::glDisable(GL_SCISSOR_TEST);
    GVL_sgl_inq_clip(rect);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[1], 0);
    EXPECT_EQ(rect[2], 640);
    EXPECT_EQ(rect[3], 480);
    sgl::glScissor(10, 20, 30, 40);
    GVL_sgl_inq_clip(rect);
    EXPECT_EQ(rect[2], 640);  // scissoring still off
    sgl::glEnable(GL_SCISSOR_TEST);
    GVL_sgl_inq_clip(rect);
    EXPECT_EQ(rect[0], 10);
    EXPECT_EQ(rect[3], 40);
    sgl::glDisable(GL_SCISSOR_TEST);
}

TEST_F(Sgl, TextureSubload)
{
    GLuint id = 0;
    sgl::glGenTextures(1, &id);
    sgl::glBindTextureEXT(GL_TEXTURE_2D, id);
    std::vector<unsigned char> rgba(4 * 4 * 4, 10);
    sgl::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<unsigned char> update(4 * 4 * 4, 200);
    GV_Image ok_image = {sizeof(GV_Image), 0, 4, 4, 64, update.data(), GV_PIXEL_RGBA, {0, 0}};
    GV_Image wrong_size = ok_image;
    wrong_size.width = 8;
    GV_Image wrong_components = ok_image;
    wrong_components.pixel_type = GV_PIXEL_RGB;
    // A subload succeeds only when the id names a live texture, the image matches the texture's
    // width and component type, and the target is 2-D. Each failing call changes exactly one of
    // these.
    EXPECT_EQ(GVL_sgl_texture_subload(GL_TEXTURE_2D, id, &ok_image, update.data()), 0);
    EXPECT_EQ(GVL_sgl_texture_subload(GL_TEXTURE_2D, id + 1000, &ok_image, update.data()), -1);
    EXPECT_EQ(GVL_sgl_texture_subload(GL_TEXTURE_2D, id, &wrong_size, update.data()), -1);
    EXPECT_EQ(GVL_sgl_texture_subload(GL_TEXTURE_2D, id, &wrong_components, update.data()), -1);
    EXPECT_EQ(GVL_sgl_texture_subload(0x0DE0 /* 1-D */, id, &ok_image, update.data()), -1);
    // Reads the texels back through the real GL to confirm that the 200s replaced the 10s.
    std::vector<unsigned char> back(64);
    ::glBindTexture(GL_TEXTURE_2D, id);
    ::glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back, update);
    sgl::glDeleteTextures(1, &id);
    // After deletion the id no longer names a texture, so the same subload fails.
    EXPECT_EQ(GVL_sgl_texture_subload(GL_TEXTURE_2D, id, &ok_image, update.data()), -1);
}

TEST_F(Sgl, QueriesAndTargets)
{
    GLint v = -1;
    sgl::glGetIntegerv(GL_MAX_LIGHTS, &v);
    EXPECT_GE(v, 8);
    sgl::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    EXPECT_GE(v, 256);
    std::string said = capture_errors([&] {
        // glGetIntegerv does not handle GL_VIEWPORT (0xba2), and GL_TEXTURE_1D (3552, which is
        // 0x0DE0) is refused as a binding target. The two lines must come in call order.
        sgl::glGetIntegerv(GL_VIEWPORT, &v);
        sgl::glBindTextureEXT(GL_TEXTURE_1D, 1);
    });
    EXPECT_EQ(said,
              "glGetIntegerv: Not currently implemented for 0xba2\n"
              "glBindTextureEXT: invalid target = 3552\n");
    // Extension lookup matches whole names only: a prefix of a supported name is not found.
    EXPECT_TRUE(GVL_hw_has_extension("GL_EXT_texture_object"));
    EXPECT_FALSE(GVL_hw_has_extension("GL_EXT_texture_obj"));
}

TEST_F(Sgl, TextureMemoryIsAccountedAndExhaustionReported)
{
    // The pool is 64 KiB. A 128 by 128 texture at 16 bits a texel takes 128 * 128 * 2 = 32 KiB, so
    // two textures fill the pool and even an 8 by 8 third one does not fit.
    GVL_texmem_init(64 * 1024);
    EXPECT_EQ(GVL_texmem_inq_free(0), 64u * 1024);
    GLuint ids[3];
    sgl::glGenTextures(3, ids);
    std::vector<unsigned char> px(128 * 128 * 4, 255);
    sgl::glBindTextureEXT(GL_TEXTURE_2D, ids[0]);
    sgl::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(GVL_texmem_inq_free(0), 32u * 1024);  // 16-bit texels on the board
    sgl::glBindTextureEXT(GL_TEXTURE_2D, ids[1]);
    sgl::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(GVL_texmem_inq_free(0), 0u);
    std::string said = capture_errors([&] {
        sgl::glBindTextureEXT(GL_TEXTURE_2D, ids[2]);
        sgl::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    });
    EXPECT_EQ(said,
              "GV: glTexImage2D: internal error -- texture image memory exceeded\n");
    // A freed texture's block serves the next texture of its size class.
    sgl::glDeleteTextures(1, &ids[0]);
    EXPECT_EQ(GVL_texmem_inq_free(0), 32u * 1024);
    // ids[2] is still bound, so this 128 by 128 image goes to ids[2] and takes the freed block.
    sgl::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(GVL_texmem_inq_free(0), 0u);
    // Deletes ids[1] and ids[2], then restores a 64 MiB pool for later tests.
    sgl::glDeleteTextures(2, &ids[1]);
    GVL_texmem_init(64u << 20);
}

TEST_F(Sgl, FrameBufferLockCompositesWrittenPixelsOnly)
{
    sgl::glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    sgl::glClear(GL_COLOR_BUFFER_BIT);
    GVL_LfbInfo lfb;
    ASSERT_EQ(GVL_lfb_lock(GVL_LFB_BACK, &lfb), 0);
    // The second lock fails while the first is held. The first lock's info stays valid.
    EXPECT_EQ(GVL_lfb_lock(GVL_LFB_BACK, &lfb), -1);  // one lock at a time
    EXPECT_EQ(lfb.width, 640);
    // The stride of 1024 pixels is wider than the 640-pixel row, so the pixel at (x, y) is
    // pixels[y * stride + x]. Pixels are 16-bit values: blue is 0x001F and red is 0xF800.
    EXPECT_EQ(lfb.stride, 1024);
    EXPECT_EQ(lfb.pixels[5 * lfb.stride + 5], 0x001F);  // holds the picture: blue
    lfb.pixels[10 * lfb.stride + 20] = 0xF800;          // red at (20, 10) from the lower left
    GVL_lfb_unlock();
    unsigned char p[4];
    // After the unlock only the written pixel changes; the pixel beside it still shows the cleared
    // blue.
    pixel_at(20, 10, p);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[2], 0);
    pixel_at(21, 10, p);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 255);
}

TEST_F(Sgl, PoolingDrawsTheSamePicture)
{
    // Both matrices are identity. The red quad covers x -1..0 and the green quad covers 0..1, so
    // the pixels at x 100 and 500 of the 640-wide buffer fall in one quad each.
    auto draw_two_quads = []() {
        sgl::glClearColor(0, 0, 0, 1);
        sgl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        sgl::glDisable(GL_DEPTH_TEST);
        sgl::glMatrixMode(GL_PROJECTION);
        sgl::glLoadIdentity();
        sgl::glMatrixMode(GL_MODELVIEW);
        sgl::glLoadIdentity();
        for (int q = 0; q < 2; q++) {
            sgl::glColor3f(q ? 0.0f : 1.0f, q ? 1.0f : 0.0f, 0.0f);
            sgl::glBegin(GL_QUADS);
            float x = q ? 0.0f : -1.0f;
            sgl::glVertex3f(x, -1, 0);
            sgl::glVertex3f(x + 1, -1, 0);
            sgl::glVertex3f(x + 1, 1, 0);
            sgl::glVertex3f(x, 1, 0);
            sgl::glEnd();
        }
        sgl::glFinish();
    };
    GVL_sgl_set_vertex_pooling(true);
    GVL_sgl_reset_counters();
    draw_two_quads();
    unsigned char left[4], right[4];
    pixel_at(100, 240, left);
    pixel_at(500, 240, right);
    GVL_sgl_set_vertex_pooling(false);
    // With pooling on, the two quads still count as two primitives.
    EXPECT_EQ(GVL_sgl_inq_counters().primitives, 2);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[1], 0);
    EXPECT_EQ(right[0], 0);
    EXPECT_EQ(right[1], 255);
    sgl::glEnable(GL_DEPTH_TEST);
}

TEST_F(Sgl, TracerPrintsCallsBeforeRunningThem)
{
    // At level 1 each call prints with its arguments in decimal before it runs: GL_QUADS is 7 and
    // GL_FOG is 2912. Setting the level back to 0 inside the capture stops tracing before anything
    // else is drawn.
    GVL_trace_level = 1;
    std::string said = capture_errors([&] {
        sgl::glBegin(GL_QUADS);
        sgl::glEnd();
        sgl::glEnable(GL_FOG);
        sgl::glDisable(GL_FOG);
        GVL_trace_level = 0;
    });
    EXPECT_EQ(said, "glBegin(7)\nglEnd()\nglEnable(2912)\nglDisable(2912)\n");
}

TEST_F(Sgl, GammaAppliesToTheFinishedPicture)
{
    sgl::glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
    sgl::glClear(GL_COLOR_BUFFER_BIT);
    // Gamma 2 maps 0.25 to 0.25 ^ (1 / 2) = 0.5, about 128 of 255, when the picture is finished.
    // The pixel is read before the swap, so the corrected back buffer is what is seen.
    GVL_hw_set_gamma(2.0f);
    GVL_hw_finish_picture();
    unsigned char p[4];
    pixel_at(320, 240, p);
    EXPECT_NEAR(p[0], 128, 2);  // 0.25 ^ (1 / 2)
    GVL_hw_swap();
    GVL_hw_set_gamma(1.0f);
}
