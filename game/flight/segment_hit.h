// The segment test of flying things against the scene: what a segment hits
// first, which catalogue record that stands for, and where.
#pragma once

struct GV_Obi;
struct CatalogueRecord;

struct HitResult {
    GV_Obi *hit;                    // the innermost instance hit; null when nothing was
    GV_Obi *parent;                 // the instance above it
    GV_Obi *object;                 // the instance the record stands for
    const CatalogueRecord *record;  // null when no record matches
    int hasPoint;                   // 0 for fixed world geometry (placed at the origin, unturned)
    float point[3];                 // where the segment met it (for fixed geometry too)
    float plane[4];                 // the polygon hit: unit normal n and d, n . p + d the signed distance
    float corners[3][3];            // the triangle hit, world coordinates
    float distance;                 // from `from` to the hit
};

// Tests the segment from `from` to `to` against the scene, skipping
// instances whose intersection mask has bit 1 and, with `hideSelf`, `self`
// (a hit on `self` counts as none). The hit instance, then its ancestors,
// are looked up in the object catalogue: a record with the own-name flag
// names the instance itself, the others its parent. Returns the record, or
// null when there is none; without `anyName` a hit without a record counts as
// none. `result` tells what was hit either way.
const CatalogueRecord *SegmentHit(HitResult *result, const float from[3], const float to[3], GV_Obi *self,
                                  int anyName, int hideSelf);
