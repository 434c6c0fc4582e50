// Owns the two turning launchers: the parabola radar, which aims its dish
// at the craft while it is drawn and fires salvos of rings, and the
// "STALINE", which aims its box of six tubes and fires salvos of rockets.
#include <cmath>

#include "engine/core/obi.h"
#include "game/flight/angles.h"
#include "game/flight/effects.h"
#include "game/flight/projectiles.h"
#include "game/flight/targeting.h"
#include "game/flight/threats/threat_common.h"
#include "game/flight/threats/threats.h"
#include "game/shell/game_state.h"

namespace {

constexpr int kHitPoints = 1000;
constexpr float kAimRange = 20000.0f, kFireRange = 15000.0f;

// Shared by both launchers; aim is their only turning state, and turn_parts writes it to every
// found part each frame so the parts move as one.
struct TurretRecord {
    GV_Obi *parts[5];             // turned together: the first is the turning part
    int32_t partCount;
    float shotInterval;           // within a salvo
    float lastShot;
    float salvoPause;             // between salvos
    float salvoEnd;
    int32_t shotsLeft;
    float pitchRate, headingRate;
    float aim[2];                 // pitch and heading of the turning part, relative to the base
};

TurretRecord &turret_of(ObjectState *s) { return RecordOf<TurretRecord>(s); }

void turn_parts(const TurretRecord &t)
{
    const float r[3] = {t.aim[0], t.aim[1], 0.0f};
    for (int i = 0; i < t.partCount; i++) GV_obi_set_rotation(t.parts[i], r);
}

// PartOf leaves null for a path that is not found; count may be at most 5, the size of parts.
void find_parts(GV_Obi *obi, TurretRecord &t, const char *const *paths, int count)
{
    t.partCount = count;
    for (int i = 0; i < count; i++) t.parts[i] = PartOf(obi, paths[i]);
}

// The aim error left after turning towards (pitch, heading), both ways.
bool aimed_within(const TurretRecord &t, float pitch, float heading, float within)
{
    // Gates the start of a salvo on the aim being within `within` radians of the target on both
    // axes: 0.1 for the parabola and 0.05 for the staline.
    return std::fabs(WrapAngle(pitch - t.aim[0])) < within && std::fabs(WrapAngle(heading - t.aim[1])) < within;
}

// ------------------------------------------------------------ parabola

constexpr int kRingsPerSalvo = 5;
constexpr int kRingDamage = 300;

// Runs as the predraw routine because the instance has no sim routine, so it aims and fires only
// while drawn, registers its own target and does not check freezeThreats.
int parabola_step(GV_Obi *parabola, void *data)
{
    ObjectState *s = (ObjectState *)data;
    TurretRecord &t = turret_of(s);
    ReportRadar(parabola, kRadarGround);
    AddTarget(parabola);
    float dt = StepTime();
    if (dt == 0.0f) return 0;
    float p[3], r[3];
    GV_obi_inq_position(parabola, p);
    GV_obi_inq_rotation(parabola, r);
    float d = CraftDistance2D(p);
    // Beyond 20000 units on x and z nothing turns; firing also needs the craft within 15000.
    if (d >= kAimRange) return 0;
    const float origin[3] = {p[0], p[1] + 200.0f, p[2]};
    float dir[3];
    DirectionToCraft(p, dir);
    // Aim is measured from the base position, not from the raised origin the rings leave from, and
    // the heading is relative to the base's own heading r[1].
    float pitch = -std::asin(dir[1]), heading = std::atan2(dir[0], dir[2]) - r[1];
    t.aim[0] = TurnTowards(t.aim[0], pitch, t.pitchRate * dt);
    t.aim[1] = TurnTowards(t.aim[1], heading, t.headingRate * dt);
    // Salvo cycle: while shotsLeft is above 0, one ring leaves every 0.1 s in fire range, and the
    // ring that empties it stamps salvoEnd. After the 5.7 s pause, and once aimed, 5 more are
    // armed. With the craft out of fire range a half-spent salvo waits, since the last branch
    // needs shotsLeft 0.
    if (!game.run.hostile) {
        // Holding fire until the player fires.
    } else if (t.shotsLeft > 0 && d < kFireRange && game.now - t.lastShot > t.shotInterval) {
        t.lastShot = game.now;
        t.shotsLeft--;
        // The pitch is negated and the heading is turned by π to give the ring's launch angles in
        // world terms.
        const float angles[3] = {-t.aim[0], r[1] + t.aim[1] + kPi, r[2]};
        LaunchRing(origin, angles, parabola, kRingDamage, 0.0f, 0.0f);
        if (t.shotsLeft == 0) t.salvoEnd = game.now;
    } else if (t.shotsLeft == 0 && game.now - t.salvoEnd > t.salvoPause && aimed_within(t, pitch, heading, 0.1f)) {
        t.shotsLeft = kRingsPerSalvo;
    }
    turn_parts(t);
    return 0;
}

// ------------------------------------------------------------ staline

constexpr int kRocketsPerSalvo = 6;
constexpr float kRocketSpeed = 7000.0f, kRocketTurnRate = 0.3f;
constexpr int kRocketDamage = 300;

// The tube of rocket n (n rockets still to go after it): three across,
// the upper row first.
void tube_of(int n, const float p[3], float heading, float at[3])
{
    // Rockets go from n = 5 down to 0: n%3 picks the side offset and n<3 the raised row, so n=5
    // leaves 40 units to one side at p[1]+30 and n=0 leaves at -40 and p[1]+60.
    static const float lateral[3] = {-40.0f, 0.0f, 40.0f};
    float side = lateral[n % 3], raised = n < 3 ? 30.0f : 0.0f;
    // The side offset runs across the heading: forward on x and z is (-sin, -cos), and this axis
    // is (cos, -sin).
    at[0] = p[0] + std::cos(heading) * side;
    at[1] = p[1] + raised + 30.0f;
    at[2] = p[2] - std::sin(heading) * side;
}

int staline_step(GV_Obi *staline, void *data)
{
    ObjectState *s = (ObjectState *)data;
    TurretRecord &t = turret_of(s);
    ReportRadar(staline, kRadarGround);
    if (game.run.freezeThreats) return 0;
    float p[3], r[3];
    GV_obi_inq_position(staline, p);
    GV_obi_inq_rotation(staline, r);
    float d = CraftDistance2D(p);
    if (d >= kAimRange) return 0;
    float dt = StepTime();
    if (dt == 0.0f) return 0;
    const float origin[3] = {p[0], p[1] + 100.0f, p[2]};
    float dir[3];
    // Aim is taken from 100 units above the base, while the tubes are placed from the base
    // position itself.
    DirectionToCraft(origin, dir);
    float pitch = std::asin(dir[1]), heading = std::atan2(-dir[0], -dir[2]) - r[1];
    t.aim[0] = TurnTowards(t.aim[0], pitch, t.pitchRate * dt);
    t.aim[1] = TurnTowards(t.aim[1], heading, t.headingRate * dt);
    if (!game.run.hostile) {
        // Holding fire until the player fires.
    } else if (t.shotsLeft > 0 && d < kFireRange && game.now - t.lastShot > t.shotInterval) {
        t.lastShot = game.now;
        // Each rocket is given the observer's instance and a turn rate of 0.3 on both axes; the
        // last rocket of a salvo (n 0) also puffs smoke at the base and starts the 2.5 s pause.
        int n = --t.shotsLeft;
        float topHeading = r[1] + t.aim[1];
        float at[3];
        tube_of(n, p, topHeading, at);
        const float angles[3] = {t.aim[0], topHeading, 0.0f};
        LaunchFromPosition(at, angles, staline, game.observer.instance, kRocketSpeed, kRocketDamage, kRocketTurnRate,
                           kRocketTurnRate);
        if (n == 0) {
            SmokePuff(p[0], p[1], p[2], 8.0f);
            t.salvoEnd = game.now;
        }
    } else if (t.shotsLeft == 0 && game.now - t.salvoEnd > t.salvoPause && aimed_within(t, pitch, heading, 0.05f)) {
        t.shotsLeft = kRocketsPerSalvo;
    }
    turn_parts(t);
    return 0;
}

} // namespace

