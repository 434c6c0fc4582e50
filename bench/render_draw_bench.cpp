// CPU per frame of the draw path, next to OpenSceneGraph drawing the same
// models from the same eye in the same kind of context (an SDL2 off-screen
// GL context of its own in this process), frames interleaved in blocks.
//  1. The 300 x 300 grid imported without structure (one batch of 180,000
//     triangles) in a fresh program: import time and time to its first frame.
//  2. The prairie terrain and town seen from the craft's start, imported as
//     the game imports them and as the viewer does.
//  3. The benchmark terrain grids at four sizes from one fixed eye: CPU per
//     frame against the triangles drawn.
// A frame is timed from buffer swap to buffer swap, each swap followed by
// glFinish so that the rasteriser's threads have finished the frame's work
// before the next frame's clock starts. CPU is the process's (all threads).
//
// Usage: bench_render_draw [--rounds=N] [--frames=N] [--shots=DIR] [DATA_DIR]
// DATA_DIR is the generated data tree (default: "data" beside the program).
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/support/terrain_grid.h"
#include "engine/cmd/cms.h"
#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/core/sys.h"
#include "engine/run/loop.h"
#include "engine/scene/camera.h"
#include "engine/scene/channel.h"
#include "engine/scene/fbf.h"
#include "engine/scene/light.h"
#include "engine/scene/scene.h"
#include "formats/png.h"
#include "formats/sgi.h"
#include "formats/t97.h"
#include "formats/tdf.h"
#include "tools/gvview/banks.h"

#ifdef VOLO_HAVE_OSG
#include <osg/Light>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgUtil/Optimizer>
#include <osgViewer/Viewer>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr float kNear = 2.0f, kFar = 400000.0f;
const float kSun[3] = {0.4f, 1.0f, 0.6f};
const float kAmbient[4] = {0.35f, 0.35f, 0.35f, 1.0f};
const float kErase[4] = {0.55f, 0.7f, 0.9f, 1.0f};

double cpu_seconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

