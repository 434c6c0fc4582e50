// Owns the prairie's moving scenery: mast lights, train, random planes,
// sky, blimp and the waving figure.
#include "game/worlds/prairie_animation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "devices/sound.h"
#include "engine/core/obi.h"
#include "game/flight/object_state.h"
#include "game/flight/threats/threats.h"
#include "game/shell/game_state.h"
#include "game/worlds/instance_removal.h"
#include "game/worlds/prairie_events.h"
#include "game/worlds/texture_sequence.h"
#include "game/worlds/timed_events.h"
#include "game/worlds/world_positions.h"

namespace {

// The masts' lights: each step of the pattern is off for 3 frames (0), on
// for 3 (1) or on for 6 (2), and the pattern goes round.
constexpr int kLightPattern[53] = {1, 2, 0, 0, 2, 2, 0, 2, 2, 2, 0, 1, 2, 1, 0, 2, 0, 0, 2, 2, 0, 1, 1, 0, 2, 1, 2,
                                   1, 0, 1, 2, 1, 0, 2, 2, 2, 0, 1, 1, 1, 0, 2, 2, 2, 0, 1, 1, 2, 1, 0, 2, 0, 0};

// The train moves this much a frame until it is inside the hill.
constexpr float kTrainStep = 100.0f, kTrainGone = 15000.0f;
// The train is heard from when it passes this offset, near the craft's start.
constexpr float kTrainHeardAt = 3500.0f;

constexpr int kMaxRandomPlanes = 2, kRandomPlaneChance = 900;
constexpr float kCloudTurn = 0.001f;
constexpr float kBlimpPeriod = 18.0f, kQuarterTurn = 1.57075f;

InstanceRef part_ref(GV_Obi *obi, const char *path)
{
    GV_Obi *part = nullptr;
    if (obi) GV_obi_inq_by_path(obi, path, &part);
    return part ? RefTo(part) : InstanceRef{};
}

// The figure's clips of its sequence: the frames, and how often (of 100)
// the figure chooses it when it starts moving again.
struct Clip {
    int first, last, weight;
};
constexpr Clip kHeyClips[3] = {{0, 18, 80}, {19, 63, 20}, {64, 84, 0}};
constexpr int kDanceClip = 2;  // only a fire button held near the figure starts it
constexpr float kPauseMax = 15.0f;
constexpr int kRestartChance = 4;  // of 101, each paused frame
constexpr float kNotStarted = -1.0f;
constexpr int kPausing = -1;

// The figure's state, the draw data of ".../hey". It is the prairie's own
// (untagged, never freed with the instance): the figure is a part of the
// town, which a world's clear frees without looking at its parts' blocks.
struct HeyFigure {
    Sequence *sequence;
    float startTime;  // kNotStarted: a clip is chosen at the next frame
    int currentClip;  // kPausing between clips
    int heldFrame;    // the frame shown while pausing
};

struct Animation {
    HeyFigure hey = {};
    int lightCountdown = 0;
    int lightIndex = 0;
    int lightsOn = 0;
    InstanceRef lights[3][2] = {};  // each mast's ".../lit" and ".../lit4"
    InstanceRef train[2] = {};      // ".../tra", ".../tralit"
    InstanceRef cloud = {};
};
Animation g_animation;

int choose_clip()
{
    int r = rand() % 100, sum = 0;
    for (int k = 0; k < 3; k++) {
        if (r >= sum && r < sum + kHeyClips[k].weight) return k;
        sum += kHeyClips[k].weight;
    }
    return 0;
}

bool dance_requested()
{
    const positions::Column &c = positions::kHeyColumn;
    const float centre[3] = {(float)c.centre.x, (float)c.centre.y, (float)c.centre.z};
    return (game.controls.buttons & (kButtonGun | kButtonMissile)) &&
           InColumn(game.observer.position, centre, (float)c.half);
}

// Chooses what the figure does while it is not playing a clip.
void between_clips(HeyFigure &h)
{
    if (h.startTime == kNotStarted) {
        h.startTime = game.now;
        h.currentClip = choose_clip();
    } else if (rand() % 101 < kRestartChance || game.now - h.startTime > kPauseMax) {
        h.startTime = kNotStarted;
    }
    if (dance_requested()) {
        h.startTime = game.now;
        h.currentClip = kDanceClip;
    }
}

// The frame of the clip playing; at its end the figure pauses on its last
// frame (after the dance it stops for the run).
int clip_frame(HeyFigure &h)
{
    const Clip &clip = kHeyClips[h.currentClip];
    int frame = clip.first + (int)((game.now - h.startTime) * h.sequence->framesPerSecond);
    if (frame <= clip.last) return frame;
    if (h.currentClip == kDanceClip) SequencePlay(h.sequence, 0);
    h.heldFrame = clip.last;
    h.currentClip = kPausing;
    h.startTime = game.now;
    return h.heldFrame;
}

} // namespace

