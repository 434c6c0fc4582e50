// Owns the start of a run and the per-frame steps of play and playback.
#include "game/shell/run.h"

#include <cmath>

#include "devices/music.h"
#include "devices/net_sync.h"
#include "devices/sound.h"
#include "game/flight/craft.h"
#include "game/flight/effects.h"
#include "game/flight/fog_flash.h"
#include "game/flight/portal.h"
#include "game/shell/briefing.h"
#include "game/shell/game_state.h"
#include "game/shell/mission.h"
#include "game/shell/viewer.h"
#include "game/worlds/timed_events.h"
#include "game/worlds/world_table.h"

namespace {

struct Run {
    int mode = 0;
};
Run g_run;

// Below this speed on every axis the craft counts as at rest.
constexpr float kRestSpeed = 10.0f;
constexpr int kPortalBonus = 75000;

bool device_has_contact(int device)
{
    return device == kInputJoystick || device == kInputBoard || device == kInputSpaceball ||
           device == kInputKeyboard;
}

// The craft against the ground and the objects: the full contact step for a
// device that flies the craft, only the world's ground-following for the
// side screens.
void contact_step()
{
    SyncCraftInstance();
    if (device_has_contact(game.options.inputDevice)) {
        CraftContact();
    } else {
        FollowCurrentWorldGround();
    }
}

// The fog flash (the fog's colour and range ramped through the craft's
// death) and the briefing's typewriter.
void atmosphere_step()
{
    FogFlashStep();
    QueueBriefing();
}

// The three-screen cabinet: the centre sends the craft's pose; a side screen
// takes the centre's pose as its own (or keeps its last one while the
// centre is away), answers it, and keeps nothing of its own flight's
// motion. A side screen whose network did not start flies alone.
void network_step()
{
    Observer &o = game.observer;
    int role = game.options.screenRole;
    if (role == kScreenCentre) {
        NetSendPose(o.position, o.angles);
    } else if ((role == kScreenLeft || role == kScreenRight) && NetIsOpen()) {
        if (NetReceivePose(o.position, o.angles) == 0) NetSendAck();
        for (int k = 0; k < 3; k++) o.velocity[k] = o.angularVelocity[k] = 0.0f;
    }
}

bool craft_at_rest()
{
    const float *v = game.observer.velocity;
    return std::fabs(v[0]) < kRestSpeed && std::fabs(v[1]) < kRestSpeed && std::fabs(v[2]) < kRestSpeed;
}

// The clock has run out: controls go dead, and once the craft has come to
// rest the game is over.
int time_up_step()
{
    RunState &run = game.run;
    game.observer.controlsEnabled = 0;
    run.playState = kPlayTimeUp;
    if (!craft_at_rest()) return kStepGoOn;
    run.hostile = 1;
    if (run.speedCap != kNoSpeedCap) PlayOn(kSoundGameEnd, game.observer.instance);
    run.playState = kPlayOver;
    run.speedCap = kNoSpeedCap;
    return kStepGameOver;
}

} // namespace

void StartWorld(int world, int mode)
{
    SoundStopAll();
    if (world != game.options.world) {
        ClearWorld();
        UnloadWorld(game.options.world);
        game.options.world = world;
        EnterWorld(world);
    } else if (EnteredWorld() != world) {
        EnterWorld(world);
    }
    ClearWorld();
    PopulateWorld(world);
    g_run.mode = mode;
    Observer &o = game.observer;
    o.effectState = kEffectNone;
    o.energy = kMaxEnergy;
    for (int k = 0; k < 3; k++) o.velocity[k] = o.angularVelocity[k] = 0.0f;
    RunState &run = game.run;
    run.hostile = 0;
    run.speedCap = kNoSpeedCap;
    run.restartRequested = 0;
    run.score = 0;
    run.pathSegment = 0;
    StartMission();
    CdPlay(1);
    run.playState = kPlayRunning;
    SyncCraftInstance();
}

int RunMode() { return g_run.mode; }

int GameStep()
{
    UpdateCurrentWorld();
    EffectsStep();
    MissionStep();
    UpdateCraftEffects();
    UpdateCraftEnergy();
    TimedEventsStep();
    atmosphere_step();
    contact_step();
    network_step();
    SetViewerFromObserver();
    RunState &run = game.run;
    if (run.restartRequested) return kStepRestart;
    if (run.remainingTime == 0.0f) return time_up_step();
    if (run.playState == kPlayTimeUp) {
        run.playState = kPlayRunning;
        game.observer.controlsEnabled = 1;
    }
    if (TakePortalReached()) {
        run.score += kPortalBonus;
        return kStepAccomplished;
    }
    return kStepGoOn;
}

int PlaybackStep(int withCraft)
{
    UpdateCurrentWorld();
    EffectsStep();
    UpdateCraftEffects();
    UpdateCraftEnergy();
    TimedEventsStep();
    atmosphere_step();
    if (withCraft) contact_step();
    SetViewerFromObserver();
    return 0;
}
