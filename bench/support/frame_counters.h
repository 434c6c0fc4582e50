// The counters a benchmark of whole frames reports: frames per second, and
// the polygons drawn of those in the scene on the last frame.
#pragma once

#include <benchmark/benchmark.h>

#include "engine/core/sys.h"

inline void BenchReportFrames(benchmark::State &state)
{
    int counters[GV_STAT_COUNT] = {};
    GV_sys_inq_statistics(counters);
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["drawn"] = counters[GV_STAT_POLYGONS_DRAWN];
    state.counters["in_scene"] = counters[GV_STAT_POLYGONS_TOTAL];
}
