// Import time of a large OpenFlight terrain: a quad grid (300 x 300 is the
// reference size) written by our writer and converted by OpenSceneGraph's
// exporter, imported through the import command with a terrain surface,
// next to OpenSceneGraph reading the same file (osgconv) in the same run.
// Smaller grids show how the time grows with the size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

#include "bench/support/terrain_grid.h"
#include "engine/cmd/cms.h"
#include "engine/core/message.h"
#include "engine/core/obd.h"
#include "engine/core/surface.h"
#include "engine/run/loop.h"

namespace {

bool have_osgconv() { return system("command -v osgconv >/dev/null 2>&1") == 0; }

struct Files {
    std::filesystem::path dir;
    std::map<int, std::string> ours;  // grid size -> our writer's file
    std::string osg;                  // OpenSceneGraph's export of the 300 x 300 grid, or empty
};

Files &files()
{
    static Files f = [] {
        Files fs;
        fs.dir = std::filesystem::temp_directory_path() / ("readers_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(fs.dir);
        // Removed at exit (after the statics are gone, so from a plain copy).
        static char remove_at_exit[4096];
        snprintf(remove_at_exit, sizeof remove_at_exit, "%s", fs.dir.c_str());
        std::atexit([] { std::filesystem::remove_all(remove_at_exit); });
        for (int n : kBenchGridSizes) {
            std::string path = (fs.dir / ("grid" + std::to_string(n) + ".flt")).string();
            bench_write_terrain_grid(n, path);
            fs.ours[n] = path;
        }
        if (have_osgconv()) {
            std::string out = (fs.dir / "osg300.flt").string();
            std::string cmd = "osgconv " + fs.ours[300] + " " + out + " >/dev/null 2>&1";
            if (system(cmd.c_str()) == 0) fs.osg = out;
        }
        // The engine, off-screen and quiet below warnings.
        setenv("GV_ENV_HEADLESS", "1", 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("G_ENV_MSG_VERBOSITY", "WARNING", 1);
        GV_sys_init();
        return fs;
    }();
    return f;
}

void import(benchmark::State &state, const std::string &path)
{
    std::string command = "import file=" + path + " name=BENCH_TERRAIN geometry=on";
    long bytes = long(std::filesystem::file_size(path));
    for (auto _ : state) {
        if (GV_cms_execute(command.c_str()) != 0) {
            state.SkipWithError("import failed");
            return;
        }
        state.PauseTiming();
        GV_Obd *obd = nullptr;
        while (GV_obd_inq_by_name("BENCH_TERRAIN", &obd) == 0 && obd) GV_obd_free(obd);
        GVI_sur_init();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_MB"] = double(bytes) / 1e6;
}

void BM_ImportOurGrid(benchmark::State &state) { import(state, files().ours[int(state.range(0))]); }
BENCHMARK(BM_ImportOurGrid)->Arg(75)->Arg(150)->Arg(212)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportOsgExport300(benchmark::State &state)
{
    if (files().osg.empty()) {
        state.SkipWithError("osgconv (OpenSceneGraph) is not installed");
        return;
    }
    import(state, files().osg);
}
BENCHMARK(BM_ImportOsgExport300)->Unit(benchmark::kMillisecond)->UseRealTime();

// OpenSceneGraph reading the same file (and writing its binary form, which
// is quick next to the reading).
void BM_OsgconvReadsOsgExport300(benchmark::State &state)
{
    if (files().osg.empty()) {
        state.SkipWithError("osgconv (OpenSceneGraph) is not installed");
        return;
    }
    std::string out = (files().dir / "read.osgb").string();
    std::string cmd = "osgconv " + files().osg + " " + out + " >/dev/null 2>&1";
    long bytes = long(std::filesystem::file_size(files().osg));
    auto child_cpu = [] {
        rusage u;
        getrusage(RUSAGE_CHILDREN, &u);
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    double before = child_cpu();
    for (auto _ : state)
        if (system(cmd.c_str()) != 0) state.SkipWithError("osgconv failed");
    state.SetBytesProcessed(state.iterations() * bytes);
    // Its processor time (the benchmark's own CPU column sees only this process).
    state.counters["osgconv_cpu_ms"] = (child_cpu() - before) / double(state.iterations());
}
BENCHMARK(BM_OsgconvReadsOsgExport300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();
