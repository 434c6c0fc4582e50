// Owns the segment test against the scene and its catalogue lookup.
#include "game/flight/segment_hit.h"

#include <cmath>
#include <cstring>

#include "engine/core/obi.h"
#include "engine/scene/scene.h"
#include "game/shell/game_state.h"
#include "game/worlds/catalogue.h"

namespace {

// Instances with this intersection mask bit are passed through (shadows,
// markers, projectiles); hiding an instance adds it.
constexpr int kPassThrough = 1;
// Segment tests: the coarse one, then the fine one that confirms a hit.
constexpr int kCoarseTest = 6, kFineTest = 7;

bool isect(const float from[3], const float to[3], GV_IsectResult *r)
{
    if (GV_scn_isect_segment(game.view.scene, from, to, kCoarseTest, kPassThrough, r) != 0 || !r->hit) return false;
    return GV_scn_isect_segment(game.view.scene, from, to, kFineTest, kPassThrough, r) == 0 && r->hit;
}

const char *name_of(GV_Obi *obi) { return obi ? GVI_obi_name(obi) : nullptr; }

// The record of the hit instance or its parent; when neither has one, of
// the next ancestor that does, so a hit on a part (a turret, a rotor)
// counts for the whole model. `level` gets the instance looked up as "hit".
const CatalogueRecord *lookup(GV_Obi *hit, GV_Obi **level)
{
    for (GV_Obi *h = hit; h; h = GVI_obi_parent(h)) {
        if (const CatalogueRecord *rec = CatalogueLookup(name_of(h), name_of(GVI_obi_parent(h)))) {
            *level = h;
            return rec;
        }
    }
    *level = hit;
    return nullptr;
}

} // namespace

const CatalogueRecord *SegmentHit(HitResult *result, const float from[3], const float to[3], GV_Obi *self,
                                  int anyName, int hideSelf)
{
    memset(result, 0, sizeof *result);
    int selfMask = 0;
    bool hidden = hideSelf && GV_obi_inq_isect_mask(self, &selfMask) == 0;
    if (hidden) GV_obi_set_isect_mask(self, selfMask | kPassThrough);
    GV_IsectResult r;
    bool found = isect(from, to, &r);
    if (hidden) GV_obi_set_isect_mask(self, selfMask);
    if (!found || (self && (r.top == self || r.inner == self))) return nullptr;

    GV_Obi *level = nullptr;
    const CatalogueRecord *rec = lookup(r.inner, &level);
    if (!rec && !anyName) return nullptr;
    result->hit = r.inner;
    result->parent = GVI_obi_parent(r.inner);
    result->record = rec;
    result->object = anyName || !rec || (rec->flags & kCatalogueOwnName) ? level : GVI_obi_parent(level);
    if (!result->object) result->object = level;
    memcpy(result->plane, r.plane, sizeof result->plane);
    memcpy(result->corners, r.corners, sizeof result->corners);
    result->distance = r.distance;
    float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int k = 0; k < 3; k++) result->point[k] = length > 0.0f ? from[k] + d[k] * (r.distance / length) : from[k];

    // Fixed world geometry (placed at the origin, unturned) has no point of
    // its own to report; the point where the segment met it stays filled.
    float position[3], rotation[3];
    GV_obi_inq_position(result->object, position);
    GV_obi_inq_rotation(result->object, rotation);
    bool fixed = true;
    for (int k = 0; k < 3; k++) fixed = fixed && position[k] == 0.0f && rotation[k] == 0.0f;
    result->hasPoint = !fixed;
    return rec;
}
