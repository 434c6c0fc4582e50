// Owns the prairie's border, ground and ceiling guards.
#include "game/worlds/prairie_guard.h"

#include "game/flight/angles.h"
#include "game/flight/craft.h"
#include "game/shell/game_state.h"
#include "game/worlds/ground.h"
#include "game/worlds/world_positions.h"

namespace {

constexpr positions::Rect kBounds = positions::kPrairieBounds;
constexpr float kCeiling = (float)positions::kPrairieCeiling;
constexpr float kFollowClearance = 40.0f, kProbeClearance = 12.0f;

float ground_at(float x, float z)
{
    float p[3] = {x, 0.0f, z};
    GroundHeight(p);
    return p[1];
}

// At one border: which way round the auto-turn goes depends on which side
// of the border's inward heading the craft is heading.
struct Turn {
    float inward;           // the heading compared with
    float leftHeading;      // asked for when the difference is >= 0 (turning -1)
    float rightHeading;     // else (turning +1)
};
constexpr Turn kNorthTurn = {3.1415f, 1.37075f, -1.37075f};  // z > max
constexpr Turn kEastTurn = {-1.57075f, -3.3415f, 0.2f};      // x > max
constexpr Turn kWestTurn = {1.57075f, -0.2f, -2.9415f};      // x < min
constexpr Turn kSouthTurn = {0.0f, -1.77075f, 1.77075f};     // z < min

void turn_back(const Turn &t)
{
    Observer &o = game.observer;
    if (AngleDiff(o.angles[1], t.inward) >= 0.0f) {
        o.targetHeading = t.leftHeading;
        o.turnDirection = -1;
    } else {
        o.targetHeading = t.rightHeading;
        o.turnDirection = 1;
    }
}

void hold_at_border()
{
    float *p = game.observer.position;
    if (p[2] > (float)kBounds.z1) {
        p[2] = (float)kBounds.z1;
        turn_back(kNorthTurn);
    }
    if (p[0] > (float)kBounds.x1) {
        p[0] = (float)kBounds.x1;
        turn_back(kEastTurn);
    } else if (p[0] < (float)kBounds.x0) {
        p[0] = (float)kBounds.x0;
        turn_back(kWestTurn);
    }
    if (p[2] < (float)kBounds.z0) {
        p[2] = (float)kBounds.z0;
        turn_back(kSouthTurn);
    }
}

// Lifts the craft and both probe ends when `end` is below the ground plus
// the clearance. Returns whether it did.
bool lift_above_ground(const float end[3], float end1[3], float end2[3])
{
    float g = ground_at(end[0], end[2]) + kProbeClearance;
    if (g <= end[1]) return false;
    float d = g - end[1];
    game.observer.position[1] += d;
    end1[1] += d;
    end2[1] += d;
    game.observer.fallSpeed = 0.0f;
    return true;
}

void hold_under_ceiling(float ground)
{
    float &y = game.observer.position[1];
    if (y > kCeiling && ground < kCeiling) y = kCeiling;
}

} // namespace

void FollowPrairieGround()
{
    float *p = game.observer.position;
    if (p[2] > (float)kBounds.z1) p[2] = (float)kBounds.z1;
    if (p[0] > (float)kBounds.x1) p[0] = (float)kBounds.x1;
    if (p[0] < (float)kBounds.x0) p[0] = (float)kBounds.x0;
    if (p[2] < (float)kBounds.z0) p[2] = (float)kBounds.z0;
    float g = ground_at(p[0], p[2]);
    if (p[1] < g + kFollowClearance) p[1] = g + kFollowClearance;
    hold_under_ceiling(g);
}

int GuardPrairie(float end1[3], float end2[3])
{
    hold_at_border();
    int flags = 0;
    if (lift_above_ground(end1, end1, end2)) flags = kContactGroundEnd1;
    if (lift_above_ground(end2, end1, end2)) flags |= kContactGroundEnd2;
    hold_under_ceiling(ground_at(end2[0], end2[2]));
    return flags;
}
