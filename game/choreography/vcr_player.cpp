// Owns the VCR's state machine, its players, the recorder and the actors.
#include "game/choreography/vcr_player.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/message.h"
#include "engine/core/obi.h"
#include "engine/core/sys.h"
#include "game/choreography/actors.h"
#include "game/choreography/metatrack.h"
#include "game/choreography/track_edit.h"
#include "game/flight/craft.h"
#include "game/flight/projectiles.h"
#include "game/flight/targeting.h"
#include "game/shell/game_state.h"
#include "game/shell/run.h"
#include "game/shell/viewer.h"

namespace {

constexpr int kNoEnd = 100000;
constexpr int kPassedThrough = 1;          // intersection mask bit the segment tests pass through           // record index of "no mark out"
constexpr float kMissileSpeed = 8000.0f;
constexpr int kMissileDamage = 500;
constexpr float kMissileTurnRate = 0.6f;

struct VcrModule {
    VcrPlayer player = {};
    std::vector<VcrActor> actors;        // one per track while playing all
};
VcrModule g_vcr;

bool recording() { return g_vcr.player.state < 0; }

VcrActor &actor_of(size_t track)
{
    if (g_vcr.actors.size() <= track) g_vcr.actors.resize(track + 1);
    return g_vcr.actors[track];
}

// The world afresh: its instances (the actors among them) are freed, so the
// actors are forgotten with them.
void restart_world()
{
    StartWorld(game.options.world, 1);
    ForgetActors();
}

float loop_start() { return g_vcr.player.selectionLoop ? g_vcr.player.markIn : 0.0f; }

// The last record index the loop plays before it starts again.
int loop_end() { return g_vcr.player.selectionLoop ? RecordIndex(g_vcr.player.markOut) : kNoEnd; }

// A DETAIL line for each record played or recorded, for checking runs:
// "vcr FRAME play|record TRACK RECORD position X Y Z angles P H R".
void report(const char *what, int track, int index, const float position[3], const float angles[3])
{
    int frame = 0;
    GV_sys_inq_frame_number(&frame);
    G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE,
          "vcr %d %s %d %d position %.9g %.9g %.9g angles %.9g %.9g %.9g\n", frame, what, track, index, position[0],
          position[1], position[2], angles[0], angles[1], angles[2]);
}

// A record flies the craft; its shot leaves from the craft.
void drive_observer(const VcrRecord &r, int track, int index, GV_Obi *target)
{
    Observer &o = game.observer;
    std::copy(r.position, r.position + 3, o.position);
    std::copy(r.angles, r.angles + 3, o.angles);
    SyncCraftInstance();
    report("play", track, index, o.position, o.angles);
    if (r.fired)
        LaunchMissile(r.position, r.angles, o.instance, target, kMissileSpeed, kMissileDamage, kMissileTurnRate,
                      kMissileTurnRate);
}

// The actor of track t; while an actor track is recorded, track 0 is shown
// by the player's racer, since the operator flies the craft.
int actor_kind(size_t t)
{
    if (t == 0) return g_vcr.player.state == kVcrRecordingActor ? VCR_KIND_PLAYER : VCR_KIND_NONE;
    return TrackKind(CurrentMetatrack().tracks[t]);
}

// The craft and the camera go with the record of the current track at the
// play head; past the end (or the loop's end) the world starts again.
void single_track_step()
{
    VcrTrack *track = CurrentTrack();
    if (!track) return;
    VcrPlayer &p = g_vcr.player;
    int i = RecordIndex(p.playHead);
    if (loop_end() <= i || (int)track->records.size() <= i) {
        restart_world();
        game.observer.controlsEnabled = 0;
        game.run.hostile = 1;
        p.playHead = loop_start();
        i = RecordIndex(p.playHead);
        if (i < 0 || i >= (int)track->records.size()) return;
    }
    if (i < 0) return;
    drive_observer(track->records[size_t(i)], CurrentTrackIndex(), i, LockedTarget());
}

// Every track with a record at the play head shows it: track 0 flies the
// craft, the others place their actors. While recording, the recorded
// track is left out. When no track had a record left, the scene starts
// again on the next frame.
void all_tracks_step()
{
    VcrPlayer &p = g_vcr.player;
    if (p.restartPending && !recording()) {
        p.state = kVcrIdle;
        ArmPlay(1);
    }
    int i = RecordIndex(p.playHead), end = loop_end();
    p.restartPending = 1;
    if (i < 0) return;
    Metatrack &meta = CurrentMetatrack();
    for (size_t t = 0; t < meta.tracks.size(); t++) {
        if (recording() && (int)t == CurrentTrackIndex()) continue;
        const std::vector<VcrRecord> &records = meta.tracks[t].records;
        if ((int)records.size() <= i || end <= i) continue;
        p.restartPending = 0;
        const VcrRecord &r = records[size_t(i)];
        VcrActor &actor = actor_of(t);
        if (t == 0 && actor_kind(0) == VCR_KIND_NONE) {
            drive_observer(r, 0, i, nullptr);
            continue;
        }
        PlaceActor(&actor, r);
        report("play", (int)t, i, r.position, r.angles);
        if (r.fired) ActorFire(&actor, r);
    }
}

// The craft's pose of this frame goes into the recorded track.
void append_record()
{
    VcrTrack *track = CurrentTrack();
    if (!track) return;
    Observer &o = game.observer;
    if (TrackKind(*track) == VCR_KIND_TANK) FollowGroundAsTank(o.position, o.angles);
    VcrRecord r;
    std::copy(o.position, o.position + 3, r.position);
    std::copy(o.angles, o.angles + 3, r.angles);
    r.fired = game.run.missileFired;
    track->records.push_back(r);
    report("record", CurrentTrackIndex(), (int)track->records.size() - 1, r.position, r.angles);
}

