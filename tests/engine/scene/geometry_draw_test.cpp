// The drawing form of geometry: shared vertices, chunks, culling and
// nearest-first order must draw exactly the picture of the plain triangles.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <vector>

#include "engine/core/gvmath.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"
#include "engine/scene/geometry.h"
#include "engine/scene/geometry_draw.h"

namespace {

float height(int x, int z) { return 3.0f * std::sin(x * 0.31f) * std::cos(z * 0.23f); }

// An n x n terrain of unit quads, each with its own four corners as
// exporters write them; the normal is the quad's own, the colour the
// corner's.
GV_Geometry *terrain(int n, int lit, GV_Txr *texture = nullptr)
{
    GV_Geometry *geo = GV_geo_create();
    GV_GeoState s = GV_geo_default_state();
    s.lit = lit;
    s.texture = texture;
    GV_geo_set_state(geo, &s);
    for (int z = 0; z < n; z++) {
        for (int x = 0; x < n; x++) {
            const int corner[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            GV_GeoVertex v[4] = {};
            for (int k = 0; k < 4; k++) {
                int cx = x + corner[k][0], cz = z + corner[k][1];
                v[k].pos[0] = float(cx);
                v[k].pos[1] = height(cx, cz);
                v[k].pos[2] = float(cz);
                v[k].normal[0] = 0.01f * float((x * 7 + z) % 13);  // differs from quad to quad
                v[k].normal[1] = 1.0f;
                v[k].color[0] = 0.3f + 0.02f * float(cx % 20);
                v[k].color[1] = 0.5f + 0.02f * float(cz % 20);
                v[k].color[2] = 0.2f;
                v[k].color[3] = 1.0f;
                v[k].uv[0] = float(x);  // per quad
            }
            GV_geo_add_polygon(geo, v, 4);
        }
    }
    return geo;
}

TEST(GeometryDrawForm, SharesOnlyVerticesThatDrawAlike)
{
    // Unlit and untextured, the quads' normals and UVs are never read: each
    // grid corner becomes one vertex. Lit, each quad keeps its own normal.
    struct Case {
        int lit;
        size_t vertices;
    } cases[] = {{0, 41 * 41}, {1, 4 * 40 * 40}};
    for (const Case &c : cases) {
        GV_Geometry *geo = terrain(40, c.lit);
        GV_geo_prepare(geo);
        const GV_GeoDrawForm &form = *geo->form;
        EXPECT_EQ(form.vertices.size(), c.vertices) << "lit " << c.lit;
        EXPECT_EQ(form.indices.size(), 6u * 40 * 40);
        // 3,200 triangles: cut into chunks whose ranges hold each triangle once.
        EXPECT_GT(form.chunk_count, 1);
        int indices = 0;
        for (int k = 0; k < form.chunk_count; k++) {
            const GV_GeoDrawForm::Range &r = form.ranges[k];
            indices += r.count;
            for (int i = r.first; i < r.first + r.count; i++) {
                EXPECT_GE(form.indices[i], r.lowest);
                ASSERT_LE(form.indices[i], r.highest);
            }
        }
        EXPECT_EQ(indices, 6 * 40 * 40);
        GV_geo_free(geo);
    }
}

TEST(GeometryDrawForm, BlendedTrianglesKeepTheirOrder)
{
    GV_Geometry *geo = terrain(40, 0);
    GV_GeoState glass = GV_geo_default_state();
    glass.blend = 1;
    GV_geo_set_state(geo, &glass);
    GV_GeoVertex tri[3] = {};
    for (int i = 0; i < 50; i++) {
        for (int k = 0; k < 3; k++) tri[k].pos[0] = float(40 - i), tri[k].pos[1] = float(k), tri[k].pos[2] = float(i % 7);
        GV_geo_add_triangle(geo, tri);
    }
    GV_geo_prepare(geo);
    const GV_GeoDrawForm &form = *geo->form;
    ASSERT_EQ(geo->batches.size(), 2u);
    EXPECT_EQ(form.by_chunk[1], 0);
    const GV_GeoDrawForm::Range &r = form.ranges[size_t(form.chunk_count)];
    ASSERT_EQ(r.count, 150);
    for (int i = 0; i < r.count; i++)
        EXPECT_EQ(form.vertices[form.indices[r.first + i]].pos[0], geo->vertices[geo->batches[1].first + i].pos[0]);
    GV_geo_free(geo);
}

class GeometryDraw : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(GVL_hw_open_context(), 0); }
    static void TearDownTestSuite() { GVL_hw_shutdown(); }

