// Owns the planes and helicopters: their waypoints, their two ways of
// flying, their missiles and their collisions.
//
// Waypoints: the current one is left when it is reached (planes 1500,
// helicopters 1000), when the aircraft has come to a stop, or when its stay
// is over. Leaving goes on to the next waypoint; a jump waypoint sends the
// aircraft on to the one it names. At the last waypoint an aircraft keeps
// it (circling or hovering there) unless the waypoint says to advance, which
// takes the aircraft out of the world (a plane bursts into flames).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "devices/sound.h"
#include "engine/core/obi.h"
#include "game/flight/angles.h"
#include "game/flight/craft.h"
#include "game/flight/destruction.h"
#include "game/flight/filters.h"
#include "game/flight/projectiles.h"
#include "game/flight/segment_hit.h"
#include "game/flight/targeting.h"
#include "game/flight/threats/threat_common.h"
#include "game/flight/threats/threats.h"
#include "game/shell/game_state.h"
#include "game/worlds/catalogue.h"
#include "game/worlds/instance_removal.h"

namespace {

constexpr float kHalfPi = kPi / 2.0f;
constexpr int kHitPoints = 1000, kRamDamage = 1000;
constexpr float kNoMomentum = 32000.0f;
constexpr float kMomentum = 0.1f;
constexpr float kMinBank = 0.1745f;
constexpr float kPlaneReach = 1500.0f, kHeliReach = 1000.0f;
constexpr float kGroundLook = 500.0f;
constexpr float kFireRange = 17500.0f, kFireCone = 0.349f;
constexpr int kBurnPieces = 5, kBurnBlast = 12;
// Helicopters.
constexpr float kHeliMaxSpeed = 2000.0f, kHeliAcceleration = 666.7f, kHeliBrakeMargin = 1500.0f;
constexpr float kHeliMaxPitch = 1.0472f, kHeliMaxBank = 1.0472f;
constexpr float kStyleBlend = 2.0f;
constexpr float kRotorTurn = 30.0f;

struct AircraftRecord {
    float rates[4];               // pitch, heading, bank (radians per second), maximum bank
    float momentum[3];            // last frame's change of pitch, heading, bank; kNoMomentum before the first
    float lastStep;
    Waypoint waypoints[kMaxWaypoints];
    int32_t count, index;
    float box[3];
    int32_t helicopter;
    GV_Obi *rotor;
    float lastDrawn;
    // Helicopters: the flight style of the waypoint flown now and of the one
    // before it, blended over 2 s from `styleChanged`.
    int32_t style, previousStyle;
    float styleChanged;
    float speedFactor;
    WobbleFilter hover[2];        // bob and sway while hovering
    int32_t stopped;              // came to a stop at a stop waypoint
    float offset[3];              // random offset from the craft (kWaypointNearCraft)
};

AircraftRecord &aircraft_of(ObjectState *s) { return RecordOf<AircraftRecord>(s); }

int style_of(const Waypoint &w)
{
    int style = (int)(w.flags & kWaypointStyles);
    return style == kWaypointStyleHover ? kWaypointStyleHover : kWaypointStyleCruise;
}

float distance(const float a[3], const float b[3])
{
    return ApproxDistance(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
}

// A waypoint becomes the current one.
void activate(AircraftRecord &a, int index)
{
    if (index < 0 || index >= a.count) return;
    Waypoint &w = a.waypoints[index];
    if (w.flags & kWaypointJump) {
        // Arriving at a jump goes on at the waypoint it names.
        int to = (int)w.value;
        if (to < 0 || to >= a.count || (a.waypoints[to].flags & kWaypointJump)) to = 0;
        index = to;
    }
    a.index = index;
    Waypoint &now = a.waypoints[index];
    now.activated = game.now;
    now.lastOffset = -1.0e9f;
    if (now.flags & kWaypointInBox) {
        float ground = GroundAt(now.point[0], now.point[2]) + a.box[1];
        float low = now.box[1] > ground ? now.box[1] : ground;
        now.point[0] = RandomIn(now.box[0], now.box[3]);
        now.point[2] = RandomIn(now.box[2], now.box[5]);
        now.point[1] = RandomIn(low, now.box[4] > low ? now.box[4] : low);
    }
    if (now.flags & kWaypointLook) {
        const float *from = (now.flags & kWaypointLookAtCraft) ? game.observer.position : now.point;
        memcpy(now.look, from, sizeof now.look);
    }
    int style = style_of(now);
    if (style != a.style) {
        a.previousStyle = a.style;
        a.style = style;
        a.styleChanged = game.now;
    }
    a.stopped = 0;
}

// The current waypoint's point follows the craft where it says so (near
// it: with a random offset drawn anew every period), and stays above the
// ground.
void refresh_point(AircraftRecord &a)
{
    Waypoint &w = a.waypoints[a.index];
    if (w.flags & (kWaypointAtCraft | kWaypointNearCraft)) {
        memcpy(w.point, game.observer.position, sizeof w.point);
        if (w.flags & kWaypointNearCraft) {
            if (game.now - w.lastOffset >= w.offsetPeriod) {
                w.lastOffset = game.now;
                for (float &o : a.offset) o = (float)(rand() % 2001 - 1000);
            }
            for (int k = 0; k < 3; k++) w.point[k] += a.offset[k];
        }
    }
    float floor = GroundAt(w.point[0], w.point[2]) + a.box[1];
    if (w.point[1] < floor) w.point[1] = floor;
}

// Whether the current waypoint is left this frame; returns false when the
// aircraft has gone past its last waypoint.
bool waypoint_step(GV_Obi *obi, ObjectState *s, AircraftRecord &a, const float p[3])
{
    Waypoint &w = a.waypoints[a.index];
    float reach = a.helicopter ? kHeliReach : kPlaneReach;
    bool left = distance(p, w.point) < reach || s->speed == 0.0f ||
                ((w.flags & kWaypointStay) && game.now - w.activated > w.value);
    if (!left) return true;
    bool last = a.index + 1 >= a.count;
    if (!last) {
        activate(a, a.index + 1);
        return true;
    }
    if (!(w.flags & kWaypointAdvance)) return true;
    if (a.helicopter) RemoveInstance(obi);
    else Burn(obi, kBurnPieces, kBurnBlast);
    return false;
}

// One frame of the plane: momentum, steering towards the point by banking,
// pulling up over the ground, one step along the nose.
void plane_flight(AircraftRecord &a, float speed, float dt, float p[3], float r[3])
{
    float step = speed * dt;
    float P = a.rates[0] * dt, H = a.rates[1] * dt, R = a.rates[2] * dt, B = a.rates[3];
    if (a.momentum[0] != kNoMomentum)
        for (int k = 0; k < 3; k++) r[k] += kMomentum * a.momentum[k];
    const float before[3] = {r[0], r[1], r[2]};
    const float *target = a.waypoints[a.index].point;
    float dir[3] = {target[0] - p[0], target[1] - p[1], target[2] - p[2]};
    float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (len > 0.0f)
        for (float &v : dir) v /= len;
    float dp = WrapAngle(std::asin(dir[1]) - r[0]);
    float dh = WrapAngle(std::atan2(-dir[0], -dir[2]) - r[1]);
    float L = std::fabs(dh) * B / kHalfPi;
    if (L > B) L = B;
    if (L < kMinBank) L = kMinBank;
    r[0] += dp > P ? P : dp < -P ? -P : dp;
    if (r[0] > kHalfPi) r[0] = kHalfPi;
    if (r[0] < -kHalfPi) r[0] = -kHalfPi;
    if (dh > H) dh = H;
    if (dh < -H) dh = -H;
    float wantedBank = H > 0.0f ? kHalfPi * dh / H : 0.0f;
    float change = r[2] - wantedBank;
    r[2] -= change > R ? R : change < -R ? -R : change;
    if (r[2] > L) r[2] = L;
    if (r[2] < -L) r[2] = -L;
    if (B > 0.0f) r[1] += r[2] * H / B;
    // Pull up when the ground ahead, or one step ahead, is not below.
    for (float ahead : {kGroundLook, step}) {
        float h = std::cos(r[0]) * ahead;
        float x = p[0] + h * std::sin(-r[1]), z = p[2] - h * std::cos(-r[1]);
        float y = p[1] + std::sin(r[0]) * ahead;
        if (GroundAt(x, z) + a.box[1] >= y) {
            r[0] = before[0] + P;
            if (r[0] > kHalfPi) r[0] = kHalfPi;
            break;
        }
    }
    p[1] += std::sin(r[0]) * step;
    p[0] += std::cos(r[0]) * step * std::sin(-r[1]);
    p[2] -= std::cos(r[0]) * step * std::cos(-r[1]);
    for (int k = 0; k < 3; k++) a.momentum[k] = r[k] - before[k];
    r[1] = WrapAngle(r[1]);
}

// A waypoint the aircraft will not leave: the last one, without the flag
// that takes it on.
bool kept(const AircraftRecord &a)
{
    return a.index + 1 >= a.count && !(a.waypoints[a.index].flags & kWaypointAdvance);
}

// The helicopter's speed: up to its maximum, braking in time for a stop
// waypoint or the waypoint it keeps (where it hovers).
void heli_speed(ObjectState *s, AircraftRecord &a, float dt, const float p[3])
{
    const Waypoint &w = a.waypoints[a.index];
    float d = distance(p, w.point);
    float step = kHeliAcceleration * dt;
    bool brake = ((w.flags & kWaypointStop) || kept(a)) &&
                 (s->speed * s->speed / (2.0f * kHeliAcceleration) + kHeliBrakeMargin >= d || d < kHeliReach);
    if (brake) {
        s->speed = s->speed > step ? s->speed - step : 0.0f;
        if (s->speed == 0.0f) a.stopped = 1;
    } else if (s->speed < s->maxSpeed * a.speedFactor) {
        s->speed += step;
        if (s->speed > s->maxSpeed * a.speedFactor) s->speed = s->maxSpeed * a.speedFactor;
    }
}

// One flight style's move of the helicopter towards its point: cruising
// noses over towards it and banks into the turn; hovering keeps level,
// turns on the spot and climbs or sinks straight to the point's height.
void heli_style(const AircraftRecord &a, int style, float speed, float dt, const float p[3], const float r[3],
                float np[3], float nr[3])
{
    const Waypoint &w = a.waypoints[a.index];
    const float *aim = a.stopped && (w.flags & kWaypointLook) ? w.look : w.point;
    float dx = aim[0] - p[0], dy = w.point[1] - p[1], dz = aim[2] - p[2];
    float flat = std::sqrt(dx * dx + dz * dz);
    float dh = flat > 0.0f ? WrapAngle(std::atan2(-dx, -dz) - r[1]) : 0.0f;
    bool cruise = style == kWaypointStyleCruise;
    float H = (cruise ? a.rates[1] : a.rates[0]) * dt;
    nr[1] = WrapAngle(r[1] + (dh > H ? H : dh < -H ? -H : dh));
    float L = std::fabs(dh) * kHeliMaxBank / kHalfPi;
    if (L > kHeliMaxBank) L = kHeliMaxBank;
    float wantedBank = cruise ? (dh < 0.0f ? L : -L) : 0.0f;
    nr[2] = TurnTowards(r[2], wantedBank, a.rates[2] * dt);
    float step = speed * dt;
    float toPoint = std::sqrt(dx * dx + dz * dz + dy * dy);
    if (step > toPoint) step = toPoint;
    if (cruise) {
        float wantedPitch = toPoint > 0.0f ? std::asin(dy / toPoint) : 0.0f;
        nr[0] = TurnTowards(r[0], wantedPitch, a.rates[3] * dt);
        if (nr[0] > kHeliMaxPitch) nr[0] = kHeliMaxPitch;
        if (nr[0] < -kHeliMaxPitch) nr[0] = -kHeliMaxPitch;
        float h = std::cos(nr[0]) * step;
        np[0] = p[0] - std::sin(nr[1]) * h;
        np[1] = p[1] + std::sin(nr[0]) * step;
        np[2] = p[2] - std::cos(nr[1]) * h;
    } else {
        nr[0] = TurnTowards(r[0], -0.1f * speed / kHeliMaxSpeed, a.rates[3] * dt);
        float along = flat > 0.0f ? (step < flat ? step : flat) / flat : 0.0f;
        np[0] = p[0] + dx * along;
        np[2] = p[2] + dz * along;
        float climb = step < std::fabs(dy) ? (dy < 0.0f ? -step : step) : dy;
        np[1] = p[1] + climb;
    }
}

void heli_flight(ObjectState *s, AircraftRecord &a, float dt, float p[3], float r[3])
{
    heli_speed(s, a, dt, p);
    float np[3], nr[3];
    heli_style(a, a.style, s->speed, dt, p, r, np, nr);
    float w = (game.now - a.styleChanged) / kStyleBlend;
    if (a.previousStyle && a.previousStyle != a.style && w < 1.0f) {
        float op[3], orr[3];
        heli_style(a, a.previousStyle, s->speed, dt, p, r, op, orr);
        for (int k = 0; k < 3; k++) {
            np[k] = op[k] + (np[k] - op[k]) * w;
            nr[k] = orr[k] + WrapAngle(nr[k] - orr[k]) * w;
        }
    }
    // A gentle bob and sway while it hovers.
    float moved = ApproxDistance(np[0] - p[0], np[1] - p[1], np[2] - p[2]);
    float still = 1.0f - moved / (kHeliMaxSpeed * dt);
    if (still < 0.0f) still = 0.0f;
    np[1] += WobbleStep(&a.hover[0], dt * 30.0f) * 8.0f * still;
    nr[2] += WobbleStep(&a.hover[1], dt * 30.0f) * 0.05f * still;
    float floor = GroundAt(np[0], np[2]) + a.box[1];
    if (np[1] < floor) np[1] = floor;
    memcpy(p, np, sizeof np);
    memcpy(r, nr, sizeof nr);
}

// The aircraft fires a missile now and then at a craft ahead of it.
void maybe_fire(GV_Obi *obi, const AircraftRecord &a, const float p[3], const float r[3])
{
    if (rand() % 100 != 0 || CraftDistance(p) >= kFireRange) return;
    float dir[3];
    DirectionToCraft(p, dir);
    float pitch = std::asin(dir[1]), heading = std::atan2(-dir[0], -dir[2]);
    if (std::fabs(WrapAngle(pitch - r[0])) > kFireCone || std::fabs(WrapAngle(heading - r[1])) > kFireCone) return;
    float speed = a.helicopter ? 6000.0f : 7000.0f;
    int damage = a.helicopter ? 600 : 700;
    LaunchMissile(p, r, obi, game.observer.instance, speed, damage, 0.0f, 0.0f);
}

// Every second frame the aircraft's path is tested against the scene: a
// collision hurts the craft or sets off what was hit, and the aircraft
// burns. Returns true when it did.
bool collided(GV_Obi *obi, ObjectState *s, const float before[3], const float p[3])
{
    if (s->hitPhase == 0) memcpy(s->remembered, before, sizeof s->remembered);
    if (s->hitPhase != 2) s->hitPhase++;
    if (s->hitPhase != 2) return false;
    s->hitPhase = 0;
    HitResult hit;
    const CatalogueRecord *record = SegmentHit(&hit, s->remembered, p, obi, 0, 1);
    if (!record) return false;
    if (record->flags & kCatalogueHurtsCraft) DamageCraft(&game.observer, s->damage);
    else DispatchHitEffect(record, hit.object, hit.point, hit.corners, obi);
    Burn(obi, kBurnPieces, kBurnBlast);
    return true;
}

int aircraft_step(GV_Obi *obi, void *data)
{
    ObjectState *s = (ObjectState *)data;
    AircraftRecord &a = aircraft_of(s);
    ReportRadar(obi, kRadarAir);
    float dt = StepTime();
    if (dt == 0.0f) return 0;
    a.lastStep = game.now;
    if (game.run.freezeThreats) return 0;
    if (a.rotor) {
        float y = 0.0f;
        GV_obi_inq_rotation_y(a.rotor, &y);
        GV_obi_set_rotation_y(a.rotor, WrapAngle(y + dt * kRotorTurn));
    }
    if (a.count == 0) return 0;
    float p[3], r[3];
    GV_obi_inq_position(obi, p);
    GV_obi_inq_rotation(obi, r);
    refresh_point(a);
    if (!waypoint_step(obi, s, a, p)) return 0;
    const float before[3] = {p[0], p[1], p[2]};
    if (a.helicopter) heli_flight(s, a, dt, p, r);
    else plane_flight(a, s->speed, dt, p, r);
    maybe_fire(obi, a, p, r);
    if (collided(obi, s, before, p)) return 0;
    GV_obi_set_position(obi, p);
    GV_obi_set_rotation(obi, r);
    return 0;
}

int aircraft_drawn(GV_Obi *obi, void *data)
{
    aircraft_of((ObjectState *)data).lastDrawn = game.now;
    AddTarget(obi);
    return 0;
}

ObjectState *aircraft_state(float speed, float maxSpeed)
{
    ObjectState *s = NewObjectState();
    s->fullHitPoints = s->hitPoints = kHitPoints;
    s->damage = kRamDamage;
    s->speed = speed;
    s->maxSpeed = maxSpeed;
    s->reactions = kReactSmoke;
    AircraftRecord &a = aircraft_of(s);
    a.momentum[0] = kNoMomentum;
    a.lastStep = game.now;
    return s;
}

void set_waypoints(GV_Obi *obi, const Waypoint *waypoints, int count)
{
    ObjectState *s = ObjectStateOf(obi);
    if (!s || !waypoints || count < 0) return;
    AircraftRecord &a = aircraft_of(s);
    if (count > kMaxWaypoints) count = kMaxWaypoints;
    memcpy(a.waypoints, waypoints, sizeof(Waypoint) * (size_t)count);
    a.count = count;
    a.style = 0;
    if (count > 0) activate(a, 0);
    a.previousStyle = a.style;
}

} // namespace

GV_Obi *CreatePlane(const float position[3], const float rotation[3])
{
    ObjectState *s = aircraft_state(2900.0f, 2900.0f);
    AircraftRecord &a = aircraft_of(s);
    for (int k = 0; k < 4; k++) a.rates[k] = 1.3963f;
    GV_Obi *plane = PlaceThreat("F22", s, aircraft_step, aircraft_drawn);
    if (!plane) return nullptr;
    GV_obi_set_draw_data(plane, (int)kObjectStateBytes, s);
    GV_obi_set_position(plane, position);
    GV_obi_set_rotation(plane, rotation);
    BoxSize(plane, a.box);
    static const float left[3] = {18.0f, -6.0f, 150.0f}, right[3] = {-18.0f, -6.0f, 150.0f};
    s->header.trails[0] = ContrailOf(plane, left, "TRAIL_L");
    s->header.trails[1] = ContrailOf(plane, right, "TRAIL_R");
    // (The channel's range 40000 is set here once the sound effects offer it.)
    PlayLoopOn(kSoundPlane, plane);
    return plane;
}

void SetPlaneWaypoints(GV_Obi *plane, const Waypoint *waypoints, int count) { set_waypoints(plane, waypoints, count); }

GV_Obi *CreateHelicopter(const float position[3], const float rotation[3])
{
    ObjectState *s = aircraft_state(0.0f, kHeliMaxSpeed);
    AircraftRecord &a = aircraft_of(s);
    const float rates[4] = {1.3963f, 1.7453f, 1.0472f, 0.3491f};
    memcpy(a.rates, rates, sizeof rates);
    a.helicopter = 1;
    a.speedFactor = 1.0f;
    for (WobbleFilter &f : a.hover) WobbleInit(&f, 0.0009f, 0.006f, 0.06f, 0);
    GV_Obi *heli = PlaceThreat("HELI", s, aircraft_step, aircraft_drawn);
    if (!heli) return nullptr;
    GV_obi_set_draw_data(heli, (int)kObjectStateBytes, s);
    BoxSize(heli, a.box);
    float p[3] = {position[0], position[1], position[2]};
    if (p[1] == 1000000.0f) p[1] = GroundAt(p[0], p[2]) + a.box[1];
    GV_obi_set_position(heli, p);
    GV_obi_set_rotation(heli, rotation);
    a.rotor = PartOf(heli, ".../hblade");
    PlayLoopOn(kSoundHelicopter, heli);
    return heli;
}

void SetHelicopterWaypoints(GV_Obi *heli, const Waypoint *waypoints, int count)
{
    set_waypoints(heli, waypoints, count);
}
