// Textures against their peers in the same process: defining a texture from
// an SGI file (search, import, fitting, upload) against reading, decoding,
// rescaling and uploading the same file by hand; finding a texture by name
// among 1000 against a hash map; binding through GV_txr_set_current against
// raw glBindTexture.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/media/image_fit.h"
#include "engine/media/texture.h"
#include "engine/render/environment.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"
#include "formats/sgi.h"

namespace {

// Set by setup and read by both define benchmarks.
std::string g_file;

void setup()
{
    static bool done = false;
    if (done) return;
    setenv("GV_ENV_HEADLESS", "1", 0);
    setenv("G_ENV_MSG_VERBOSITY", "WARNING", 1);  // no "Defining" lines
    // Caps texture size, which is what fits the 300 x 200 picture into 256 x 128.
    setenv("GV_ENV_TEXTURE_SIZE_MAX", "256", 1);
    GVL_hw_open_context();
    GVI_env_reset();
    GVI_txr_init();
    // A 300 x 200 RGB picture, run-length stored: defined as 256 x 128.
    SgiImage img;
    img.width = 300;
    img.height = 200;
    img.channels = 3;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 300; x++) img.pixels.insert(img.pixels.end(), {uint8_t(x), uint8_t(y), uint8_t(x / 16 * 16)});
    std::vector<uint8_t> bytes;
    sgi_write(img, {true, 1}, &bytes, nullptr);
    // A fixed name in the temp directory, written again on each run.
    g_file = (std::filesystem::temp_directory_path() / "media_bench_300x200.rgb").string();
    std::ofstream(g_file, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    done = true;
}

void BM_DefineFromFile_Engine(benchmark::State &state)
{
    setup();
    GV_Txr *t;
    GV_txr_create(&t);
    // One texture object is given the file name and defined again in each iteration.
    for (auto _ : state) {
        GV_txr_set_file_name(t, g_file.c_str());
        if (GV_txr_define(t) != 0) state.SkipWithError("define failed");
    }
    // Waits for queued uploads before the texture is freed.
    sgl::glFinish();
    GV_txr_free(t);
}
BENCHMARK(BM_DefineFromFile_Engine)->Unit(benchmark::kMicrosecond);

void BM_DefineFromFile_ByHand(benchmark::State &state)
{
    setup();
    GLuint id;
    ::glGenTextures(1, &id);
    // Allocated once: 256 · 128 · 3 = 98304 bytes, the fixed target size that matches the engine's
    // fitted result.
    std::vector<uint8_t> fitted(256 * 128 * 3);
    for (auto _ : state) {
        std::ifstream in(g_file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        SgiImage img;
        sgi_read(bytes, g_file, &img, nullptr);
        // Rescales with the engine's own bilinear routine, so the two versions differ in file
        // handling and upload, not in filtering.
        GVI_rescale_bilinear(img.pixels.data(), 300, 200, 3, fitted.data(), 256, 128);
        ::glBindTexture(GL_TEXTURE_2D, id);
        ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, 256, 128, 0, GL_RGB, GL_UNSIGNED_BYTE, fitted.data());
    }
    ::glFinish();
    ::glDeleteTextures(1, &id);
    GVL_sgl_reset_state();
}
BENCHMARK(BM_DefineFromFile_ByHand)->Unit(benchmark::kMicrosecond);

std::vector<GV_Txr *> &many_textures()
{
    // A thousand textures named TEXTURE_0 to TEXTURE_999, created once and only named, never
    // defined.
    static std::vector<GV_Txr *> list;
    if (list.empty()) {
        for (int i = 0; i < 1000; i++) {
            GV_Txr *t;
            GV_txr_create(&t);
            GV_txr_set_name(t, ("TEXTURE_" + std::to_string(i)).c_str());
            list.push_back(t);
        }
    }
    return list;
}

void BM_LookupByName_Engine(benchmark::State &state)
{
    setup();
    many_textures();
    int i = 0;
    for (auto _ : state) {
        GV_Txr *t;
        // The names cycle through all 1000. Building the string is part of both lookup benchmarks,
        // so its cost is shared by both.
        std::string name = "TEXTURE_" + std::to_string(i++ % 1000);
        GV_txr_inq_by_name(name.c_str(), &t);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_LookupByName_Engine);

void BM_LookupByName_HashMap(benchmark::State &state)
{
    setup();
    std::unordered_map<std::string, GV_Txr *> map;
    int k = 0;
    // Filled from the same list under the same names, outside the timed loop.
    for (GV_Txr *t : many_textures()) map["TEXTURE_" + std::to_string(k++)] = t;
    int i = 0;
    for (auto _ : state) {
        std::string name = "TEXTURE_" + std::to_string(i++ % 1000);
        auto it = map.find(name);
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_LookupByName_HashMap);

std::vector<GV_Txr *> &two_defined()
{
    static std::vector<GV_Txr *> two;
    // Static and shared by both textures, so the pixel buffer outlives this function.
    static std::vector<uint8_t> px(64 * 64 * 3, 200);
    if (two.empty())
        for (int i = 0; i < 2; i++) {
            GV_Image img{(int)sizeof(GV_Image), 0, 64, 64, (int)px.size(), px.data(), GV_PIXEL_RGB, {0, 0}};
            GV_Txr *t;
            GV_txr_create(&t);
            GV_txr_set_image(t, &img);
            GV_txr_define(t);
            two.push_back(t);
        }
    return two;
}

void BM_Bind_Engine(benchmark::State &state)
{
    setup();
    auto &two = two_defined();
    int i = 0;
    // Alternating between the two textures makes every call change the binding.
    for (auto _ : state) GV_txr_set_current(two[i++ & 1]);
    // Leaves no texture current for the benchmarks that follow.
    GV_txr_set_current(nullptr);
}
BENCHMARK(BM_Bind_Engine);

void BM_Bind_RawGL(benchmark::State &state)
{
    setup();
    auto &two = two_defined();
    unsigned ids[2];
    // The engine's own GL ids, so the raw version binds the same textures.
    GV_txr_inq_gl_id(two[0], &ids[0]);
    GV_txr_inq_gl_id(two[1], &ids[1]);
    int i = 0;
    // Each iteration sets the environment mode, binds and enables: three GL calls set against one
    // GV_txr_set_current.
    for (auto _ : state) {
        ::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        ::glBindTexture(GL_TEXTURE_2D, ids[i++ & 1]);
        ::glEnable(GL_TEXTURE_2D);
    }
    ::glDisable(GL_TEXTURE_2D);
    GVL_sgl_reset_state();
}
BENCHMARK(BM_Bind_RawGL);

} // namespace

// Supplies main for the benchmarks registered above.
BENCHMARK_MAIN();
