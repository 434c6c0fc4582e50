// Render layer against raw GL in the same process: the empty frame loop and
// about 65,000 lit triangles drawn from a display list, and the same
// triangles as a static mesh of the layer (shared vertices in buffer
// objects): what compiling and drawing each form costs.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

#include "engine/render/hw.h"
#include "engine/render/mesh.h"
#include "engine/render/sgl.h"
#include "engine/run/loop.h"

namespace {

// Gives 180 * 180 * 2 = 64800 triangles, the value reported in the triangles counter.
constexpr int kGrid = 180;  // 180 x 180 quads = 64,800 triangles

// Flat arrays with three floats per vertex and no sharing, six vertices per quad.
struct Mesh {
    std::vector<float> pos, normal;
};

const Mesh &terrain()
{
    // The static mesh is filled on the first call, and later calls find pos non-empty and return
    // it as it is.
    static Mesh mesh;
    if (!mesh.pos.empty()) return mesh;
    auto height = [](float x, float z) { return 0.08f * std::sin(x * 9.0f) * std::cos(z * 7.0f); };
    for (int j = 0; j < kGrid; j++) {
        for (int i = 0; i < kGrid; i++) {
            // Grid coordinates run from -1 to 1; for example, i = 0 gives x0 = -1 and x1 = -1 +
            // 2/180.
            float x0 = -1 + 2.0f * i / kGrid, x1 = -1 + 2.0f * (i + 1) / kGrid;
            float z0 = -1 + 2.0f * j / kGrid, z1 = -1 + 2.0f * (j + 1) / kGrid;
            // Two triangles per quad with corners repeated, so pos holds 180 * 180 * 6 = 194400
            // vertices.
            float corners[6][2] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z0}, {x1, z1}, {x0, z1}};
            for (auto &c : corners) {
                float y = height(c[0], c[1]);
                mesh.pos.insert(mesh.pos.end(), {c[0], y, c[1]});
                // Every normal points straight up, whatever the slope.
                mesh.normal.insert(mesh.normal.end(), {0.0f, 1.0f, 0.0f});
            }
        }
    }
    return mesh;
}

// The context is opened once per process; every benchmark calls this before touching GL, and
// setenv with 0 keeps a value the environment already gives.
void setup_view()
{
    static bool done = false;
    if (done) return;
    setenv("GV_ENV_HEADLESS", "1", 0);
    GVL_hw_open_context();
    done = true;
}

// Sets a directional light (w = 0), a perspective frustum, and a view moved back 2 units and
// tilted 30 degrees so the grid is in view; it is called before each draw loop.
void lit_state()
{
    ::glEnable(GL_LIGHTING);
    ::glEnable(GL_LIGHT0);
    ::glEnable(GL_DEPTH_TEST);
    float dir[4] = {0.2f, 1.0f, 0.3f, 0.0f};
    ::glLightfv(GL_LIGHT0, GL_POSITION, dir);
    ::glMatrixMode(GL_PROJECTION);
    ::glLoadIdentity();
    ::glFrustum(-0.1, 0.1, -0.075, 0.075, 0.1, 10);
    ::glMatrixMode(GL_MODELVIEW);
    ::glLoadIdentity();
    ::glTranslatef(0, -0.3f, -2.0f);
    ::glRotatef(30, 1, 0, 0);
}

// Records the whole mesh into a display list through the sgl layer; the caller deletes the list.
GLuint compile_through_layer()
{
    const Mesh &m = terrain();
    GLuint list = sgl::glGenLists(1);
    sgl::glNewList(list, GL_COMPILE);
    sgl::glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < m.pos.size(); i += 3) {
        sgl::glNormal3fv(&m.normal[i]);
        sgl::glColor3f(0.4f, 0.7f, 0.3f);
        sgl::glVertex3fv(&m.pos[i]);
    }
    sgl::glEnd();
    sgl::glEndList();
    return list;
}

// The same calls as compile_through_layer made straight to GL, as the baseline.
GLuint compile_raw()
{
    const Mesh &m = terrain();
    GLuint list = ::glGenLists(1);
    ::glNewList(list, GL_COMPILE);
    ::glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < m.pos.size(); i += 3) {
        ::glNormal3fv(&m.normal[i]);
        ::glColor3f(0.4f, 0.7f, 0.3f);
        ::glVertex3fv(&m.pos[i]);
    }
    ::glEnd();
    ::glEndList();
    return list;
}

