// Owns the target list, the radar reports, the lock state and the drawing
// of the markers and the reticle.
#include "game/flight/targeting.h"

#include <cmath>

#include "engine/core/message.h"
#include "engine/core/obi.h"
#include "engine/scene/channel.h"
#include "game/flight/angles.h"
#include "game/flight/object_state.h"
#include "game/shell/draw2d.h"
#include "game/shell/game_state.h"

namespace {

constexpr float kTargetRange = 25000.0f;
constexpr float kMarkerStart = 200.0f, kMarkerShrink = 0.6f, kMarkerMin = 8.0f, kMarkerScale = 300000.0f;
constexpr float kBracket = 5.0f;
constexpr float kLockWithin = 4.0f;
const float kMarkerColour[4] = {0.588f, 1.0f, 0.0f, 0.4f};
const float kReticleColour[4] = {0.588f, 1.0f, 0.0f, 0.5f};
const float kReticleShadow[4] = {0.294f, 0.5f, 0.0f, 0.5f};

// Holds the per-frame target and radar lists, which AddTarget and ReportRadar fill up to 20 each
// and ClearTargets and ClearRadar empty. It also holds the lock state, which persists across
// frames so the reticle's position carries over.
struct Targeting {
    GV_Obi *targets[kMaxTargets] = {};
    int targetCount = 0;
    RadarEntry radar[kMaxRadarReports] = {};
    int radarCount = 0;
    LockState lock = {};
};
// Holds the module's only instance of this state, so every function here reads and writes the same
// lists and lock.
Targeting g_targeting;

// A line between two pixels of the 640 x 480 screen.
void line(float x0, float y0, float x1, float y1, const float rgba[4])
{
    // Converts each end from 640 x 480 pixels to overlay coordinates before drawing.
    DrawLine(PixelToOverlayX(x0), PixelToOverlayY(y0), PixelToOverlayX(x1), PixelToOverlayY(y1), rgba);
}

// Four corner brackets around (x, y), each two short lines pointing inwards.
void draw_marker(float x, float y, float s)
{
    // cx and cy take the values -1 and +1, giving the four corners (x±s, y±s). Each arm runs 5
    // pixels back towards the centre; for example, the corner (x+s, y+s) draws to x+s-5 and to
    // y+s-5.
    for (int cx = -1; cx <= 1; cx += 2)
        for (int cy = -1; cy <= 1; cy += 2) {
            float px = x + cx * s, py = y + cy * s;
            line(px, py, px - cx * kBracket, py, kMarkerColour);
            line(px, py, px, py - cy * kBracket, kMarkerColour);
        }
}

void draw_reticle(float x, float y, bool locked)
{
    // Draws four arms, each from 6 to 30 pixels off the centre. When locked it adds a small corner
    // mark, then draws the shadow copies one pixel offset.
    line(x - 30, y, x - 6, y, kReticleColour);
    line(x, y - 30, x, y - 6, kReticleColour);
    line(x + 6, y, x + 30, y, kReticleColour);
    line(x, y + 6, x, y + 30, kReticleColour);
    if (locked) {
        line(x - 12, y - 20, x - 17, y - 20, kReticleColour);
        line(x - 17, y - 20, x - 17, y - 10, kReticleColour);
    }
    line(x - 29, y + 1, x - 5, y + 1, kReticleShadow);
    line(x + 1, y - 29, x + 1, y - 5, kReticleShadow);
    line(x + 7, y + 1, x + 31, y + 1, kReticleShadow);
    line(x + 1, y + 7, x + 1, y + 31, kReticleShadow);
}

// One axis of the reticle's move: 16 pixels while farther, then 3, then the
// rest.
float reticle_step(float d)
{
    // Examples: d = -20 gives -16, d = 5 gives 3, and d = 2 gives 2, which lands exactly on the
    // target.
    float a = std::fabs(d);
    float s = a > 16.0f ? 16.0f : a > 3.0f ? 3.0f : a;
    return d < 0.0f ? -s : s;
}

// The view and projection of the channel's world slot, multiplied (row
// vectors: clip = point x view x projection).
bool view_projection(float m[16])
{
    float view[16], projection[16];
    // If either matrix query fails, the function returns false, and SelectTarget then leaves no
    // candidate.
    if (GV_chn_inq_view_matrix(game.view.channel, 0, view) != 0 ||
        GV_chn_inq_projection_matrix(game.view.channel, 0, projection) != 0)
        return false;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            float sum = 0.0f;
            // Computes m[4r+c] as the sum over k of view[4r+k] times projection[4k+c].
            for (int k = 0; k < 4; k++) sum += view[4 * r + k] * projection[4 * k + c];
            m[4 * r + c] = sum;
        }
    return true;
}

} // namespace

void AddTarget(GV_Obi *obi)
{
    Targeting &t = g_targeting;
    // Targets past the 20th are dropped silently. In sissy mode nothing is listed, so nothing can
    // ever lock.
    if (game.options.sissyMode || t.targetCount >= kMaxTargets) return;
    t.targets[t.targetCount++] = obi;
}

