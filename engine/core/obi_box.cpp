// Instance bounding boxes, computed on demand: the definition's own box
// merged with the children's boxes carried through their local matrices.
#include <cstring>

#include "engine/core/gvmath.h"
#include "engine/core/objects_internal.h"

namespace {

// A box stays usable until a change below marks it stale or the definitions' geometry epoch moves
// on, which makes every cached box recompute on its next query.
bool box_current(const GV_Obi *obi)
{
    return !obi->box_stale && obi->box_geometry_epoch == GVI_obd_geometry_epoch();
}

void compute_box(GV_Obi *obi)
{
    if (box_current(obi)) return;
    // Status 1 (nothing to bound) with a zero box is the start when the definition is invalid; a
    // valid definition supplies its own box and status.
    int status = 1;
    float box[6] = {0, 0, 0, 0, 0, 0};
    if (GVI_obd_is_valid(obi->obd)) {
        status = obi->obd->box_status;
        memcpy(box, obi->obd->box, sizeof box);
    }
    for (GV_Obi *c = obi->first_child; c; c = c->next) {
        compute_box(c);
        if (c->box_status == 0) {
            // A valid child box is carried through the child's local matrix; the first replaces an
            // empty box, later ones merge, and once status is 2 or -1 valid child boxes no longer
            // count.
            if (status == 0 || status == 1) {
                float moved[6];
                GVI_box_transform(c->box, GVI_obi_local_matrix(c), moved);
                if (status == 1) memcpy(box, moved, sizeof box);
                else GVI_box_merge(box, moved);
                status = 0;
            }
        } else if (c->box_status == -1) {
            status = -1;
        } else if (c->box_status != 1 && status != -1) {
            status = 2;
        }
    }
    memcpy(obi->box, box, sizeof box);
    obi->box_status = status;
    obi->box_stale = 0;
    obi->box_geometry_epoch = GVI_obd_geometry_epoch();
}

int fail(float box[6], int *status)
{
    if (box) memset(box, 0, 6 * sizeof(float));
    if (status) *status = 0;
    return -1;
}

} // namespace

void GVI_obi_mark_box_stale_up(GV_Obi *obi)
{
    // A stale box always has stale ancestors, so the walk stops at the first
    // one already marked.
    for (; obi && !obi->box_stale; obi = obi->parent) obi->box_stale = 1;
}

int GV_obi_inq_bounding_box(GV_Obi *obi, float box[6], int *status)
{
    if (!GVI_obi_is_valid(obi) || !box || !status) return fail(box, status);
    compute_box(obi);
    memcpy(box, obi->box, sizeof obi->box);
    *status = obi->box_status;
    return 0;
}

int GV_obi_inq_world_bounding_box(GV_Obi *obi, float box[6], int *status)
{
    if (!GVI_obi_is_valid(obi) || !box || !status) return fail(box, status);
    compute_box(obi);
    *status = obi->box_status;
    // Only a valid box is mapped through the world matrix; other statuses return the local box as
    // stored.
    if (obi->box_status == 0) GVI_box_transform(obi->box, GVI_obi_world_matrix(obi), box);
    else memcpy(box, obi->box, sizeof obi->box);
    return 0;
}
