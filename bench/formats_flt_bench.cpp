// OpenFlight reading speed on a large terrain: a 300 x 300 quad grid, as our
// writer writes it and as OpenSceneGraph's exporter writes it, next to
// OpenSceneGraph reading the same file (osgconv, one run) in the same process
// run. Throughput is reported as bytes per second of file.
#include "formats/openflight.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "bench/support/terrain_grid.h"

namespace {

// Reference grid size: the files from files() and the write benchmark use 300 x 300 quads, while
// BM_FltReadGridSize passes its own sizes.
constexpr int GRID = 300;

// Builds the textured grid in memory. Both files() and BM_FltWriteGrid call it with the default
// size, so every benchmark based on our writer sees the same grid.
FltFile make_grid(int n = GRID) { return bench_terrain_grid(n, {.textured = true}); }

// Built once by files(), shared by all the benchmarks that read the reference grid, and its
// directory is removed at the end of main.
struct Files {
    std::filesystem::path dir;
    std::vector<uint8_t> ours;         // our writer's file
    // Stays empty when osgconv is missing or fails, and read_bench then skips.
    std::vector<uint8_t> osg;          // OpenSceneGraph's export of the same grid (empty without osgconv)
    bool have_osgconv = false;
};

// Reads the whole file into memory. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> slurp(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Files &files()
{
    // A function-local static initialised by a lambda, so the files are written and converted on
    // the first call only. That call comes from a benchmark function before its timed loop.
    static Files f = [] {
        Files fs;
        // The process id in the name keeps runs started at the same time from sharing a directory.
        fs.dir = std::filesystem::temp_directory_path() / ("flt_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(fs.dir);
        FltFile grid = make_grid();
        flt_write(grid, &fs.ours, nullptr);
        // Our bytes also go to disk, because osgconv and BM_FltReadGridFromDisk read grid.flt from
        // there.
        std::ofstream(fs.dir / "grid.flt", std::ios::binary)
            .write(reinterpret_cast<const char *>(fs.ours.data()), long(fs.ours.size()));
        // Through the shell, `command -v` returns 0 only when osgconv is on the path.
        fs.have_osgconv = system("command -v osgconv >/dev/null 2>&1") == 0;
        if (fs.have_osgconv) {
            // Changing into the directory makes osgconv's relative input and output names resolve
            // there.
            std::string cmd = "cd " + fs.dir.string() + " && osgconv -O preserveFace grid.flt osg_grid.flt >/dev/null 2>&1";
            if (system(cmd.c_str()) == 0) fs.osg = slurp(fs.dir / "osg_grid.flt");
        }
        fprintf(stderr, "grid file: %.1f MB (ours), %.1f MB (OpenSceneGraph's export)\n", fs.ours.size() / 1e6,
                fs.osg.size() / 1e6);
        return fs;
    }();
    return f;
}

// Parses from a buffer already in memory, so only the reader is timed, not file input.
void read_bench(benchmark::State &state, const std::vector<uint8_t> &bytes)
{
    if (bytes.empty()) {
        state.SkipWithError("file not available (osgconv missing?)");
        return;
    }
    long triangles = 0;
    for (auto _ : state) {
        FltFile f;
        // A failed parse marks the benchmark as failed.
        if (flt_read(bytes, "grid.flt", &f, nullptr) != 0) state.SkipWithError("read failed");
        // The bytes never change, so the last iteration's count stands for all of them.
        triangles = flt_count(f).triangles;
        benchmark::DoNotOptimize(f);
    }
    // Throughput counts the whole file once per iteration: 10 iterations of a 5 MB file report 50
    // MB.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["triangles"] = double(triangles);
}

void BM_FltReadGrid(benchmark::State &state) { read_bench(state, files().ours); }
void BM_FltReadGridOsgExport(benchmark::State &state) { read_bench(state, files().osg); }

// Reading time against grid size (n x n quads): linear in the file's size.
void BM_FltReadGridSize(benchmark::State &state)
{
    std::vector<uint8_t> bytes;
    // The file for this size is written once, outside the timed loop; range(0) is the grid's n.
    flt_write(make_grid(int(state.range(0))), &bytes, nullptr);
    for (auto _ : state) {
        FltFile f;
        flt_read(bytes, "grid.flt", &f, nullptr);
        benchmark::DoNotOptimize(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    // Showing the size lets time per MB be compared across the registered sizes.
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

void BM_FltReadGridFromDisk(benchmark::State &state)
{
    // Each iteration reads the file from disk and then parses it, so file input is part of the
    // time.
    std::filesystem::path p = files().dir / "grid.flt";
    for (auto _ : state) {
        std::vector<uint8_t> bytes = slurp(p);
        FltFile f;
        flt_read(bytes, "grid.flt", &f, nullptr);
        benchmark::DoNotOptimize(f);
    }
    // Our in-memory bytes have the same size as grid.flt on disk.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files().ours.size()));
}

void BM_FltWriteGrid(benchmark::State &state)
{
    FltFile grid = make_grid();
    // The output buffer is reused across iterations, and its final size gives the byte count.
    std::vector<uint8_t> out;
    for (auto _ : state) {
        flt_write(grid, &out, nullptr);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

// OpenSceneGraph reading the same file: osgconv to its own binary format,
// so that the write costs little next to the read.
void BM_OsgconvReadGrid(benchmark::State &state)
{
    if (!files().have_osgconv) {
        state.SkipWithError("osgconv not installed");
        return;
    }
    // Each run starts a whole osgconv process, so its startup and its write of the .osgb file are
    // included.
    std::string cmd = "cd " + files().dir.string() + " && osgconv grid.flt out.osgb >/dev/null 2>&1";
    for (auto _ : state)
        if (system(cmd.c_str()) != 0) state.SkipWithError("osgconv failed");
    // Counted against grid.flt, the file osgconv reads.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files().ours.size()));
}

} // namespace

// Wall-clock time throughout, because the osgconv benchmark's work happens in a child process.
BENCHMARK(BM_FltReadGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FltReadGridOsgExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FltReadGridSize)->Arg(75)->Arg(150)->Arg(212)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FltReadGridFromDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FltWriteGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
// Two fixed iterations, since each one starts a process.
BENCHMARK(BM_OsgconvReadGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the benchmarks have finished with the files.
    std::filesystem::remove_all(files().dir);
    return 0;
}