// glFinish ends each iteration so that the timed frame includes the GPU's work, not just the
// queuing of commands.
void draw_frames(benchmark::State &state, GLuint list, bool through_layer)
{
    lit_state();
    for (auto _ : state) {
        if (through_layer) {
            sgl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            sgl::glCallList(list);
            sgl::glFinish();
        } else {
            ::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            ::glCallList(list);
            ::glFinish();
        }
    }
    state.counters["triangles"] = (double)(kGrid * kGrid * 2);
    // kIsRate divides the iteration count by elapsed time, giving frames per second.
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

void BM_LitTrianglesLayerList(benchmark::State &state)
{
    setup_view();
    GLuint list = compile_through_layer();
    draw_frames(state, list, true);
    ::glDeleteLists(list, 1);
}

// The terrain as a static mesh: one vertex per grid corner, indexed.
GVL_Mesh *compile_mesh()
{
    const Mesh &m = terrain();
    std::vector<GVL_MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // Keys are exact float positions; a shared corner is computed by the same expressions in each
    // quad, so all its copies collapse to one vertex, 194400 positions becoming 181 * 181 = 32761
    // vertices.
    std::map<std::tuple<float, float, float>, uint32_t> index_of;
    for (size_t i = 0; i < m.pos.size(); i += 3) {
        auto key = std::make_tuple(m.pos[i], m.pos[i + 1], m.pos[i + 2]);
        auto it = index_of.find(key);
        if (it == index_of.end()) {
            // The normal comes from the first occurrence of the position; the colour is fixed with
            // alpha 1, and texture coordinates are zero.
            GVL_MeshVertex v = {{m.pos[i], m.pos[i + 1], m.pos[i + 2]}, {m.normal[i], m.normal[i + 1], m.normal[i + 2]},
                                {0.4f, 0.7f, 0.3f, 1.0f}, {0, 0}};
            it = index_of.emplace(key, uint32_t(vertices.size())).first;
            vertices.push_back(v);
        }
        indices.push_back(it->second);
    }
    // The returned mesh belongs to the caller, who releases it with GVL_mesh_free.
    return GVL_mesh_create(vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
}

void BM_LitTrianglesLayerMesh(benchmark::State &state)
{
    setup_view();
    GVL_Mesh *mesh = compile_mesh();
    // Six indices per quad, which matches indices.size() from compile_mesh.
    int count = kGrid * kGrid * 6;
    lit_state();
    for (auto _ : state) {
        sgl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The index range passed is 0 to 181 * 181 - 1 = 32760, the highest index compile_mesh
        // assigns.
        GVL_mesh_draw(mesh, GL_TRIANGLES, 0, count, 0, (kGrid + 1) * (kGrid + 1) - 1);
        sgl::glFinish();
    }
    GVL_mesh_free(mesh);
    state.counters["triangles"] = (double)(kGrid * kGrid * 2);
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

// Compiling the two forms (the mesh's time includes finding shared vertices).
void BM_CompileLayerList(benchmark::State &state)
{
    setup_view();
    // The list is deleted in each iteration so that lists do not accumulate, and glFinish keeps
    // the driver's compile work inside the timing.
    for (auto _ : state) {
        GLuint list = compile_through_layer();
        sgl::glFinish();
        ::glDeleteLists(list, 1);
    }
}

void BM_CompileLayerMesh(benchmark::State &state)
{
    setup_view();
    for (auto _ : state) {
        GVL_Mesh *mesh = compile_mesh();
        sgl::glFinish();
        GVL_mesh_free(mesh);
    }
}

void BM_LitTrianglesRawList(benchmark::State &state)
{
    setup_view();
    GLuint list = compile_raw();
    draw_frames(state, list, false);
    ::glDeleteLists(list, 1);
}

// Immediate mode each frame: the layer's buffered vertices against GL's own.
void BM_ImmediateQuadsLayer(benchmark::State &state)
{
    setup_view();
    for (auto _ : state) {
        sgl::glBegin(GL_QUADS);
        // 1000 quads of side 0.04 on a 0.05 pitch, 40 columns by 25 rows, with lower-left corners
        // from -1 to 0.95 in x and -1 to 0.2 in y.
        for (int i = 0; i < 1000; i++) {
            float x = (i % 40) * 0.05f - 1, y = (i / 40) * 0.05f - 1;
            sgl::glColor4f(1, 1, 1, 0.5f);
            sgl::glVertex3f(x, y, 0);
            sgl::glVertex3f(x + 0.04f, y, 0);
            sgl::glVertex3f(x + 0.04f, y + 0.04f, 0);
            sgl::glVertex3f(x, y + 0.04f, 0);
        }
        sgl::glEnd();
        sgl::glFinish();
    }
}

void BM_ImmediateQuadsRaw(benchmark::State &state)
{
    setup_view();
    for (auto _ : state) {
        ::glBegin(GL_QUADS);
        for (int i = 0; i < 1000; i++) {
            float x = (i % 40) * 0.05f - 1, y = (i / 40) * 0.05f - 1;
            ::glColor4f(1, 1, 1, 0.5f);
            ::glVertex3f(x, y, 0);
            ::glVertex3f(x + 0.04f, y, 0);
            ::glVertex3f(x + 0.04f, y + 0.04f, 0);
            ::glVertex3f(x, y + 0.04f, 0);
        }
        ::glEnd();
        ::glFinish();
    }
}

// The engine's whole frame with nothing to draw (clear and swap included).
void BM_EmptyFrameLoop(benchmark::State &state)
{
    // Initialised once per process: GVL_hw_shutdown is called first, then the engine's system init
    // in headless mode; this benchmark is registered last, after those that open a context through
    // setup_view.
    static bool initialised = false;
    if (!initialised) {
        GVL_hw_shutdown();
        setenv("GV_ENV_HEADLESS", "1", 0);
        GV_sys_init();
        initialised = true;
    }
    for (auto _ : state) GV_sys_frame();
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

// UseRealTime reports wall-clock time, which includes waiting in glFinish, and MinTime 2.0 runs
// each drawing benchmark for at least two seconds.
BENCHMARK(BM_LitTrianglesLayerList)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LitTrianglesRawList)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LitTrianglesLayerMesh)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CompileLayerList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompileLayerMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImmediateQuadsLayer)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ImmediateQuadsRaw)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EmptyFrameLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
