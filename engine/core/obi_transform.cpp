// Instance transforms: setters with change detection and limits, the lazily
// rebuilt local matrix and the cached world matrices.
#include <cstring>

#include "engine/core/gvmath.h"
#include "engine/core/message.h"
#include "engine/core/objects_internal.h"

namespace {

struct TransformState {
    // Bumped whenever a local transform or the hierarchy changes; a cached
    // world matrix is good while its epoch matches.
    uint64_t epoch = 1;
};
TransformState g_transform;

// Clamps v by the limits of one transform kind, whose six mask bits (min x,
// max x, min y, max y, min z, max z) start at bit 6 x kind.
void clamp(const GV_Obi *obi, int kind, float v[3])
{
    uint32_t bits = obi->limit_mask >> (kind * 6);
    if (!(bits & 0x3F)) return;
    const float *lim = obi->limits[kind];
    for (int axis = 0; axis < 3; axis++) {
        if ((bits >> (axis * 2)) & 1 && v[axis] < lim[axis]) v[axis] = lim[axis];
        if ((bits >> (axis * 2 + 1)) & 1 && v[axis] > lim[3 + axis]) v[axis] = lim[3 + axis];
    }
}

// The common tail of every setter: store, clamp, and when the stored value
// changed mark the matrices and the parent's box out of date.
// `op` is the public operation, named when it refuses.
int set_vector(const char *op, GV_Obi *obi, float (GV_Obi::*field)[3], int kind, const float in[3])
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(op, "obi is not an instance");
    if (!in) return GVI_refuse(op, "the vector is null");
    float *stored = obi->*field;
    // The game sets unchanged values every frame: that case leaves first.
    if (in[0] == stored[0] && in[1] == stored[1] && in[2] == stored[2]) return 0;
    float v[3] = {in[0], in[1], in[2]};
    clamp(obi, kind, v);
    if (v[0] == stored[0] && v[1] == stored[1] && v[2] == stored[2]) return 0;
    stored[0] = v[0];
    stored[1] = v[1];
    stored[2] = v[2];
    obi->matrix_stale = 1;
    obi->identity = GVI_obi_compute_identity(obi);
    g_transform.epoch++;
    if (obi->parent) GVI_obi_mark_box_stale_up(obi->parent);
    return 0;
}

int inq_vector(const char *op, GV_Obi *obi, const float (GV_Obi::*field)[3], float out[3])
{
    if (!out) return GVI_refuse(op, "the vector is null");
    if (!GVI_obi_is_valid(obi)) {
        out[0] = out[1] = out[2] = 0.0f;
        return GVI_refuse(op, "obi is not an instance");
    }
    memcpy(out, obi->*field, 3 * sizeof(float));
    return 0;
}

int inq_angle(const char *op, GV_Obi *obi, int axis, float *angle)
{
    if (!angle) return GVI_refuse(op, "angle is null");
    *angle = 0.0f;
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(op, "obi is not an instance");
    *angle = obi->rotation[axis];
    return 0;
}

} // namespace

int GV_obi_set_position(GV_Obi *obi, const float position[3])
{
    return set_vector(__func__, obi, &GV_Obi::position, GV_LIMIT_POSITION, position);
}

int GV_obi_set_rotation(GV_Obi *obi, const float rotation[3])
{
    return set_vector(__func__, obi, &GV_Obi::rotation, GV_LIMIT_ROTATION, rotation);
}

int GV_obi_set_scaling(GV_Obi *obi, const float scale[3])
{
    return set_vector(__func__, obi, &GV_Obi::scale, GV_LIMIT_SCALE, scale);
}

int GV_obi_set_rotation_x(GV_Obi *obi, float angle)
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    float r[3] = {angle, obi->rotation[1], obi->rotation[2]};
    return set_vector(__func__, obi, &GV_Obi::rotation, GV_LIMIT_ROTATION, r);
}

int GV_obi_set_rotation_y(GV_Obi *obi, float angle)
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    float r[3] = {obi->rotation[0], angle, obi->rotation[2]};
    return set_vector(__func__, obi, &GV_Obi::rotation, GV_LIMIT_ROTATION, r);
}

int GV_obi_inq_position(GV_Obi *obi, float position[3]) { return inq_vector(__func__, obi, &GV_Obi::position, position); }
int GV_obi_inq_rotation(GV_Obi *obi, float rotation[3]) { return inq_vector(__func__, obi, &GV_Obi::rotation, rotation); }
int GV_obi_inq_scaling(GV_Obi *obi, float scale[3]) { return inq_vector(__func__, obi, &GV_Obi::scale, scale); }
int GV_obi_inq_rotation_x(GV_Obi *obi, float *angle) { return inq_angle(__func__, obi, 0, angle); }
int GV_obi_inq_rotation_y(GV_Obi *obi, float *angle) { return inq_angle(__func__, obi, 1, angle); }

int GV_obi_set_limits(GV_Obi *obi, int kind, const float limits[6])
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    if (!limits) return GVI_refuse(__func__, "limits is null");
    if (kind < 0 || kind > 2) return GVI_refuse(__func__, "kind is not 0 to 2");
    memcpy(obi->limits[kind], limits, sizeof obi->limits[kind]);
    return 0;
}

int GV_obi_set_limit_mask(GV_Obi *obi, uint32_t mask)
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    obi->limit_mask = mask;
    return 0;
}

const float *GVI_obi_local_matrix(GV_Obi *obi)
{
    if (obi->matrix_stale) {
        GVI_mat4_from_transform(obi->position, obi->rotation, obi->scale, obi->local);
        obi->matrix_stale = 0;
    }
    return obi->local;
}

const float *GVI_obi_world_matrix(GV_Obi *obi)
{
    if (obi->world_epoch == g_transform.epoch) return obi->world;
    const float *local = GVI_obi_local_matrix(obi);
    if (obi->parent) GVI_mat4_multiply(local, GVI_obi_world_matrix(obi->parent), obi->world);
    else memcpy(obi->world, local, sizeof obi->world);
    obi->world_epoch = g_transform.epoch;
    return obi->world;
}

void GVI_obi_world_placement(GV_Obi *obi, float position[3], float rotation[3])
{
    if (!obi->parent) {
        memcpy(position, obi->position, 3 * sizeof(float));
        memcpy(rotation, obi->rotation, 3 * sizeof(float));
        return;
    }
    GVI_mat4_decompose(GVI_obi_world_matrix(obi), position, rotation);
}

void GVI_obi_transform_changed() { g_transform.epoch++; }
