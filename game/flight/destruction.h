// What a hit does to an object by its catalogue record: it burns (thrown
// wreckage, an explosion and burning debris), shatters (a spreading row of
// fires along the part, then an explosion) or is simply removed.
#pragma once

struct GV_Obi;
struct CatalogueRecord;

// Burns `object` away: removed, `pieces` burning wreck pieces thrown from its
// box and one sinking on the spot; with `blast` an explosion and
// (complexity + 1) x blast / 2 pieces of burning debris.
void Burn(GV_Obi *object, int pieces, int blast);
// Sets `object` on fire from `hitPoint` along the hit triangle's long edge,
// then blows it up and removes it.
void Shatter(GV_Obi *object, const float hitPoint[3], const float corners[3][3]);
// Detaches and removes `object`.
void RemoveObject(GV_Obi *object);

// The record's hit effect on `object` (the hit point and triangle serve the
// shatter). When an effect runs and the shooter is the craft, the record's
// points go to the score. Returns 1 when an effect ran.
int DispatchHitEffect(const CatalogueRecord *record, GV_Obi *object, const float hitPoint[3],
                      const float corners[3][3], GV_Obi *shooter);