int TargetWhenDrawn(GV_Obi *obi, void *)
{
    AddTarget(obi);
    return 0;
}

void ReportRadar(GV_Obi *obi, int kind)
{
    Targeting &t = g_targeting;
    // While the overlay is off, radar reports are dropped rather than queued.
    if (!game.run.hudOn || t.radarCount >= kMaxRadarReports) return;
    t.radar[t.radarCount++] = {kind, obi};
}

void ClearTargets() { g_targeting.targetCount = 0; }
void ClearRadar() { g_targeting.radarCount = 0; }
int TargetCount() { return g_targeting.targetCount; }

const RadarEntry *RadarReports(int *count)
{
    *count = g_targeting.radarCount;
    return g_targeting.radar;
}

float MarkerSize(float size, float age)
{
    // Example: with size 30 and age 0.3, the result is (200-30)*0.3/0.6 + 30 = 115. At age 0 it is
    // 200, and from age 0.6 on it is 30.
    return age < kMarkerShrink ? (kMarkerStart - size) * (kMarkerShrink - age) / kMarkerShrink + size : size;
}

void SelectTarget()
{
    Targeting &t = g_targeting;
    LockState &lock = t.lock;
    // The candidate is reset first, so a failed matrix query or a frame with no visible target
    // leaves none.
    lock.candidate = nullptr;
    float m[16];
    if (!view_projection(m)) return;
    float best = 100000.0f;
    const float *c = game.observer.position;
    for (int i = 0; i < t.targetCount; i++) {
        GV_Obi *obi = t.targets[i];
        float p[3];
        if (GV_obi_inq_position(obi, p) != 0) continue;
        if (ApproxDistance(c[0] - p[0], c[1] - p[1], c[2] - p[2]) > kTargetRange) continue;
        // ex, ey and ez are the clip-space x, y and w; column 3 of m gives w.
        float ex = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
        float ey = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
        float ez = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
        // Behind the eye (ez below 0) the division would put it on screen
        // mirrored.
        if (ez <= 0.0f) continue;
        // Maps the divided coordinates from -1..1 onto 0..640 and 0..480.
        float sx = ex * 320.0f / ez + 320.0f, sy = ey * 240.0f / ez + 240.0f;
        if (sx < 0.0f || sx >= 640.0f || sy < 0.0f || sy >= 480.0f) continue;
        if (game.run.hudOn) {
            float size = kMarkerScale / ez;
            if (size < kMarkerMin) size = kMarkerMin;
            // Instances without an ObjectState get a huge age, so MarkerSize returns the plain
            // size. A firstMarked value below 1 means the instance has not been marked yet.
            float age = 1.0e9f;
            if (ObjectState *s = ObjectStateOf(obi)) {
                if (s->firstMarked < 1.0f) s->firstMarked = game.now;
                age = game.now - s->firstMarked;
            }
            draw_marker(sx, sy, MarkerSize(size, age));
        }
        // Candidates are ranked by |ex|+|ey|, taken before the division by ez; the smallest value
        // wins, and it must be under 100000.
        float off = std::fabs(ex) + std::fabs(ey);
        if (off < best) {
            best = off;
            lock.candidate = obi;
            lock.candidateX = sx, lock.candidateY = sy;
        }
    }
}

void LockStep()
{
    LockState &lock = g_targeting.lock;
    // With no target or no candidate, the lock is dropped and the reticle is neither moved nor
    // drawn.
    if (g_targeting.targetCount == 0 || !lock.candidate) {
        lock.locked = nullptr;
        return;
    }
    if (lock.candidate != lock.locked) {
        // dx and dy are measured before the step, so locking is decided on last frame's gap.
        float dx = lock.candidateX - lock.reticleX, dy = lock.candidateY - lock.reticleY;
        lock.reticleX += reticle_step(dx);
        lock.reticleY += reticle_step(dy);
        bool close = std::fabs(dx) < kLockWithin && std::fabs(dy) < kLockWithin;
        // A new candidate drops any previous lock at once, even before the reticle arrives.
        lock.locked = close ? lock.candidate : nullptr;
        if (lock.locked)
            G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "locked %s at (%.0f, %.0f)\n", GVI_obi_name(lock.locked),
                  lock.candidateX, lock.candidateY);
    }
    // Once the candidate is locked, the reticle snaps to it every frame and follows it.
    if (lock.candidate == lock.locked) lock.reticleX = lock.candidateX, lock.reticleY = lock.candidateY;
    if (game.run.hudOn) draw_reticle(lock.reticleX, lock.reticleY, lock.locked != nullptr);
}

GV_Obi *LockedTarget() { return g_targeting.lock.locked; }

// Returns a mutable reference, so callers can move the reticle or clear the lock directly.
LockState &Lock() { return g_targeting.lock; }
