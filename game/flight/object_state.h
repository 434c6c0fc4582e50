// The object state block: the sim data of every projectile and threat (and
// the draw data of the prairie's buoys). A zero-filled block of 5760 bytes
// that starts with the tagged header the instance removal reads (smoke,
// child instances, trails), then the facts every hit and the target markers
// read (speeds, hit points, damage, damage reactions), then a record of the
// object's own kind.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/worlds/instance_removal.h"

struct GV_Obi;

inline constexpr size_t kObjectStateBytes = 5760;

// Damage reactions of an object with hit points.
enum DamageReaction : uint32_t {
    kReactSmoke = 0x1,  // smokes from the first hit
    kReactFire = 0x2,   // catches fire at half strength
    kReactStop = 0x4,   // stops at half strength
};

// A handle with the instance's creation number: asking about it stays safe
// after the instance has been freed and its record made into another one.
struct InstanceRef {
    GV_Obi *obi;
    uint64_t serial;
};
InstanceRef RefTo(GV_Obi *obi);
// The instance while it is still the one referred to, else null.
GV_Obi *Live(const InstanceRef &ref);

struct ObjectState {
    ObjectStateHeader header;  // kObjectStateTag; smoke, children and trails released with the instance
    float maxSpeed;            // units per second
    float speed;               // a damage reaction may set it to 0
    int32_t fullHitPoints;
    int32_t hitPoints;         // left
    int32_t damage;            // dealt by a projectile on impact, by a threat on collision with the craft
    float firstMarked;         // `now` when first marked as a target, 0 never
    float remembered[3];       // start of the next hit-test segment
    int32_t hitPhase;          // 0, 1, 2: a hit test every second frame
    uint32_t reactions;        // DamageReaction bits
    alignas(8) unsigned char record[kObjectStateBytes - 128];  // the kind's own record (RecordOf)
};
static_assert(sizeof(ObjectState) <= kObjectStateBytes);

// A new block, zero-filled and tagged.
ObjectState *NewObjectState();
// The instance's sim data when it is an object state block, else null.
ObjectState *ObjectStateOf(GV_Obi *obi);

// The record of a kind inside the block.
template <class Record>
Record &RecordOf(ObjectState *s)
{
    static_assert(sizeof(Record) <= sizeof s->record);
    return *reinterpret_cast<Record *>(s->record);
}