GV_Obi *CreateParabola(float x, float z, float heading)
{
    static const char *const kParts[] = {".../pt2anten", ".../pt2dish2", ".../pt2dish", ".../pt1grill", ".../pt1back"};
    ObjectState *s = NewObjectState();
    s->fullHitPoints = s->hitPoints = kHitPoints;
    s->reactions = kReactSmoke | kReactFire;
    TurretRecord &t = turret_of(s);
    t.salvoPause = 5.7f;
    t.shotInterval = 0.1f;
    t.pitchRate = t.headingRate = 0.8f;
    GV_Obi *parabola = PlaceThreat("PARABOLA", s, nullptr, parabola_step);
    if (!parabola) return nullptr;
    // As with the tank, the state is also set as draw data, which parabola_step receives as its
    // data when it runs as the predraw routine.
    GV_obi_set_draw_data(parabola, (int)kObjectStateBytes, s);
    // The dish sits 95 units above the ground, while the staline sits height+35 above it; both
    // turn their pitch at 0.8 rad/s, and the staline turns its heading at 1.57.
    const float p[3] = {x, GroundAt(x, z) + 95.0f, z}, r[3] = {0.0f, heading, 0.0f};
    GV_obi_set_position(parabola, p);
    GV_obi_set_rotation(parabola, r);
    find_parts(parabola, t, kParts, 5);
    return parabola;
}

GV_Obi *CreateStaline(float x, float z, float height)
{
    static const char *const kParts[] = {".../topbase", ".../top", ".../topholes"};
    ObjectState *s = NewObjectState();
    s->fullHitPoints = s->hitPoints = kHitPoints;
    TurretRecord &t = turret_of(s);
    t.salvoPause = 2.5f;
    t.shotInterval = 0.3f;
    t.pitchRate = 0.8f;
    t.headingRate = 1.57f;
    GV_Obi *staline = PlaceThreat("STALINE", s, staline_step, TargetWhenDrawn);
    if (!staline) return nullptr;
    const float p[3] = {x, GroundAt(x, z) + height + 35.0f, z}, r[3] = {0, 0, 0};
    GV_obi_set_position(staline, p);
    GV_obi_set_rotation(staline, r);
    find_parts(staline, t, kParts, 3);
    return staline;
}
