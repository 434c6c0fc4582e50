// The actors of a choreography: the instances that show the flights of the
// actor tracks (the player's racer, a plane with its two trails, a
// helicopter with its turning rotor, a tank on the ground), placed from the
// records each frame and firing where the records say.
#pragma once

#include "formats/track.h"
#include "game/flight/threats/threats.h"

struct GV_Obi;

struct VcrActor {
    GV_Obi *instance = nullptr;
    int kind = VCR_KIND_NONE;
    GV_Obi *turret = nullptr;      // tank ".../trt"
    GV_Obi *barrel = nullptr;      // tank ".../barrel"
    GV_Obi *rotor = nullptr;       // helicopter ".../hblade"
    float rotorAngle = 0.0f;
    GroundFollow ground = {};      // tank: its box and the last ground cell
};

// Imports the actor models (once, from the working directory of the common
// data) and measures the tank's box for recording tank tracks.
void ImportActorModels();
// The instance of `kind` added to the scene; no instance for NONE or an
// unknown kind. Returns 0, or -1 when the model cannot be instantiated.
int CreateActor(VcrActor *actor, int kind);
// The actor at a record's pose, with its kind's own motion.
void PlaceActor(VcrActor *actor, const VcrRecord &record);
// The shot a record asks for: a missile from the aircraft, the gun from a
// tank's barrel.
void ActorFire(VcrActor *actor, const VcrRecord &record);
// Puts a recorded body (the craft flown as a tank) on the ground as a tank
// would stand there.
void FollowGroundAsTank(float position[3], float angles[3]);