// Idle: the tracks are shown at the play head (the bar's scrubbing). An
// actor track alone; the player's track with all the others.
void show_at_play_head()
{
    VcrPlayer &p = g_vcr.player;
    VcrTrack *track = CurrentTrack();
    int r = RecordIndex(p.playHead);
    if (!track || r < 0 || r >= (int)track->records.size()) {
        SetViewerFromObserver();
        return;
    }
    int display = p.displayMode;
    int current = CurrentTrackIndex();
    if (current != 0) {
        if (p.lastShown != current) {
            ArmPlay(0);
            p.state = kVcrIdle;
            p.lastShown = current;
        }
        single_track_step();
    } else {
        if (p.lastShown != 0) {
            ArmPlay(1);
            p.state = kVcrIdle;
            p.lastShown = 0;
        }
        all_tracks_step();
        p.state = kVcrIdle;
    }
    PlaybackStep(0);
    p.displayMode = display;
}

// The world starts afresh for playing or recording in `state`, the craft
// out of the operator's hands; in the states that play every track, the
// actors are made. Returns -1 when an actor could not be made.
int arm(int state)
{
    VcrPlayer &p = g_vcr.player;
    restart_world();
    game.observer.controlsEnabled = 0;
    game.run.hostile = 1;
    p.playHead = loop_start();
    p.restartPending = 0;
    if (p.displayMode == kDisplayFull) p.displayMode = kDisplayControls;
    p.state = state;
    if (state == kVcrPlayingTrack) return 0;
    int result = 0;
    Metatrack &meta = CurrentMetatrack();
    for (size_t t = 0; t < meta.tracks.size(); t++)
        if (!meta.tracks[t].records.empty() && CreateActor(&actor_of(t), actor_kind(t)) != 0) result = -1;
    // The racer that stands in for the player's flight is a ghost: the
    // operator's craft starts where it does and flies through it.
    if (state == kVcrRecordingActor && !g_vcr.actors.empty() && g_vcr.actors[0].instance)
        GV_obi_set_isect_mask(g_vcr.actors[0].instance, kPassedThrough);
    return result;
}

void raise_mark_out()
{
    VcrPlayer &p = g_vcr.player;
    if (p.markOut < p.markIn) p.markOut = p.markIn;
}

} // namespace

VcrPlayer &Vcr() { return g_vcr.player; }

void VcrReset()
{
    g_vcr.player = VcrPlayer{};
    g_vcr.player.lastShown = -1;
    g_vcr.actors.clear();
}

void VcrFreshScene()
{
    g_vcr.player.state = kVcrIdle;
    restart_world();
    game.observer.controlsEnabled = 0;
}

void ForgetActors()
{
    g_vcr.actors.clear();
    g_vcr.player.lastShown = -1;
}

int ArmPlay(int all)
{
    VcrPlayer &p = g_vcr.player;
    if (p.state != kVcrIdle) return 0;
    if (all) return arm(kVcrPlayingAll) == 0 ? 0 : (p.state = kVcrIdle, -1);
    arm(kVcrPlayingTrack);
    return 0;
}

void ArmRecord()
{
    VcrPlayer &p = g_vcr.player;
    VcrTrack *track = CurrentTrack();
    if (p.state != kVcrIdle || !track) return;
    // The old records go before the actors are made: the recorded track
    // gets none. The other tracks play meanwhile, from the operator's first
    // shot on.
    track->records.clear();
    arm(CurrentTrackIndex() == 0 ? kVcrRecordingPlayer : kVcrRecordingActor);
    game.run.hostile = 0;
    game.observer.controlsEnabled = 1;
    p.playHead = 0.0f;
}

void StopVcr() { g_vcr.player.state = kVcrIdle; }

void VcrFrameStep()
{
    VcrPlayer &p = g_vcr.player;
    if (p.state > 0) {
        if (p.state == kVcrPlayingTrack) single_track_step();
        else all_tracks_step();
        p.playHead += kSecondsPerRecord;
        PlaybackStep(0);
    } else if (p.state < 0) {
        ObserverStep();
        PlaybackStep(1);
        // The record goes in at the play head while the other tracks show
        // theirs there, so they play back in step as they were seen.
        if (game.run.hostile) {
            append_record();
            all_tracks_step();
            p.playHead += kSecondsPerRecord;
        }
    } else {
        show_at_play_head();
    }
}

void SetMarkIn()
{
    g_vcr.player.markIn = g_vcr.player.playHead;
    raise_mark_out();
}

void SetMarkOut()
{
    g_vcr.player.markOut = g_vcr.player.playHead;
    raise_mark_out();
}

int SetSelectionLoop(int on)
{
    VcrPlayer &p = g_vcr.player;
    raise_mark_out();
    p.selectionLoop = on && p.markIn != p.markOut && p.markIn >= 0.0f && p.markOut >= 0.0f;
    return p.selectionLoop;
}

int CutTrack()
{
    VcrTrack *track = CurrentTrack();
    VcrPlayer &p = g_vcr.player;
    int changed = track && CutSelection(&track->records, p.markIn, p.markOut);
    raise_mark_out();
    return changed;
}

int CopyTrack()
{
    VcrTrack *track = CurrentTrack();
    VcrPlayer &p = g_vcr.player;
    int changed = track && CopySelection(track->records, p.markIn, p.markOut, &p.clipboard);
    raise_mark_out();
    return changed;
}

int PasteTrack()
{
    VcrTrack *track = CurrentTrack();
    VcrPlayer &p = g_vcr.player;
    int changed = track && PasteClipboard(&track->records, p.markIn, p.markOut, p.clipboard);
    raise_mark_out();
    return changed;
}
