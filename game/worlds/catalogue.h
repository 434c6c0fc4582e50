// The object catalogue: what a hit on a named object does, in which worlds,
// and what it scores.
#pragma once
#include <cstdint>

enum CatalogueFlag : uint32_t {
    kCatalogueWorlds = 0x1F,        // bit 1 << world: the worlds the record applies in
    kCatalogueOwnName = 0x40,       // match the hit instance's own name, else its parent's
    kCatalogueEffect = 0xF80,       // the hit effect:
    kCatalogueShatter = 0x80,
    kCatalogueRemove = 0x100,
    kCatalogueBurn = 0x200,
    kCatalogueHurtsCraft = 0x1000,  // a hit damages the player's craft instead (its own model)
    kCatalogueRams = 0x2000,        // colliding with the craft destroys it and damages the craft
    kCatalogueHitPoints = 0x4000,   // dies only when its hit points run out
};

struct CatalogueRecord {
    char name[16];
    uint32_t flags;
    uint32_t burnPieces;            // wreck pieces thrown by a burn
    uint32_t blast;                 // burn explosion strength, 0 for none
    uint32_t points;                // score for the player's shot
};

// Builds the catalogue (at start-up, after the common load). Returns 0.
int CatalogueBuild();
void CatalogueFree();
int CatalogueCount();
const CatalogueRecord *CatalogueAt(int index);
// The first record that applies in the current world and whose name equals
// `hitName` (records with kCatalogueOwnName) or `parentName` (the others);
// null when none. Either name may be null.
const CatalogueRecord *CatalogueLookup(const char *hitName, const char *parentName);
