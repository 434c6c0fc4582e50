// Owns the radar display.
#include "game/shell/radar.h"

#include <cmath>

#include "engine/core/obi.h"
#include "engine/scene/channel.h"
#include "game/shell/draw2d.h"
#include "game/shell/game_state.h"

namespace {

// Near scale is one radar unit per 75000 view units, far scale one per 175000. A view x of 15000
// plots at 0.2 near, which is outside 0.17, and at about 0.0857 far.
constexpr float kNearScale = 1.0f / 75000.0f;
constexpr float kFarScale = 1.0f / 175000.0f;
constexpr float kNearHalfWidth = 0.17f, kNearHalfHeight = 0.22f;
constexpr float kFarHalfWidth = 0.19f, kFarHalfHeight = 0.245f;
constexpr float kNearAspect = 1.2941176f;  // kNearHalfHeight / kNearHalfWidth
// Markers are placed relative to this radar centre in overlay coordinates.
constexpr float kCentreX = -0.7229f, kCentreY = -0.637f;

constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

void square(float x, float y, float x0, float y0, float x1, float y1, const float rgba[4])
{
    FillRect(x + x0, y + y0, x + x1, y + y1, rgba);
}

void diamond(float x, float y, const float corners[4][2], const float rgba[4])
{
    float q[4][2];
    for (int i = 0; i < 4; i++) {
        q[i][0] = x + corners[i][0];
        q[i][1] = y + corners[i][1];
    }
    FillQuad(q, rgba);
}

} // namespace

bool PlaceRadarMarker(float vx, float vz, int kind, RadarMarker *marker)
{
    // y is the negated view z, so a negative z plots upward.
    float x = vx * kNearScale, y = -vz * kNearScale;
    // Inside the near rectangle the marker keeps its own kind.
    if (std::fabs(x) <= kNearHalfWidth && std::fabs(y) <= kNearHalfHeight) {
        *marker = {x, y, kind};
        return true;
    }
    x = vx * kFarScale;
    y = -vz * kFarScale;
    // Beyond the far rectangle there is no marker at all.
    if (std::fabs(x) > kFarHalfWidth || std::fabs(y) > kFarHalfHeight) return false;
    // Every far-scaled marker becomes kRadarFar. One that would land inside the near rectangle is
    // pushed out to its edge; one already between the two rectangles stays where it is.
    if (std::fabs(x) < kNearHalfWidth && std::fabs(y) < kNearHalfHeight) {
        // Out along its bearing onto the near rectangle's edge.
        if (kNearAspect * std::fabs(x) <= std::fabs(y)) {
            float edge = std::copysign(kNearHalfHeight, y);
            x *= edge / y;
            y = edge;
        } else {
            float edge = std::copysign(kNearHalfWidth, x);
            y *= edge / x;
            x = edge;
        }
    }
    *marker = {x, y, kRadarFar};
    return true;
}

void DrawRadarMarker(const RadarMarker &m)
{
    const float x = m.x + kCentreX, y = m.y + kCentreY;
    switch (m.kind) {
    case kRadarGround: {
        const float green[4] = {0.0f, 0.9f, 0.0f, 1.0f};
        // Each marker is a black shape offset down and right as a shadow, with the coloured shape
        // drawn over it.
        square(x, y, -0.004f, -0.012f, 0.012f, 0.004f, kBlack);
        square(x, y, -0.008f, -0.008f, 0.008f, 0.008f, green);
        break;
    }
    case kRadarAir: {
        const float shadow[4][2] = {{0.004f, -0.014f}, {0.014f, -0.004f}, {0.004f, 0.006f}, {-0.006f, -0.004f}};
        const float shape[4][2] = {{0.0f, -0.01f}, {0.01f, 0.0f}, {0.0f, 0.01f}, {-0.01f, 0.0f}};
        const float blue[4] = {0.5f, 0.5f, 1.0f, 1.0f};
        diamond(x, y, shadow, kBlack);
        diamond(x, y, shape, blue);
        break;
    }
    case kRadarProjectile:
    case kRadarFar: {
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        square(x, y, -0.002f, -0.01f, 0.01f, 0.002f, kBlack);
        // Far markers draw their inner square black on the black shadow; projectiles draw theirs
        // red.
        square(x, y, -0.006f, -0.006f, 0.006f, 0.006f, m.kind == kRadarFar ? kBlack : red);
        break;
    }
    default: break;
    }
}

void DrawRadar(const RadarEntry *entries, int count)
{
    float view[16];
    // Nothing is drawn when there are no entries or the channel's view matrix cannot be read.
    if (count <= 0 || GV_chn_inq_view_matrix(game.view.channel, 0, view) != 0) return;
    for (int i = 0; i < count; i++) {
        int valid = 0;
        GV_obi_inq_valid(entries[i].instance, &valid);
        // Entries whose instance is no longer valid are skipped.
        if (!valid) continue;
        const float *w = GVI_obi_world_matrix(entries[i].instance);
        // Row vectors: the view position is the world position times the view matrix.
        float vx = w[12] * view[0] + w[13] * view[4] + w[14] * view[8] + view[12];
        // Only the view x and z are used, so a contact's height has no effect on where it appears.
        float vz = w[12] * view[2] + w[13] * view[6] + w[14] * view[10] + view[14];
        RadarMarker marker;
        if (PlaceRadarMarker(vx, vz, entries[i].kind, &marker)) DrawRadarMarker(marker);
    }
}
