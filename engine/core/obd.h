// Object definitions: named, nestable models (geometry plus the defaults their
// instances start with). One definition at a time is open; a definition opened
// while another is open becomes its last child. Top-level definitions form the
// global definition list in creation order.
//
// Every operation checks the handle's kind tag and returns 0 on success, -1 on
// failure; inquiries zero their out-parameters on failure. A null definition
// handle means the open definition.
#pragma once
#include <cstdint>

#include "engine/core/kind.h"

struct GV_Obd;
struct GV_Obi;
// A definition's own drawable geometry. Its layout belongs to the drawing
// code; this module only holds the pointer (see the geometry interface below).
struct GV_Geometry;

// Sim, pre-draw and post-draw routines: (instance, its sim or draw data); the
// result is ignored.
typedef int (*GV_ObiRoutine)(GV_Obi *obi, void *data);
// Called with (definition, new instance) after each instantiation.
typedef int (*GV_ObdMadeHook)(GV_Obd *obd, GV_Obi *obi);
// Called with the instance when it is about to be freed.
typedef int (*GV_ObiFreedHook)(GV_Obi *obi);

// The engine's material state as captured by a definition and copied to its
// instances. The media module defines the meaning of the values; this module
// only stores and copies them.
struct GV_MaterialState {
    int material;  // material index, -1 = none (the default)
    int lighting;  // 1 = lit (the default)
};

inline constexpr int GV_OBD_STAT_COUNT = 10;  // geometry statistics counters

// Limits: which transform a limit array belongs to, and the 18 mask bits.
enum GV_LimitKind { GV_LIMIT_POSITION = 0, GV_LIMIT_ROTATION = 1, GV_LIMIT_SCALE = 2 };
enum GV_LimitBit : uint32_t {
    GV_LIMIT_POS_MIN_X = 0x1, GV_LIMIT_POS_MAX_X = 0x2,
    GV_LIMIT_POS_MIN_Y = 0x4, GV_LIMIT_POS_MAX_Y = 0x8,
    GV_LIMIT_POS_MIN_Z = 0x10, GV_LIMIT_POS_MAX_Z = 0x20,
    GV_LIMIT_ROT_MIN_X = 0x40, GV_LIMIT_ROT_MAX_X = 0x80,
    GV_LIMIT_ROT_MIN_Y = 0x100, GV_LIMIT_ROT_MAX_Y = 0x200,
    GV_LIMIT_ROT_MIN_Z = 0x400, GV_LIMIT_ROT_MAX_Z = 0x800,
    GV_LIMIT_SCALE_MIN_X = 0x1000, GV_LIMIT_SCALE_MAX_X = 0x2000,
    GV_LIMIT_SCALE_MIN_Y = 0x4000, GV_LIMIT_SCALE_MAX_Y = 0x8000,
    GV_LIMIT_SCALE_MIN_Z = 0x10000, GV_LIMIT_SCALE_MAX_Z = 0x20000,
};

// Opens a new definition named `name` (at most 255 characters are kept),
// nested under the open one if any. `obd` may be null.
int GV_obd_open(const char *name, GV_Obd **obd);
// Closes `obd`, which must be the open definition; its parent (if any) is
// open afterwards.
int GV_obd_close(GV_Obd *obd);
int GV_obd_close_current();
int GV_obd_set_name(GV_Obd *obd, const char *name);
// `name` receives at most 255 characters and a zero: give it 256 bytes.
int GV_obd_inq_name(GV_Obd *obd, char name[256]);
// Searches the definition hierarchy by path ("/" or "\" separators, "..." for
// any depth, "__" names transparent). No match: null and result 0.
int GV_obd_inq_by_name(const char *path, GV_Obd **obd);
int GV_obd_free(GV_Obd *obd);

// Comment text kept with a definition by the model readers (import keyword
// retain_comments); null when there is none. The text stays valid until the
// definition is freed or its comment replaced.
int GV_obd_set_comment(GV_Obd *obd, const char *comment);
int GV_obd_inq_comment(GV_Obd *obd, const char **comment);

// View slots: which of a channel's views an instance is drawn through.
enum GV_ViewSlot {
    GV_VIEW_WORLD = 0,     // through the camera
    GV_VIEW_VIEWER = 1,    // through the channel's view offset only: fixed to the viewer
    GV_VIEW_SCREEN = 2,    // screen space: x and y are normalised device coordinates
    GV_VIEW_VIEWPORT = 3,  // orthographic over the viewport's normalised extents
    GV_VIEW_PIXELS = 4,    // orthographic over the viewport in pixels
    GV_VIEW_SLOTS = 5,
};

