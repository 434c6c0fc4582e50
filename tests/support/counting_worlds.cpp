/*
 * Swaps the world table for stub rows whose Load, Unload and Populate only count their calls per
 * world in g_world_calls, so tests can tell which routines ran and how often.
 */
#include "tests/support/counting_worlds.h"

#include "game/worlds/world_table.h"

WorldCalls g_world_calls;

namespace {
template <int W> WorldEntry counting_row()
{
    WorldEntry e = {};
    e.attractTrack = -1;
    e.Load = [] { g_world_calls.load[W]++; };
    e.Unload = [] { g_world_calls.unload[W]++; };
    e.Populate = [] { return ++g_world_calls.populate[W], 0; };
    return e;
}
} // namespace

void install_counting_worlds()
{
    if (EnteredWorld() != -1) UnloadWorld(EnteredWorld());
    WorldRow(kCanyon) = counting_row<kCanyon>();
    WorldRow(kTunnel) = counting_row<kTunnel>();
    WorldRow(kPrairie) = counting_row<kPrairie>();
    WorldRow(kWater) = counting_row<kWater>();
    WorldRow(kChicago) = counting_row<kChicago>();
    // Zeroed last, so the unload of the entered world above is not counted.
    g_world_calls = {};
}