    // Looks from `eye` with the given heading (radians about y) and a
    // slight downward pitch; fills the view for GV_geo_draw.
    static void look(const float eye[3], float heading, GV_GeoView *view)
    {
        sgl::glViewport(0, 0, 640, 480);
        sgl::glMatrixMode(GL_PROJECTION);
        sgl::glLoadIdentity();
        sgl::glFrustum(-0.4, 0.4, -0.3, 0.3, 0.5, 500.0);
        sgl::glMatrixMode(GL_MODELVIEW);
        sgl::glLoadIdentity();
        sgl::glRotatef(12.0f, 1, 0, 0);
        sgl::glRotatef(-heading * 57.29578f, 0, 1, 0);
        sgl::glTranslatef(-eye[0], -eye[1], -eye[2]);
        float mv[16], projection[16];
        ::glGetFloatv(GL_MODELVIEW_MATRIX, mv);
        ::glGetFloatv(GL_PROJECTION_MATRIX, projection);
        GVI_mat4_multiply(mv, projection, view->clip);
        for (int k = 0; k < 3; k++) view->eye[k] = eye[k];
        view->clip_z = true;
    }

    static std::vector<unsigned char> draw(GV_Geometry *geo, const GV_GeoView *view, int *triangles)
    {
        sgl::glClearColor(0.1f, 0.2f, 0.6f, 1.0f);
        sgl::glEnable(GL_DEPTH_TEST);
        sgl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GV_geo_reset_state_cache();
        *triangles = GV_geo_draw(geo, view);
        std::vector<unsigned char> rgba(640 * 480 * 4);
        GVL_hw_read_back(rgba.data(), 640, 480);
        return rgba;
    }
};

TEST_F(GeometryDraw, CullingAndNearestFirstLeaveThePictureAlone)
{
    GV_Geometry *geo = terrain(120, 1);
    const float eye[3] = {20.0f, 9.0f, 100.0f};
    GV_GeoView view;
    // Looking across the terrain, then away from it.
    for (float heading : {0.6f, -2.4f}) {
        look(eye, heading, &view);
        int culled = 0, whole = 0;
        std::vector<unsigned char> with_culling = draw(geo, &view, &culled);
        std::vector<unsigned char> plain = draw(geo, nullptr, &whole);
        EXPECT_EQ(whole, 2 * 120 * 120);
        EXPECT_LT(culled, whole / 2) << "heading " << heading;
        EXPECT_TRUE(with_culling == plain) << "heading " << heading;
        if (heading > 0) {
            EXPECT_GT(culled, 0);
        }
    }
    GV_geo_free(geo);
}

TEST_F(GeometryDraw, DrawsAgainInANewContext)
{
    GV_Geometry *geo = terrain(30, 0);
    const float eye[3] = {15.0f, 12.0f, 45.0f};
    GV_GeoView view;
    look(eye, 0.0f, &view);
    int first = 0, again = 0;
    std::vector<unsigned char> before = draw(geo, &view, &first);
    // The GL objects of the old context are gone: the geometry is made again.
    GVL_hw_shutdown();
    ASSERT_EQ(GVL_hw_open_context(), 0);
    look(eye, 0.0f, &view);
    std::vector<unsigned char> after = draw(geo, &view, &again);
    EXPECT_GT(first, 0);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(before == after);
    GV_geo_free(geo);
}

} // namespace
