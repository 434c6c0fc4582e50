// The sound effects' costs in the running game, off-screen in the prairie
// with sound on (SDL's dummy driver): loading the whole sound table, as the
// first frame does, next to reading and parsing the same files with the
// wave codec alone; and the per-frame update with all 32 channels playing,
// next to a whole engine frame, in the same run. Runs on a generated data
// tree: VOLO_DATA (default build/data).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>

#include "bench/support/game_start.h"
#include "devices/sound.h"
#include "engine/core/sys.h"
#include "engine/run/loop.h"
#include "formats/file.h"
#include "formats/wave.h"
#include "game/shell/game_state.h"

namespace {

const char *const kFiles[] = {
    "record.wav",  "helico00.wav", "barn00.wav",  "train00.wav", "exp09.wav",    "missil05.wav",
    "mgun02.wav",  "plane11.wav",  "buoy.wav",    "bird03.wav",  "water04.wav",  "corbac.wav",
    "rooster.wav", "target00.wav", "thunder.wav", "exp01.wav",   "crash00.wav",  "exp20.wav",
    "elec00.wav",  "mission.wav",  "cntdown.wav",
};

void BM_LoadSoundTable(benchmark::State &state)
{
    for (auto _ : state) SoundLoadTable(0);
}

void BM_ReadWavesOnly(benchmark::State &state)
{
    for (auto _ : state) {
        for (const char *file : kFiles) {
            std::vector<uint8_t> bytes;
            WaveSound wave;
            fmt_read_file(file, &bytes);
            wave_read(bytes, file, &wave, nullptr);
            benchmark::DoNotOptimize(wave.data.data());
        }
    }
}

// Every channel busy: sounds around the craft, half of them beyond half
// their range.
void BM_SoundUpdate32(benchmark::State &state)
{
    SoundStopAll();
    for (int i = 0; i < kSoundChannels; i++) {
        const float *p = game.observer.position;
        const float at[3] = {p[0] + 800.0f * (float)(i % 8), p[1], p[2] + 4000.0f * (float)(i / 8)};
        PlayLoopAt(i % 8, at);
    }
    int playing = 0;
    for (int i = 0; i < kSoundChannels; i++) playing += SoundChannelAt(i).state != kChannelFree;
    if (playing != kSoundChannels) state.SkipWithError("not every channel plays");
    for (auto _ : state) SoundUpdate(game.view.channel, game.observer.instance);
    SoundStopAll();
}

void BM_WholeFrame(benchmark::State &state)
{
    for (auto _ : state) GV_sys_frame();
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    game.options.soundOn = 1;
    if (!bench_start_game()) return 1;
    if (chdir("../junk") != 0) return 1;
    benchmark::RegisterBenchmark("LoadSoundTable", BM_LoadSoundTable)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadWavesOnly", BM_ReadWavesOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SoundUpdate32", BM_SoundUpdate32)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("WholeFrame", BM_WholeFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    GV_sys_shutdown();
    return 0;
}
