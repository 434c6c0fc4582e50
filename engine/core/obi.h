// Object instances: the things the engine simulates and draws. Instantiating
// a definition builds a matching tree of instances; instances form a forest
// whose roots sit in the global root list. Each carries a transform (position,
// rotation in radians, scale), state flags, sim and draw data and up to three
// routines.
//
// Every operation checks the handle's kind tag and returns 0 on success, -1 on
// failure; inquiries zero their out-parameters on failure.
#pragma once
#include <cstdint>
#include <cstdio>

#include "engine/core/obd.h"

// Instantiates `obd` (null = the open definition) as a new root.
int GV_obi_create(GV_Obd *obd, GV_Obi **obi);
// Looks `path` up among the definitions and instantiates it; no definition
// of that name gives -1.
int GV_obi_create_by_name(const char *path, GV_Obi **obi);
// Duplicates obi and its subtree as a new root: engine-owned data blocks are
// duplicated, borrowed ones shared.
int GV_obi_copy(GV_Obi *obi, GV_Obi **copy);
// Frees obi and its subtree.
int GV_obi_free(GV_Obi *obi);
// *valid = 1 if handle is a live instance; always result 0.
int GV_obi_inq_valid(const void *handle, int *valid);

int GV_obi_set_name(GV_Obi *obi, const char *name);
// `name` receives at most 255 characters and a zero: give it 256 bytes.
int GV_obi_inq_name(GV_Obi *obi, char name[256]);
// Path search over the roots, and below obi (obi's own name is the first
// component). No match: null and result 0.
int GV_obi_inq_by_name(const char *path, GV_Obi **obi);
int GV_obi_inq_by_path(GV_Obi *obi, const char *path, GV_Obi **found);
// The root list: first root, then the root after `obi`.
int GV_obi_inq_first(GV_Obi **obi);
int GV_obi_inq_next(GV_Obi *obi, GV_Obi **next);

// Transform setters: a value equal to the stored one changes nothing; others
// are clamped by the instance's active limits.
int GV_obi_set_position(GV_Obi *obi, const float position[3]);
int GV_obi_set_rotation(GV_Obi *obi, const float rotation[3]);
int GV_obi_set_scaling(GV_Obi *obi, const float scale[3]);
int GV_obi_set_rotation_x(GV_Obi *obi, float angle);
int GV_obi_set_rotation_y(GV_Obi *obi, float angle);
int GV_obi_inq_position(GV_Obi *obi, float position[3]);
int GV_obi_inq_rotation(GV_Obi *obi, float rotation[3]);
int GV_obi_inq_scaling(GV_Obi *obi, float scale[3]);
int GV_obi_inq_rotation_x(GV_Obi *obi, float *angle);
int GV_obi_inq_rotation_y(GV_Obi *obi, float *angle);
// Limits as for definitions (GV_LimitKind, GV_LimitBit); they apply from the
// next setter call on.
int GV_obi_set_limits(GV_Obi *obi, int kind, const float limits[6]);
int GV_obi_set_limit_mask(GV_Obi *obi, uint32_t mask);

int GV_obi_set_active(GV_Obi *obi, int active);
int GV_obi_inq_active(GV_Obi *obi, int *active);
int GV_obi_set_visible(GV_Obi *obi, int visible);
int GV_obi_set_priority(GV_Obi *obi, int priority);
int GV_obi_set_view_slot(GV_Obi *obi, int slot);
int GV_obi_set_isect_mask(GV_Obi *obi, int mask);
int GV_obi_inq_isect_mask(GV_Obi *obi, int *mask);

// A sim routine on a freed handle is refused. Setting one puts the instance
// into the sim pass; null takes it out.
int GV_obi_set_sim_routine(GV_Obi *obi, GV_ObiRoutine routine);
int GV_obi_set_predraw_routine(GV_Obi *obi, GV_ObiRoutine routine);
int GV_obi_set_postdraw_routine(GV_Obi *obi, GV_ObiRoutine routine);
// Data blocks: a buffer is borrowed (never freed by the engine); a null
// buffer makes the engine allocate a zeroed block of `size` bytes, freed with
// the instance. A negative size keeps the old size.
int GV_obi_set_sim_data(GV_Obi *obi, int size, void *buffer);
int GV_obi_inq_sim_data(GV_Obi *obi, int *size, void **data);
int GV_obi_set_draw_data(GV_Obi *obi, int size, void *buffer);
int GV_obi_inq_draw_data(GV_Obi *obi, int *size, void **data);
// *borrowed = 1 when the block was handed in with a buffer (the engine never
// frees it), 0 when the engine owns it or there is none.
int GV_obi_inq_sim_data_borrowed(GV_Obi *obi, int *borrowed);
int GV_obi_inq_draw_data_borrowed(GV_Obi *obi, int *borrowed);