double wall_seconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Run time of this thread and of all the others (the driver's rasteriser
// threads), from the scheduler's exact accounting.
void thread_seconds(double *main_thread, double *others)
{
    *main_thread = *others = 0;
    std::string self = std::to_string(gettid());
    for (const fs::directory_entry &e : fs::directory_iterator("/proc/self/task")) {
        std::ifstream in(e.path() / "schedstat");
        double ns = 0;
        if (!(in >> ns)) continue;
        (e.path().filename() == self ? *main_thread : *others) += ns * 1e-9;
    }
}

struct Model {
    std::string file;     // path
    std::string import;   // the engine's import keywords
};

// One scene to draw: models and an eye (engine coordinates, angles pitch,
// heading, roll).
struct Case {
    std::string name;
    std::vector<Model> models;
    float eye[6];
};

// --- The engine ---------------------------------------------------------------

struct Engine {
    GV_Chn *chn = nullptr;
    GV_Cam *cam = nullptr;
    GV_Lsr *sun = nullptr;
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
};
Engine g_engine;

void engine_open()
{
    setenv("GV_ENV_HEADLESS", "1", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("G_ENV_MSG_VERBOSITY", "ERROR", 0);
    GV_sys_init();
    GV_Fbf *fbf = nullptr;
    GV_fbf_create(&fbf);
    GV_chn_create(&g_engine.chn);
    GV_cam_create(&g_engine.cam);
    GV_lsr_create(&g_engine.sun);
    GV_fbf_apply(fbf, g_engine.chn);
    GV_chn_set_camera(g_engine.chn, g_engine.cam);
    GV_chn_set_erase_color(g_engine.chn, kErase);
    GV_chn_set_near(g_engine.chn, kNear);
    GV_chn_set_far(g_engine.chn, kFar);
    GV_lsr_set_direction(g_engine.sun, kSun);
    GV_lsr_set_ambient(g_engine.sun, kAmbient);
    GV_sys_frame();  // opens the board
    g_engine.window = SDL_GL_GetCurrentWindow();
    g_engine.context = SDL_GL_GetCurrentContext();
}

void engine_current() { SDL_GL_MakeCurrent(g_engine.window, g_engine.context); }

// Imports the models into a scene of their own; returns null on failure.
GV_Scn *engine_scene(const Case &c, int counter)
{
    GV_Scn *scn = nullptr;
    GV_scn_create(&scn);
    GV_scn_add_light(scn, g_engine.sun);
    for (size_t i = 0; i < c.models.size(); i++) {
        std::string name = "BENCH" + std::to_string(counter) + "_" + std::to_string(i);
        std::string command = "import file=" + c.models[i].file + " name=" + name + " " + c.models[i].import;
        void *handle = nullptr;
        if (GVI_cms_execute(command.c_str(), &handle) != 0 || !handle) {
            fprintf(stderr, "bench: the engine cannot import %s\n", c.models[i].file.c_str());
            return nullptr;
        }
        GV_Obi *obi = nullptr;
        GV_obi_create(static_cast<GV_Obd *>(handle), &obi);
        GV_scn_add_object(scn, obi);
    }
    return scn;
}

void engine_look(GV_Scn *scn, const float eye[6])
{
    GV_chn_set_scene(g_engine.chn, scn);
    GV_cam_set_position_rotation(g_engine.cam, 0, eye, eye + 3);
}

void engine_frame()
{
    GV_sys_frame();
    glFinish();
}

int engine_triangles_drawn()
{
    int stats[GV_STAT_COUNT];
    GV_sys_inq_statistics(stats);
    return stats[GV_STAT_POLYGONS_DRAWN];
}

// --- OpenSceneGraph ---------------------------------------------------------------

#ifdef VOLO_HAVE_OSG
// A viewer embedded in an off-screen SDL window of its own, drawing one
// scene with the engine's view and projection (converted to the file's
// Z-up axes: the engine's (x, y, z) is the file's (x, -z, y)).
struct OsgView {
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    osg::ref_ptr<osgViewer::Viewer> viewer;

    bool open(osg::Node *scene, const float view[16], const float projection[16])
    {
        window = SDL_CreateWindow("osg", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return false;
        context = SDL_GL_CreateContext(window);
        if (!context) return false;
        SDL_GL_MakeCurrent(window, context);
        SDL_GL_SetSwapInterval(0);
        viewer = new osgViewer::Viewer;
        viewer->setUpViewerAsEmbeddedInWindow(0, 0, kWidth, kHeight);
        viewer->setThreadingModel(osgViewer::Viewer::SingleThreaded);
        viewer->setSceneData(scene);
        osg::Camera *camera = viewer->getCamera();
        camera->setClearColor(osg::Vec4(kErase[0], kErase[1], kErase[2], kErase[3]));
        camera->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
        const osg::Matrixd axes(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
        camera->setViewMatrix(axes * osg::Matrixd(view));
        camera->setProjectionMatrix(osg::Matrixd(projection));
        viewer->setLightingMode(osg::View::SKY_LIGHT);
        osg::Light *light = viewer->getLight();
        light->setPosition(osg::Vec4(kSun[0], -kSun[2], kSun[1], 0));
        light->setAmbient(osg::Vec4(kAmbient[0], kAmbient[1], kAmbient[2], 1));
        light->setDiffuse(osg::Vec4(0.7f, 0.7f, 0.7f, 1));
        viewer->realize();
        return true;
    }
    void frame()
    {
        SDL_GL_MakeCurrent(window, context);
        viewer->frame();
        SDL_GL_SwapWindow(window);
        glFinish();
    }
    ~OsgView()
    {
        if (!context) return;
        SDL_GL_MakeCurrent(window, context);
        viewer = nullptr;
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
    }
};

osg::ref_ptr<osg::Node> osg_load(const Case &c, bool optimise)
{
    osg::ref_ptr<osg::Group> group = new osg::Group;
    for (const Model &m : c.models) {
        osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFile(m.file);
        if (!node) {
            fprintf(stderr, "bench: OpenSceneGraph cannot read %s\n", m.file.c_str());
            return nullptr;
        }
        group->addChild(node);
    }
    // What its viewer does with a model it loads.
    if (optimise) osgUtil::Optimizer().optimize(group.get());
    return group;
}
#endif

// --- Measuring ------------------------------------------------------------------

struct Series {
    std::string name;
    std::vector<double> cpu_ms;   // per block: CPU per frame
    std::vector<double> wall_ms;  // per block: wall time per frame
    std::vector<double> main_ms;  // per block: the main thread's share of the CPU per frame
};

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

template <typename Frame> void block(Series &s, int frames, Frame frame)
{
    frame();  // settles the switch from the other context
    double m0, t0, m1, t1;
    thread_seconds(&m0, &t0);
    double c0 = cpu_seconds(), w0 = wall_seconds();
    for (int i = 0; i < frames; i++) frame();
    s.cpu_ms.push_back((cpu_seconds() - c0) * 1e3 / frames);
    s.wall_ms.push_back((wall_seconds() - w0) * 1e3 / frames);
    thread_seconds(&m1, &t1);
    s.main_ms.push_back((m1 - m0) * 1e3 / frames);
}

struct Options {
    int rounds = 8;
    int frames = 12;
    fs::path data;
    fs::path shots;  // when set, each side's picture of each case is written there
};

// The picture just drawn in the current context, as a PNG.
void shoot(const Options &o, const std::string &name)
{
    if (o.shots.empty()) return;
    std::vector<unsigned char> rgba(size_t(kWidth) * kHeight * 4), flipped(rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    size_t row = size_t(kWidth) * 4;
    for (int y = 0; y < kHeight; y++) memcpy(&flipped[y * row], &rgba[(kHeight - 1 - y) * row], row);
    std::string file = name;
    std::replace(file.begin(), file.end(), ' ', '_');
    png_write_rgba((o.shots / (file + ".png")).string(), kWidth, kHeight, flipped.data());
}

struct Result {
    double engine_ms = 0, osg_ms = 0;
    int triangles = 0;
};

// Draws the case through the engine and (when built with it) through
// OpenSceneGraph, as loaded and as its viewer optimises it, in alternating
// blocks; prints the medians and the ratios.
Result compare(const Case &c, const Options &o, int counter)
{
    Result r;
    GV_Scn *scn = engine_scene(c, counter);
    if (!scn) return r;
    engine_current();
    engine_look(scn, c.eye);
    engine_frame();
    float view[16], projection[16];
    GV_chn_inq_view_matrix(g_engine.chn, 0, view);
    GV_chn_inq_projection_matrix(g_engine.chn, 0, projection);
    r.triangles = engine_triangles_drawn();
    std::vector<Series> series = {{"engine", {}, {}, {}}};
    std::vector<std::function<void()>> frames = {engine_frame};
#ifdef VOLO_HAVE_OSG
    std::vector<std::unique_ptr<OsgView>> views;
    for (bool optimise : {false, true}) {
        osg::ref_ptr<osg::Node> scene = osg_load(c, optimise);
        auto v = std::make_unique<OsgView>();
        if (!scene || !v->open(scene.get(), view, projection)) continue;
        OsgView *raw = v.get();
        series.push_back({optimise ? "osg optimised" : "osg as loaded", {}, {}, {}});
        frames.push_back([raw] { raw->frame(); });
        views.push_back(std::move(v));
    }
#endif
    for (int round = 0; round < o.rounds; round++) {
        for (size_t k = 0; k < series.size(); k++) {
            // Alternate the order so that neither side always follows the other.
            size_t i = round % 2 ? series.size() - 1 - k : k;
            if (i == 0) engine_current();
            block(series[i], o.frames, frames[i]);
        }
    }
    engine_current();
    for (size_t i = 0; i < series.size(); i++) {
        if (i == 0) engine_current();
        frames[i]();
        shoot(o, c.name + " " + series[i].name);
    }
    engine_current();
    printf("%-22s %8d triangles drawn by the engine\n", c.name.c_str(), r.triangles);
    r.engine_ms = median(series[0].cpu_ms);
    for (const Series &s : series)
        printf("  %-16s CPU %7.2f ms/frame (min %7.2f, main thread %6.2f)  wall %7.2f ms/frame\n", s.name.c_str(),
               median(s.cpu_ms), *std::min_element(s.cpu_ms.begin(), s.cpu_ms.end()), median(s.main_ms),
               median(s.wall_ms));
    for (size_t i = 1; i < series.size(); i++) {
        // The ratio per round, then its median: both sides saw the same load.
        std::vector<double> ratios;
        for (size_t k = 0; k < series[0].cpu_ms.size(); k++) ratios.push_back(series[0].cpu_ms[k] / series[i].cpu_ms[k]);
        printf("  engine / %-13s CPU ratio %.2f (median of %zu rounds)\n", series[i].name.c_str(), median(ratios),
               ratios.size());
        double ms = median(series[i].cpu_ms);
        if (r.osg_ms == 0 || ms < r.osg_ms) r.osg_ms = ms;
    }
    if (series.size() == 1) printf("  OpenSceneGraph: not built in (its development headers were not found)\n");
    fflush(stdout);
    return r;
}

// --- Files ------------------------------------------------------------------------

// The texture banks' images as SGI files, where OpenSceneGraph finds them.
void write_bank_images(const fs::path &bank_file, const fs::path &dir)
{
    std::ifstream in(bank_file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    T97Bank bank;
    if (t97_read(bytes, bank_file.string(), &bank, nullptr) != 0) return;
    for (const T97Record &r : bank.records) {
        SgiImage image;
        if (t97_is_raw_name(r.name)) {
            if (r.components < 1 || r.components > 4) continue;
            image.width = r.width;
            image.height = r.height;
            image.channels = r.components;
            image.pixels = r.pixels;
        } else {
            TdfTexture tex;
            if (t97_glide_texture(r, &tex, nullptr) != 0) continue;
            tdf_level_size(tex, 0, &image.width, &image.height);
            image.channels = 4;
            image.pixels = tdf_level_rgba(tex, 0);
        }
        std::vector<uint8_t> out;
        if (sgi_write(image, {}, &out, nullptr) != 0) continue;
        // Under the name the models' palettes give (the engine finds it without its suffix).
        std::string file = r.name.substr(r.name.find_last_of("/\\") + 1);
        std::ofstream(dir / file, std::ios::binary)
            .write(reinterpret_cast<const char *>(out.data()), long(out.size()));
    }
}

fs::path program_dir()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

Options parse(int argc, char **argv)
{
    Options o;
    o.data = program_dir() / "data";
    for (int i = 1; i < argc; i++) {
        if (!strncmp(argv[i], "--rounds=", 9)) o.rounds = std::max(1, atoi(argv[i] + 9));
        else if (!strncmp(argv[i], "--frames=", 9)) o.frames = std::max(1, atoi(argv[i] + 9));
        else if (!strncmp(argv[i], "--shots=", 8)) o.shots = argv[i] + 8;
        else o.data = argv[i];
    }
    return o;
}

// The grid world's eye: above the grid's corner region, looking across it
// along its diagonal, slightly down. The same for every size.
const float kGridEye[6] = {2000.0f, 900.0f, -2000.0f, -0.12f, -0.785f, 0.0f};

void first_frame_of_single_mesh(const fs::path &grid_file)
{
    engine_current();
    double w0 = wall_seconds(), c0 = cpu_seconds();
    std::string command = "import file=" + grid_file.string() + " name=SINGLE_MESH geometry=on";
    void *handle = nullptr;
    if (GVI_cms_execute(command.c_str(), &handle) != 0 || !handle) {
        fprintf(stderr, "bench: cannot import %s\n", grid_file.c_str());
        return;
    }
    double w1 = wall_seconds(), c1 = cpu_seconds();
    GV_Scn *scn = nullptr;
    GV_scn_create(&scn);
    GV_scn_add_light(scn, g_engine.sun);
    GV_Obi *obi = nullptr;
    GV_obi_create(static_cast<GV_Obd *>(handle), &obi);
    GV_scn_add_object(scn, obi);
    engine_look(scn, kGridEye);
    engine_frame();
    double w2 = wall_seconds(), c2 = cpu_seconds();
    engine_frame();
    double w3 = wall_seconds(), c3 = cpu_seconds();
    printf("single mesh (300 x 300 grid, one batch, 180,000 triangles)\n");
    printf("  import %.0f ms wall (%.0f ms CPU); first frame %.0f ms wall (%.0f ms CPU); next frame %.1f ms wall "
           "(%.1f ms CPU)\n",
           (w1 - w0) * 1e3, (c1 - c0) * 1e3, (w2 - w1) * 1e3, (c2 - c1) * 1e3, (w3 - w2) * 1e3, (c3 - c2) * 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    Options o = parse(argc, argv);
    fs::path prairie = o.data / "prairie";
    if (!fs::exists(prairie / "prater.flt") || !fs::exists(prairie / "t.flt")) {
        fprintf(stderr, "bench_render_draw: no prairie models in %s (run `make data` first)\n", prairie.c_str());
        return 1;
    }
    fs::path tmp = fs::temp_directory_path() / ("draw_bench_" + std::to_string(getpid()));
    fs::create_directories(tmp);
    engine_open();
    printf("%s\n", glGetString(GL_RENDERER));
    printf("CPU per frame at %d x %d, median of %d blocks of %d frames per side\n\n", kWidth, kHeight, o.rounds,
           o.frames);

    // The prairie as the game imports it, with the viewer's texture banks.
    fs::path junk_bank = o.data / "junk" / "junk.t97", prairie_bank = prairie / "prairie.t97";
    fs::current_path(prairie);
    for (const fs::path &bank : {junk_bank, prairie_bank})
        if (fs::exists(bank)) {
            viewer_load_bank(bank.string());
            write_bank_images(bank, tmp);
        }
#ifdef VOLO_HAVE_OSG
    osg::setNotifyLevel(osg::FATAL);
    osgDB::Registry::instance()->getDataFilePathList().push_back(tmp.string());
#endif
    // First, while the render layer's buffers are as a fresh program has them.
    fs::path single = tmp / "grid300.flt";
    bench_write_terrain_grid(300, single.string());
    first_frame_of_single_mesh(single);
    printf("\n");

    // The craft's start, with the models imported as the game imports them,
    // and as the viewer does (no options: each file merged into one definition).
    Case world = {"prairie, game import",
                  {{(prairie / "prater.flt").string(), "structure=on geometry=on lighting=off shading=on"},
                   {(prairie / "t.flt").string(), "structure=on geometry=on"}},
                  {30400.0f, -779.0f, 1195.0f, -0.09f, 1.62f, 0.0f}};
    int counter = 0;
    compare(world, o, counter++);
    Case merged = world;
    merged.name = "prairie, viewer import";
    for (Model &m : merged.models) m.import.clear();
    compare(merged, o, counter++);

    // The grids: the cost per frame against the triangles drawn.
    printf("\nterrain grids (imported without structure, one batch each), eye %g,%g,%g\n", kGridEye[0], kGridEye[1],
           kGridEye[2]);
    std::vector<std::pair<int, Result>> grids;
    for (int n : kBenchGridSizes) {
        fs::path file = tmp / ("grid" + std::to_string(n) + ".flt");
        bench_write_terrain_grid(n, file.string());
        Case c = {"grid " + std::to_string(n) + " x " + std::to_string(n), {{file.string(), "geometry=on"}}, {}};
        std::copy(kGridEye, kGridEye + 6, c.eye);
        grids.push_back({n, compare(c, o, counter++)});
    }
    printf("\n%-10s %12s %12s %14s %16s\n", "grid", "triangles", "drawn", "engine ms", "us per 1000 drawn");
    for (auto &[n, r] : grids)
        printf("%-10d %12d %12d %14.2f %16.2f\n", n, 2 * n * n, r.triangles, r.engine_ms,
               r.triangles ? r.engine_ms * 1e6 / r.triangles : 0.0);

    fs::remove_all(tmp);
    return 0;
}