// Defaults for new instances.
int GV_obd_set_priority(GV_Obd *obd, int priority);
int GV_obd_set_view_slot(GV_Obd *obd, int slot);
int GV_obd_set_visible(GV_Obd *obd, int visible);
int GV_obd_set_isect_mask(GV_Obd *obd, int mask);
int GV_obd_set_position(GV_Obd *obd, const float position[3]);
int GV_obd_set_rotation(GV_Obd *obd, const float rotation[3]);
int GV_obd_set_scaling(GV_Obd *obd, const float scale[3]);
int GV_obd_set_pivot(GV_Obd *obd, const float pivot[3]);
// limits = minimum x, y, z then maximum x, y, z of one GV_LimitKind.
int GV_obd_set_limits(GV_Obd *obd, int kind, const float limits[6]);
int GV_obd_set_limit_mask(GV_Obd *obd, uint32_t mask);
// Data templates: with a template the buffer is borrowed (the caller keeps
// it alive); without, a zeroed block of `size` bytes is allocated. A negative
// size keeps the old size. Each instance gets its own copy of the template.
int GV_obd_set_sim_data(GV_Obd *obd, int size, void *templ);
int GV_obd_set_draw_data(GV_Obd *obd, int size, void *templ);
int GV_obd_set_sim_routine(GV_Obd *obd, GV_ObiRoutine routine);
int GV_obd_set_predraw_routine(GV_Obd *obd, GV_ObiRoutine routine);
int GV_obd_set_postdraw_routine(GV_Obd *obd, GV_ObiRoutine routine);
int GV_obd_set_made_hook(GV_Obd *obd, GV_ObdMadeHook hook);
int GV_obd_set_freed_hook(GV_Obd *obd, GV_ObiFreedHook hook);

// Geometry statistics 0..9: storing a value adds the difference to the same
// counter of every ancestor definition.
int GV_obd_set_statistic(GV_Obd *obd, int index, int value);
int GV_obd_inq_statistic(GV_Obd *obd, int index, int *value);

// --- Engine-internal interface ------------------------------------------------

// Walking the definitions: the first top-level definition, then siblings.
GV_Obd *GVI_obd_first();
GV_Obd *GVI_obd_open_definition();
GV_Obd *GVI_obd_parent(const GV_Obd *obd);
GV_Obd *GVI_obd_first_child(const GV_Obd *obd);
GV_Obd *GVI_obd_next_sibling(const GV_Obd *obd);
const char *GVI_obd_name(const GV_Obd *obd);
GV_MaterialState *GVI_obd_material(GV_Obd *obd);

// Geometry interface, used by the drawing code and the model readers.
// - The definition owns its geometry block. GVI_obd_set_geometry stores the
//   block, the box of the definition's own geometry (6 floats: minimum x,
//   maximum x, minimum y, maximum y, minimum z, maximum z; may be null when
//   status is not 0) and its status (0 valid, 1 nothing to bound, 2 unbounded,
//   -1 error). A different block that was there before is freed through the
//   free hook. Instance boxes are recomputed after the change.
// - finish(obd) is called for the open definition when another is opened
//   inside it and when it is closed: it turns the geometry drawn into the
//   definition so far into its block (and should call GVI_obd_set_geometry).
// - free(geometry) is called when a definition holding a block is freed.
// Null hooks do nothing.
struct GVI_GeometryHooks {
    void (*finish)(GV_Obd *obd);
    void (*free)(GV_Geometry *geometry);
};
void GVI_obd_register_geometry_hooks(const GVI_GeometryHooks *hooks);
int GVI_obd_set_geometry(GV_Obd *obd, GV_Geometry *geometry, const float box[6], int status);
GV_Geometry *GVI_obd_geometry(const GV_Obd *obd);
// The box of the definition's own geometry and its status.
int GVI_obd_inq_box(const GV_Obd *obd, float box[6], int *status);
// Level-of-detail switch distances of the definition (0, 0 = no switching),
// set by the model readers and shown in the instance diagnostics.
int GVI_obd_set_lod(GV_Obd *obd, float lod_near, float lod_far);
int GVI_obd_inq_lod(const GV_Obd *obd, float *lod_near, float *lod_far);