// child (a root) becomes the last child of parent and keeps its local
// transform; a null parent moves it to the end of the root list.
int GV_obi_attach(GV_Obi *parent, GV_Obi *child);
// obi becomes a root at the end of the root list, keeping its world position
// and rotation; it joins every scene that held its former tree's root.
int GV_obi_detach(GV_Obi *obi);

// Box of obi's geometry and subtree in its own frame, and around it in the
// world. Status: 0 valid, 1 nothing to bound, 2 unbounded, -1 error.
int GV_obi_inq_bounding_box(GV_Obi *obi, float box[6], int *status);
int GV_obi_inq_world_bounding_box(GV_Obi *obi, float box[6], int *status);

// --- Engine-internal interface ------------------------------------------------
// Fast accessors for the drawing, hit-test and scene code. They do not check
// the tag: callers pass live instances.

GV_Obd *GVI_obi_definition(const GV_Obi *obi);
GV_Obi *GVI_obi_parent(const GV_Obi *obi);
GV_Obi *GVI_obi_first_child(const GV_Obi *obi);
GV_Obi *GVI_obi_next_sibling(const GV_Obi *obi);
const char *GVI_obi_name(const GV_Obi *obi);
// The local matrix (rebuilt here when a setter changed the transform) and the
// world matrix (local x parent's world, cached until any transform or the
// hierarchy changes). 16 floats, row-vector convention.
const float *GVI_obi_local_matrix(GV_Obi *obi);
const float *GVI_obi_world_matrix(GV_Obi *obi);
// World position and rotation decomposed from the world matrix.
void GVI_obi_world_placement(GV_Obi *obi, float position[3], float rotation[3]);
// 1 while position and rotation are 0 and scale is (1, 1, 1): drawing may
// skip the matrix.
int GVI_obi_is_identity(const GV_Obi *obi);
// Creation number of the instance: a recycled record gets a new one, so a
// holder of a handle can tell whether it still names the same instance.
uint64_t GVI_obi_serial(const GV_Obi *obi);
int GVI_obi_active(const GV_Obi *obi);
int GVI_obi_visible(const GV_Obi *obi);
int GVI_obi_priority(const GV_Obi *obi);
int GVI_obi_view_slot(const GV_Obi *obi);
int GVI_obi_isect_mask(const GV_Obi *obi);
GV_ObiRoutine GVI_obi_predraw_routine(const GV_Obi *obi);
GV_ObiRoutine GVI_obi_postdraw_routine(const GV_Obi *obi);
GV_ObiRoutine GVI_obi_sim_routine(const GV_Obi *obi);
void *GVI_obi_draw_data(const GV_Obi *obi);
void *GVI_obi_sim_data(const GV_Obi *obi);
const int *GVI_obi_statistics(const GV_Obi *obi);
GV_MaterialState *GVI_obi_material(GV_Obi *obi);
// Count of scenes holding the instance, kept by the scene module
// (scene_hooks.h).
int *GVI_obi_scene_refs(GV_Obi *obi);

// Diagnostics. The tree below obi, one line per instance indented by depth
// (name, handle, position, rotation, level-of-detail distances, the sim
// routine and " BADLINKS" when links disagree); null prints every root tree.
void GVI_obi_print_tree(FILE *out, GV_Obi *obi);
// Writes the full path of obi ("ROOT/child/part") into buf (zero-terminated);
// returns its length, or -1 for an invalid handle. A path longer than size - 1
// is cut and *truncated set.
int GVI_obi_get_path(GV_Obi *obi, char *buf, size_t size, int *truncated);
// Prints the full path and a newline to out; errors go to the error stream.
int GVI_obi_print_path(FILE *out, GV_Obi *obi);
