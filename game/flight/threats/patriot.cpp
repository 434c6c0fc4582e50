// Owns the patriot launcher: a rack of four missiles fired one a second at
// a craft heading its way, and reloaded by sliding new ones up the rails.
#include <cmath>

#include "engine/core/obi.h"
#include "engine/scene/scene.h"
#include "game/flight/angles.h"
#include "game/flight/projectiles.h"
#include "game/flight/targeting.h"
#include "game/flight/threats/threat_common.h"
#include "game/flight/threats/threats.h"
#include "game/shell/game_state.h"

namespace {

constexpr int kHitPoints = 500;
constexpr int kRackSize = 4;
constexpr int kLoaded = -1;
constexpr float kRailPitch = 0.45f, kSlide = 8.5f;
constexpr int kSlideFrames = 20;
constexpr float kFiringArc = kPi / 4.0f, kLaunchInterval = 1.0f;
constexpr int kMissileDamage = 400;

struct LauncherRecord {
    float heading;
    float slide[3];               // per frame, along the rails
    float lastLaunch;
    int32_t reload;               // kLoaded, or the reload counter 0..120
};

LauncherRecord &launcher_of(ObjectState *s) { return RecordOf<LauncherRecord>(s); }

void move(GV_Obi *obi, const float by[3], float times)
{
    float p[3];
    if (GV_obi_inq_position(obi, p) != 0) return;
    for (int k = 0; k < 3; k++) p[k] += by[k] * times;
    GV_obi_set_position(obi, p);
}

// Four fresh missiles on the rails, in their lowest place.
void load_rack(GV_Obi *patriot, ObjectState *s)
{
    LauncherRecord &l = launcher_of(s);
    float p[3], r[3];
    GV_obi_inq_position(patriot, p);
    GV_obi_inq_rotation(patriot, r);
    float cn = std::cos(l.heading), sn = std::sin(l.heading);
    float at[kRackSize][3];
    at[0][0] = p[0] - 45 * cn - 50 * sn, at[0][1] = p[1] + 230, at[0][2] = p[2] - 50 * cn + 45 * sn;
    at[1][0] = at[0][0] + 90 * cn, at[1][1] = at[0][1], at[1][2] = at[0][2] - 90 * sn;
    at[2][0] = at[1][0] + 30 * sn, at[2][1] = at[1][1] - 60, at[2][2] = at[1][2] + 30 * cn;
    at[3][0] = at[2][0] - 90 * cn, at[3][1] = at[2][1], at[3][2] = at[2][2] + 90 * sn;
    const float rotation[3] = {r[0] - kRailPitch, r[1], r[2]};
    for (int i = 0; i < kRackSize; i++) {
        GV_Obi *missile = s->header.children[i];
        if (!missile && GV_obi_create_by_name("PATRMISL", &missile) == 0)
            GV_scn_add_object(game.view.scene, missile);
        GV_obi_set_position(missile, at[i]);
        GV_obi_set_rotation(missile, rotation);
        s->header.children[i] = missile;
    }
    l.slide[0] = kSlide * std::cos(kRailPitch) * sn;
    l.slide[1] = kSlide * std::sin(kRailPitch);
    l.slide[2] = kSlide * std::cos(kRailPitch) * cn;
}

// One frame of the reload: the rack is made at 0, the missiles slide up the
// rails one after another, and at 120 the rack is loaded.
void reload_step(GV_Obi *patriot, ObjectState *s)
{
    LauncherRecord &l = launcher_of(s);
    if (l.reload == 0) load_rack(patriot, s);
    if (l.reload >= 1 && l.reload <= 69) l.reload++;
    for (int i = 0; i < kRackSize; i++)
        if (l.reload >= 70 + 10 * i && l.reload < 90 + 10 * i) {
            move(s->header.children[i], l.slide, 1.0f);
            break;
        }
    if (++l.reload >= 120) l.reload = kLoaded;
}

int patriot_step(GV_Obi *patriot, void *data)
{
    ObjectState *s = (ObjectState *)data;
    LauncherRecord &l = launcher_of(s);
    ReportRadar(patriot, kRadarGround);
    if (!game.run.hostile || game.run.freezeThreats) return 0;
    if (l.reload != kLoaded) {
        reload_step(patriot, s);
        return 0;
    }
    int loaded = -1;
    for (int i = 0; i < kRackSize && loaded < 0; i++)
        if (s->header.children[i]) loaded = i;
    if (loaded < 0) {
        l.reload = 0;
        return 0;
    }
    float off = AngleDiff(game.observer.angles[1], l.heading);
    if (off <= -kFiringArc || off >= kFiringArc || game.now - l.lastLaunch <= kLaunchInterval) return 0;
    if (!ArmLauncherMissile(s->header.children[loaded], patriot, kMissileDamage, 0.0f, 0.0f)) return 0;
    s->header.children[loaded] = nullptr;
    l.lastLaunch = game.now;
    return 0;
}

} // namespace

GV_Obi *CreatePatriot(float x, float z, float heading)
{
    ObjectState *s = NewObjectState();
    s->fullHitPoints = s->hitPoints = kHitPoints;
    s->reactions = kReactSmoke | kReactFire;
    LauncherRecord &l = launcher_of(s);
    l.heading = heading;
    GV_Obi *patriot = PlaceThreat("PATRIOT", s, patriot_step, TargetWhenDrawn);
    if (!patriot) return nullptr;
    const float p[3] = {x, GroundAt(x, z), z}, r[3] = {0.0f, heading, 0.0f};
    GV_obi_set_position(patriot, p);
    GV_obi_set_rotation(patriot, r);
    // The rack starts loaded, every missile slid all the way up.
    load_rack(patriot, s);
    for (int i = 0; i < kRackSize; i++) move(s->header.children[i], l.slide, (float)kSlideFrames);
    l.reload = kLoaded;
    return patriot;
}
