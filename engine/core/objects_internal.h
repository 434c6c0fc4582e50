// Records of object definitions and instances. Only the object modules of
// engine/core (obd, obi, simlist) and their tests include this header; every
// other module goes through the procedures of obd.h and obi.h.
#pragma once
#include <cstdint>

#include "engine/core/obd.h"
#include "engine/core/obi.h"

inline constexpr int GVI_NAME_MAX = 255;

// A sim or draw data block: engine-owned (freed with its holder) or borrowed
// (the caller's buffer, never freed here).
struct GVI_DataBlock {
    void *ptr;
    int size;
    int borrowed;
};

struct GV_Obd {
    uint32_t kind;  // GV_KIND_OBD, 0 once freed
    uint16_t name_len;
    char name[GVI_NAME_MAX + 1];

    // Hierarchy. Top-level definitions are chained through next/prev as the
    // global definition list.
    GV_Obd *parent, *first_child, *last_child, *next, *prev;

    // Defaults that instances copy.
    GVI_DataBlock sim_data, draw_data;
    GV_ObiRoutine sim_routine, predraw_routine, postdraw_routine;
    GV_ObdMadeHook made_hook;
    GV_ObiFreedHook freed_hook;
    float position[3], rotation[3], scale[3], pivot[3];
    float limits[3][6];  // position, rotation, scale: minimum x y z, maximum x y z
    uint32_t limit_mask;
    int visible, priority, view_slot, isect_mask;
    int stats[GV_OBD_STAT_COUNT];
    GV_MaterialState material;

    // The definition's own geometry and its box.
    GV_Geometry *geometry;
    float box[6];
    int box_status;
    float lod_near, lod_far;

    int instance_count;  // live instances made from it (or copied from those)
    char *comment;       // kept by the model readers (retain_comments), G_malloc memory or null
};

struct GV_Obi {
    // Fields the sim pass reads, together in the first cache line.
    uint32_t kind;  // GV_KIND_OBI, 0 once freed
    int active;
    GV_ObiRoutine sim_routine;
    GVI_DataBlock sim_data;
    GV_Obi *sim_prev, *sim_next;  // sim list links
    uint64_t sim_stamp;           // the last pass that ran the routine
    int in_sim_list;

    // Fields the transform setters read and write.
    uint32_t limit_mask;
    int matrix_stale, identity;
    float position[3], rotation[3], scale[3];
    GV_Obi *parent;

    // Hierarchy; roots sit in the root list instead of having siblings.
    GV_Obi *first_child, *last_child, *next, *prev;
    GV_Obi *root_prev, *root_next;
    int in_root_list;
    int dying;  // being freed: a second free of it is refused

    int visible, priority, view_slot, isect_mask;
    GV_ObiRoutine predraw_routine, postdraw_routine;
    GVI_DataBlock draw_data;
    GV_ObiFreedHook freed_hook;
    GV_Obd *obd;
    uint64_t serial;  // creation number: tells a recycled record from the old one

    float pivot[3];
    float limits[3][6];
    float local[16];
    float world[16];
    uint64_t world_epoch;  // transform epoch the world matrix was computed in

    float box[6];
    int box_status, box_stale;
    uint64_t box_geometry_epoch;

    int stats[GV_OBD_STAT_COUNT];
    GV_MaterialState material;
    int scene_refs;  // maintained by the scene module (scene_hooks.h)

    uint16_t name_len;
    char name[GVI_NAME_MAX + 1];
};

// Shared by the object modules.
// Data blocks: store a buffer (borrowed) or a fresh zeroed block of size
// bytes (owned; a negative size keeps the old one); free an owned block;
// make dst an owned copy of src (zero-filled when src has no buffer).
void GVI_data_set(GVI_DataBlock *block, int size, void *buffer);
void GVI_data_release(GVI_DataBlock *block);
void GVI_data_copy_owned(GVI_DataBlock *dst, const GVI_DataBlock *src);
inline int GVI_obi_compute_identity(const GV_Obi *o)
{
    return o->position[0] == 0.0f && o->position[1] == 0.0f && o->position[2] == 0.0f &&
           o->rotation[0] == 0.0f && o->rotation[1] == 0.0f && o->rotation[2] == 0.0f &&
           o->scale[0] == 1.0f && o->scale[1] == 1.0f && o->scale[2] == 1.0f;
}
void GVI_obi_mark_box_stale_up(GV_Obi *obi);  // obi and every ancestor
void GVI_obi_transform_changed();               // world matrices out of date
uint64_t GVI_obd_geometry_epoch();              // bumped when any geometry changes
// A definition with live instances is being freed: they drop their pointer.
void GVI_obi_forget_definition(GV_Obd *obd);
inline bool GVI_obi_is_valid(const GV_Obi *obi) { return obi && obi->kind == GV_KIND_OBI; }
inline bool GVI_obd_is_valid(const GV_Obd *obd) { return obd && obd->kind == GV_KIND_OBD; }
