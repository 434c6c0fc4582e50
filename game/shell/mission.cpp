// Owns the mission's countdown and clock, and the overlay switch.
#include "game/shell/mission.h"

#include "devices/sound.h"
#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/media/texture.h"
#include "engine/scene/geometry.h"
#include "engine/scene/scene.h"
#include "game/shell/briefing.h"
#include "game/shell/game_state.h"
#include "game/shell/mission_overlay.h"
#include "game/worlds/common_junk.h"
#include "game/worlds/texture_sequence.h"

namespace {

// This is a sentinel that MissionStep compares exactly, to tell the clock phase from the countdown
// phase.
constexpr float kNoCountdown = -1.0f;
constexpr float kArmingDelay = 3.0f;       // StartMission sets the start this far ahead
constexpr float kCountdownStep = 1.0f;     // seconds per digit
constexpr int kFirstDigit = 3;
constexpr int kKeptAcrossRuns = 2;

struct Mission {
    float countdownTime = kNoCountdown;
    int countdownCount = kFirstDigit;
    // The value is -1 while the digit is hidden.
    int shownDigit = -1;
    GV_Obi *countdown = nullptr;  // the digit's instance
};
Mission g_mission;

void show_digit(int digit)
{
    SequenceShowFrame(CountdownSequence(), digit);
    g_mission.shownDigit = digit;
}

void show_countdown(int active)
{
    if (g_mission.countdown) GV_obi_set_active(g_mission.countdown, active);
    if (!active) g_mission.shownDigit = -1;
}

// The first game frame after StartMission: the countdown begins at 3 and the
// overlay comes on.
void begin_countdown()
{
    g_mission.countdownTime = game.now;
    // The 3 is shown at once and the count then drops to 2. Setting missionStart to now keeps
    // MissionStep from starting the countdown a second time.
    g_mission.countdownCount = kFirstDigit;
    show_countdown(1);
    game.run.missionStart = game.now;
    show_digit(g_mission.countdownCount--);
    SetHud(1);
}

void countdown_step()
{
    // Steps come once a second. After begin_countdown at t, the digits 2, 1 and 0 show at t+1, t+2
    // and t+3, and the mission starts at t+4.
    if (game.now - g_mission.countdownTime < kCountdownStep) return;
    if (g_mission.countdownCount < 0) {
        show_countdown(0);
        PlayOn(kSoundThunder, game.observer.instance);  // the start signal
        g_mission.countdownTime = kNoCountdown;
        // The clock restarts here, so the countdown seconds are not charged to the player.
        game.run.missionStart = game.now;
        game.observer.controlsEnabled = 1;
    } else {
        g_mission.countdownTime = game.now;
        show_digit(g_mission.countdownCount--);
        StartCountdownFlash();
    }
}

void clock_step()
{
    RunState &run = game.run;
    // For example, a 90 s game with 30 s elapsed and a +5 bonus gives 65. A negative result is
    // held at 0.
    float t = (float)game.cabinet.gameTime - (game.now - run.missionStart) + run.timeBonus;
    run.remainingTime = t > 0.0f ? t : 0.0f;
}

// The digit: a textured square in screen space, in front of the world.
GV_Geometry *countdown_geometry()
{
    GV_Txr *texture = nullptr;
    GV_txr_inq_by_name("CNTDOWN", &texture);
    GV_Geometry *geo = GV_geo_create();
    GV_GeoState state = GV_geo_default_state();
    state.texture = texture;
    state.lit = 0;
    state.two_sided = 1;
    state.blend = 1;
    GV_geo_set_state(geo, &state);
    // The square is 0.1 by 0.14 units. MakeCountdownObject scales it three times, to 0.3 by 0.42.
    const float corners[4][2] = {{-0.05f, -0.07f}, {0.05f, -0.07f}, {0.05f, 0.07f}, {-0.05f, 0.07f}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    GV_GeoVertex v[4] = {};
    for (int i = 0; i < 4; i++) {
        // Every corner gets an orange vertex colour with alpha 0.7; it is drawn with blending on.
        v[i] = GV_GeoVertex{{corners[i][0], corners[i][1], 0.0f}, {0, 0, 1}, {1.0f, 0.3f, 0.0f, 0.7f},
                            {uv[i][0], uv[i][1]}};
    }
    GV_geo_add_polygon(geo, v, 4);
    return geo;
}

} // namespace

void MakeCountdownObject()
{
    GV_Obd *obd = nullptr;
    // If the object cannot be opened, the digit instance stays null. show_countdown checks for
    // that before touching it.
    if (GV_obd_open("CNTDOWN", &obd) != 0) return;
    GV_Geometry *geo = countdown_geometry();
    GVI_obd_set_geometry(obd, geo, geo->box, geo->box_status);
    GV_obd_close(obd);
    GV_obd_set_view_slot(obd, 2);
    GV_obd_set_priority(obd, 1000);
    GV_Obi *obi = nullptr;
    if (GV_obi_create(obd, &obi) != 0) return;
    const float origin[3] = {0, 0, 0}, scale[3] = {3.0f, 3.0f, 3.0f};
    GV_obi_set_position(obi, origin);
    GV_obi_set_isect_mask(obi, kKeptAcrossRuns);
    GV_scn_add_object(game.view.scene, obi);
    GV_obi_set_scaling(obi, scale);
    // The digit stays hidden until begin_countdown shows it.
    GV_obi_set_active(obi, 0);
    g_mission.countdown = obi;
}

void StartMission()
{
    RunState &run = game.run;
    // The start three seconds ahead only marks the mission as armed. The first MissionStep sees it
    // and begins the countdown at once.
    run.missionStart = game.now + kArmingDelay;
    run.remainingTime = (float)game.cabinet.gameTime;
    run.timeBonus = 0.0f;
    // Controls stay off until countdown_step turns them back on after the 0.
    game.observer.controlsEnabled = 0;
    PlayOn(kSoundBriefing, game.observer.instance);
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.7f};
    ShowMessage(-0.78f, 0.5f, red, "GET THE 5 POWER BUOYS", "TO ACCESS THE PORTAL", 2.0f, 0.09f, 0.09f, 0.11f,
                14.0f);
}

void MissionStep()
{
    if (game.run.missionStart > game.now) begin_countdown();
    // While the countdown runs, the clock is not updated, so remainingTime keeps the full game
    // time set by StartMission.
    if (g_mission.countdownTime == kNoCountdown) clock_step();
    else countdown_step();
}

void SetHud(int on)
{
    game.run.hudOn = on;
    for (const char *name : {"NEW_HUD3D", "COMPASS"}) {
        GV_Obi *obi = nullptr;
        // The overlay objects are looked up by name on each call. Any that are missing are
        // skipped.
        GV_obi_inq_by_name(name, &obi);
        if (obi) GV_obi_set_active(obi, on ? 1 : 0);
    }
}

// Posting overwrites any notice that TimeNoticeStep has not yet taken.
void PostTimeNotice(uint32_t packed) { game.run.timeNotice = packed; }

CountdownState MissionCountdown()
{
    return {g_mission.countdownTime, g_mission.countdownCount, g_mission.shownDigit, CountdownFlashStart()};
}