void PrepareAnimation(GV_Obi *town, GV_Obi *const masts[3])
{
    for (int i = 0; i < 3; i++) {
        g_animation.lights[i][0] = part_ref(masts[i], ".../lit");
        g_animation.lights[i][1] = part_ref(masts[i], ".../lit4");
    }
    g_animation.train[0] = part_ref(town, ".../tra");
    g_animation.train[1] = part_ref(town, ".../tralit");
    g_animation.cloud = part_ref(town, ".../cloud");
}

void StepMastLights()
{
    Animation &a = g_animation;
    if (a.lightCountdown == 0) {
        int step = kLightPattern[a.lightIndex];
        a.lightIndex = (a.lightIndex + 1) % 53;
        a.lightsOn = step != 0;
        a.lightCountdown = step == 2 ? 6 : 3;
    }
    a.lightCountdown--;
    for (auto &mast : a.lights)
        for (const InstanceRef &light : mast)
            if (GV_Obi *obi = Live(light)) GV_obi_set_active(obi, a.lightsOn);
}

void StepTrain()
{
    GV_Obi *body = Live(g_animation.train[0]);
    float p[3];
    if (!body || GV_obi_inq_position(body, p) != 0 || p[0] > kTrainGone) return;
    float x = p[0] + kTrainStep;
    for (const InstanceRef &ref : g_animation.train)
        if (GV_Obi *part = Live(ref)) {
            GV_obi_inq_position(part, p);
            p[0] = x;
            GV_obi_set_position(part, p);
            if (x > kTrainGone) GV_obi_set_visible(part, 0);
        }
    if (x == kTrainHeardAt) {
        const positions::Point3 &at = positions::kTrainSound;
        const float point[3] = {(float)at.x, (float)at.y, (float)at.z};
        printf("CREATE TRAIN channel=%d\n", PlayLoopAt(kSoundTrain, point));
    }
}

void MaybeLaunchRandomPlane()
{
    if (RandomPlanes() >= kMaxRandomPlanes || rand() % kRandomPlaneChance != 0) return;
    // It flies from the middle of the farmland towards its corner and stays
    // over the fields until it is shot down.
    Waypoint route = {};
    route.value = 1000000.0f;
    route.point[0] = 500.0f, route.point[2] = 500.0f;
    const float box[6] = {-5000.0f, -1500.0f, -20000.0f, 20000.0f, 0.0f, 5000.0f};
    for (int k = 0; k < 6; k++) route.box[k] = box[k];
    GV_Obi *plane = CreatePlane(route.point, route.look);
    if (!plane) return;
    SetPlaneWaypoints(plane, &route, 1);
    CountRandomPlane(plane);
}

void TurnCloud()
{
    GV_Obi *cloud = Live(g_animation.cloud);
    float r[3];
    if (game.run.freezeFlight || !cloud || GV_obi_inq_rotation(cloud, r) != 0) return;
    r[1] += kCloudTurn;
    GV_obi_set_rotation(cloud, r);
}

int FlyBlimp(GV_Obi *blimp, void *)
{
    if (game.run.freezeFlight) return 0;
    float a = -game.now / kBlimpPeriod;
    const positions::Point3 &c = positions::kBlimpCentre;
    const float r = (float)positions::kBlimpRadius;
    const float p[3] = {(float)c.x + r * std::sin(a), (float)c.y, (float)c.z + r * std::cos(a)};
    float rotation[3];
    GV_obi_inq_rotation(blimp, rotation);
    rotation[1] = a + kQuarterTurn;
    GV_obi_set_position(blimp, p);
    GV_obi_set_rotation(blimp, rotation);
    return 0;
}

void StartHeyFigure(GV_Obi *town, Sequence *hey)
{
    GV_Obi *figure = nullptr;
    if (town) GV_obi_inq_by_path(town, ".../hey", &figure);
    if (!figure || !hey) return;
    SequencePlay(hey, 1);
    HeyFigure &h = g_animation.hey;
    h = HeyFigure{hey, kNotStarted, kPausing, 0};
    GV_obi_set_draw_data(figure, (int)sizeof h, &h);
    GV_obi_set_predraw_routine(figure, AnimateHeyFigure);
}

int AnimateHeyFigure(GV_Obi *, void *data)
{
    HeyFigure *h = (HeyFigure *)data;
    if (h != &g_animation.hey || !SequenceIsPlaying(h->sequence)) return 0;
    if (h->startTime == kNotStarted || h->currentClip == kPausing) between_clips(*h);
    int frame = h->currentClip == kPausing ? h->heldFrame : clip_frame(*h);
    if (frame != h->sequence->shownFrame) SequenceShowFrame(h->sequence, frame);
    return 0;
}
