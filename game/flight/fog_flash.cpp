// Owns the fog flash.
#include "game/flight/fog_flash.h"

#include <cstring>

#include "engine/scene/fog.h"
#include "game/shell/game_state.h"

namespace {

struct FogFlash {
    // A and B are the colours the flashes alternate between, and R is the colour and range the fog
    // returns to at the end.
    float colour[3][4];   // A, B, R
    float range[3];
    float start = 0.0f;
    float total = 0.0f;
    float segment = 0.0f;
    float returnTime = 0.0f;
    int flashes = 0;
    int active = 0;
};
FogFlash g_flash;

enum { kA, kB, kR };
// A B range of -1 makes the far distance run straight from A's range to R's over the whole flash,
// instead of following the segments.
constexpr float kStraightRange = -1.0f;

float blend(float from, float to, float t) { return from + (to - from) * t; }

void apply(const float colour[4], float range)
{
    GV_Fog *fog = nullptr;
    // Without a fog named "HAZE", nothing is changed.
    GV_fog_inq_by_name("HAZE", &fog);
    if (!fog) return;
    GV_fog_set_color(fog, colour);
    GV_fog_set_far(fog, range);
}

} // namespace

void FogFlashStart(const float colourA[4], const float colourB[4], const float colourR[4], float rangeA,
                   float rangeB, float rangeR, int flashes, float flashTime, float returnTime)
{
    FogFlash &f = g_flash;
    memcpy(f.colour[kA], colourA, sizeof f.colour[kA]);
    memcpy(f.colour[kB], colourB, sizeof f.colour[kB]);
    memcpy(f.colour[kR], colourR, sizeof f.colour[kR]);
    f.range[kA] = rangeA, f.range[kB] = rangeB, f.range[kR] = rangeR;
    // A zero or negative count is treated as one flash.
    f.flashes = flashes > 0 ? flashes : 1;
    f.start = game.now;
    f.total = flashTime + returnTime;
    f.segment = flashTime / (float)f.flashes;
    f.returnTime = returnTime;
    f.active = 1;
}

void FogFlashStep()
{
    FogFlash &f = g_flash;
    if (!f.active) return;
    float e = game.now - f.start;
    // Once the total time has passed, or when there is no flash time, the fog is set straight to R
    // and the flash ends.
    if (e > f.total || f.segment <= 0.0f) {
        apply(f.colour[kR], f.range[kR]);
        f.active = 0;
        return;
    }
    // k is the 1-based segment number. Example: flashTime 1 with 4 flashes gives segments of 0.25,
    // and e = 0.6 gives k = 3, blending A toward B at t = 0.4.
    int k = (int)(e / f.segment) + 1;
    int from, to;
    float t;
    if (k <= f.flashes) {
        from = k % 2 ? kA : kB;
        to = k % 2 ? kB : kA;
        t = (e - (float)(k - 1) * f.segment) / f.segment;
    } else {
        // The return starts from the colour the last flash ended on, B after an odd count, and t
        // counts segments from the start of the return.
        from = f.flashes % 2 ? kB : kA;
        to = kR;
        t = (e - (f.total - f.returnTime)) / f.segment;
    }
    float colour[4];
    for (int c = 0; c < 4; c++) colour[c] = blend(f.colour[from][c], f.colour[to][c], t);
    float range = f.range[kB] == kStraightRange ? blend(f.range[kA], f.range[kR], e / f.total)
                                                : blend(f.range[from], f.range[to], t);
    apply(colour, range);
}

int FogFlashActive() { return g_flash.active; }
