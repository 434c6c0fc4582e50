/*
 * Keeps object definitions as a tree of doubly linked sibling lists. Top-level records chain
 * through g_obd.first and g_obd.last, and children chain through their parent's first_child and
 * last_child. One record is the open definition, and new ones nest under it. Opening and closing
 * move the open pointer down and up the tree, calling the registered finish hook for the
 * definition being left. Freeing unlinks a subtree, subtracts its statistics from its ancestors
 * and pushes its records onto a free list that later opens reuse. The data block helpers at the
 * end are shared with the instance code, which copies each definition's templates into its
 * instances.
 */
#include "engine/core/obd.h"

#include <cstdio>
#include <cstring>

#include "engine/core/memory.h"
#include "engine/core/message.h"
#include "engine/core/objects_internal.h"
#include "engine/core/objpath.h"

namespace {

// All module state lives here. geometry_epoch starts at 1 and goes up on every
// GVI_obd_set_geometry call, so a caller holding an older value can tell that some geometry
// changed since.
struct ObdState {
    GV_Obd *open = nullptr;                    // the current definition
    GV_Obd *first = nullptr, *last = nullptr;  // global definition list
    // Released records keep kind 0 while they sit here and are zeroed only when taken again; they
    // are never returned to the allocator.
    GV_Obd *free_list = nullptr;               // released records, chained by next
    GVI_GeometryHooks geometry = {nullptr, nullptr};
    uint64_t geometry_epoch = 1;
};
ObdState g_obd;

// A null handle stands for the open definition.
GV_Obd *resolve(GV_Obd *obd)
{
    // A non-null handle is checked as given; it is never swapped for the open definition, even
    // when it fails the check.
    if (!obd) obd = g_obd.open;
    return GVI_obd_is_valid(obd) ? obd : nullptr;
}

void copy_name(GV_Obd *obd, const char *name)
{
    // A null name stores the empty string. Longer names are cut to GVI_NAME_MAX characters, so the
    // name array must hold GVI_NAME_MAX plus one bytes for the terminator.
    size_t n = name ? strnlen(name, GVI_NAME_MAX) : 0;
    memcpy(obd->name, name ? name : "", n);
    obd->name[n] = '\0';
    obd->name_len = (uint16_t)n;
}

GV_Obd *take_record()
{
    // The most recently released record is reused first, and it is zeroed so no links, name, data
    // or comment of its previous use survive; with an empty free list a zeroed record is
    // allocated.
    GV_Obd *obd = g_obd.free_list;
    if (obd) {
        g_obd.free_list = obd->next;
        memset(obd, 0, sizeof *obd);
    } else {
        obd = (GV_Obd *)G_calloc(1, sizeof *obd);
    }
    return obd;
}

// Only the non-zero defaults are set here. Priority, position, rotation, pivot, limits, masks,
// routines and hooks stay zero from take_record. Scale 1 keeps new instances at natural size,
// material -1 means none, and box_status 1 means nothing to bound until geometry is stored.
void fill_defaults(GV_Obd *obd)
{
    obd->kind = GV_KIND_OBD;
    obd->visible = 1;
    obd->view_slot = 0;
    obd->scale[0] = obd->scale[1] = obd->scale[2] = 1.0f;
    obd->box_status = 1;
    obd->material.material = -1;
    obd->material.lighting = 1;
}

void finish_geometry(GV_Obd *obd)
{
    // Does nothing when nothing is open or when no finish hook is registered.
    if (obd && g_obd.geometry.finish) g_obd.geometry.finish(obd);
}

void unlink(GV_Obd *obd)
{
    // The list heads come from the parent when there is one, otherwise from the global top-level
    // list, so one routine serves both lists. The record's own links are cleared afterwards.
    GV_Obd **first = obd->parent ? &obd->parent->first_child : &g_obd.first;
    GV_Obd **last = obd->parent ? &obd->parent->last_child : &g_obd.last;
    if (obd->prev) obd->prev->next = obd->next;
    else *first = obd->next;
    if (obd->next) obd->next->prev = obd->prev;
    else *last = obd->prev;
    obd->next = obd->prev = obd->parent = nullptr;
}

void add_to_ancestors(GV_Obd *parent, int index, int delta)
{
    // Walks from `parent` up to the top definition, and a null parent does nothing. For example,
    // delta 3 on counter 2 of a definition at depth 3 adds 3 to its parent, its grandparent and
    // the top definition.
    for (GV_Obd *a = parent; a; a = a->parent) a->stats[index] += delta;
}

// Frees a definition and its subtree; the caller has unlinked the top one.
void release(GV_Obd *obd)
{
    // Takes the first child each time instead of iterating, because unlink changes first_child.
    // The recursion goes as deep as the subtree.
    while (GV_Obd *child = obd->first_child) {
        unlink(child);
        release(child);
    }
    // The instance code is consulted only when instances were counted. It clears each instance's
    // pointer to this definition and resets the count.
    if (obd->instance_count > 0) GVI_obi_forget_definition(obd);
    if (obd->geometry && g_obd.geometry.free) g_obd.geometry.free(obd->geometry);
    GVI_data_release(&obd->sim_data);
    GVI_data_release(&obd->draw_data);
    G_free(obd->comment);
    obd->comment = nullptr;
    // With kind 0, the handle check fails on this record until take_record hands it out again.
    obd->kind = 0;
    obd->next = g_obd.free_list;
    g_obd.free_list = obd;
}

bool is_within(const GV_Obd *obd, const GV_Obd *top)
{
    // True when `top` is `obd` itself or any of its ancestors. A null `obd` (nothing open) gives
    // false.
    for (; obd; obd = obd->parent)
        if (obd == top) return true;
    return false;
}

// Sibling step for the path search. Top-level and child siblings share `next`, so this works at
// every level.
GV_Obd *global_next(GV_Obd *obd) { return obd->next; }

} // namespace

int GV_obd_open(const char *name, GV_Obd **out)
{
    // The open definition's geometry is finished first, so what was drawn into it before this
    // nested open becomes its own block.
    finish_geometry(g_obd.open);
    GV_Obd *obd = take_record();
    fill_defaults(obd);
    if (GV_Obd *parent = g_obd.open) {
        obd->parent = parent;
        obd->prev = parent->last_child;
        if (parent->last_child) parent->last_child->next = obd;
        else parent->first_child = obd;
        parent->last_child = obd;
        // A child copies its parent's priority once, at open; later changes to the parent's
        // priority do not reach it.
        obd->priority = parent->priority;
    } else {
        obd->prev = g_obd.last;
        if (g_obd.last) g_obd.last->next = obd;
        else g_obd.first = obd;
        g_obd.last = obd;
    }
    // Later opens nest under this one until it is closed. The name is copied after linking; a null
    // name gives an empty one.
    g_obd.open = obd;
    copy_name(obd, name);
    if (out) *out = obd;
    return 0;
}

int GV_obd_close(GV_Obd *obd)
{
    // All three checks are made and each failure is printed before returning. An invalid handle
    // while another definition is open prints two lines, because it also mismatches. A null handle
    // means the open one.
    bool invalid = obd && !GVI_obd_is_valid(obd);
    bool none_open = !g_obd.open;
    bool mismatch = obd && obd != g_obd.open;
    if (invalid) fprintf(stderr, "GV_obd_close: invalid object definition handle specified\n");
    if (none_open) fprintf(stderr, "GV_obd_close: No object is open\n");
    if (mismatch) fprintf(stderr, "GV_obd_close: handle does not match open object definition\n");
    if (invalid || none_open || mismatch) return -1;
    GV_Obd *closing = g_obd.open;
    // The hook runs before `open` moves up, so it sees the closing definition as still open.
    finish_geometry(closing);
    // Closing a top-level definition leaves nothing open.
    g_obd.open = closing->parent;
    return 0;
}

int GV_obd_close_current()
{
    // Checked here so the message names this operation rather than GV_obd_close.
    if (!g_obd.open) {
        fprintf(stderr, "GV_obd_close_current: no object is open\n");
        return -1;
    }
    return GV_obd_close(g_obd.open);
}

int GV_obd_set_name(GV_Obd *obd, const char *name)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    if (!name) return GVI_refuse(__func__, "name is null");
    copy_name(obd, name);
    return 0;
}

int GV_obd_inq_name(GV_Obd *obd, char name[256])
{
    if (!name) return GVI_refuse(__func__, "name is null");
    if (!(obd = resolve(obd))) {
        name[0] = '\0';
        return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    }
    // Copies name_len plus one bytes, terminator included. copy_name caps name_len, so the copy
    // fits the 256-byte buffer.
    memcpy(name, obd->name, obd->name_len + 1u);
    return 0;
}

int GV_obd_inq_by_name(const char *path, GV_Obd **out)
{
    if (!out) return GVI_refuse(__func__, "out is null");
    *out = nullptr;
    if (!path) return GVI_refuse(__func__, "path is null");
    *out = gvi_path::search<GV_Obd, global_next>(g_obd.first, gvi_path::global_path(path), true);
    return 0;
}

int GV_obd_free(GV_Obd *obd)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    // Closing what is being freed: the nearest surviving ancestor is open.
    if (is_within(g_obd.open, obd)) g_obd.open = obd->parent;
    // Each ancestor loses the freed subtree's totals while obd->parent still reaches the tree;
    // unlink clears parent. For example, a subtree counter of 5 under a parent holding 12 leaves
    // the parent at 7.
    for (int i = 0; i < GV_OBD_STAT_COUNT; i++) add_to_ancestors(obd->parent, i, -obd->stats[i]);
    // Unlinking comes first because release expects the top record to be out of its list already.
    unlink(obd);
    release(obd);
    return 0;
}

int GV_obd_set_comment(GV_Obd *obd, const char *comment)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    G_free(obd->comment);
    // An empty or null comment clears it. Otherwise the text is duplicated, so the caller's buffer
    // may change afterwards.
    obd->comment = comment && *comment ? G_strdup(comment) : nullptr;
    return 0;
}

int GV_obd_inq_comment(GV_Obd *obd, const char **comment)
{
    if (!comment) return GVI_refuse(__func__, "comment is null");
    *comment = nullptr;
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    *comment = obd->comment;
    return 0;
}

int GV_obd_set_priority(GV_Obd *obd, int priority)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    obd->priority = priority;
    return 0;
}

int GV_obd_set_view_slot(GV_Obd *obd, int slot)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    obd->view_slot = slot;
    return 0;
}

int GV_obd_set_visible(GV_Obd *obd, int visible)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    obd->visible = visible;
    return 0;
}

int GV_obd_set_isect_mask(GV_Obd *obd, int mask)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    obd->isect_mask = mask;
    return 0;
}

int GV_obd_set_position(GV_Obd *obd, const float position[3])
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    if (!position) return GVI_refuse(__func__, "position is null");
    memcpy(obd->position, position, sizeof obd->position);
    return 0;
}

int GV_obd_set_rotation(GV_Obd *obd, const float rotation[3])
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    if (!rotation) return GVI_refuse(__func__, "rotation is null");
    memcpy(obd->rotation, rotation, sizeof obd->rotation);
    return 0;
}

int GV_obd_set_scaling(GV_Obd *obd, const float scale[3])
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    if (!scale) return GVI_refuse(__func__, "scale is null");
    memcpy(obd->scale, scale, sizeof obd->scale);
    return 0;
}

int GV_obd_set_pivot(GV_Obd *obd, const float pivot[3])
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    if (!pivot) return GVI_refuse(__func__, "pivot is null");
    memcpy(obd->pivot, pivot, sizeof obd->pivot);
    return 0;
}

int GV_obd_set_limits(GV_Obd *obd, int kind, const float limits[6])
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    if (!limits) return GVI_refuse(__func__, "limits is null");
    // Kind 0, 1 and 2 select position, rotation and scale limits; each array holds minimum x, y, z
    // then maximum x, y, z.
    if (kind < 0 || kind > 2) return GVI_refuse(__func__, "kind is not 0 to 2");
    memcpy(obd->limits[kind], limits, sizeof obd->limits[kind]);
    return 0;
}

int GV_obd_set_limit_mask(GV_Obd *obd, uint32_t mask)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    obd->limit_mask = mask;
    return 0;
}

int GV_obd_set_sim_data(GV_Obd *obd, int size, void *templ)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    GVI_data_set(&obd->sim_data, size, templ);
    return 0;
}

int GV_obd_set_draw_data(GV_Obd *obd, int size, void *templ)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    GVI_data_set(&obd->draw_data, size, templ);
    return 0;
}

int GV_obd_set_sim_routine(GV_Obd *obd, GV_ObiRoutine routine)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    obd->sim_routine = routine;
    return 0;
}

int GV_obd_set_predraw_routine(GV_Obd *obd, GV_ObiRoutine routine)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    obd->predraw_routine = routine;
    return 0;
}

int GV_obd_set_postdraw_routine(GV_Obd *obd, GV_ObiRoutine routine)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    obd->postdraw_routine = routine;
    return 0;
}

int GV_obd_set_made_hook(GV_Obd *obd, GV_ObdMadeHook hook)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    obd->made_hook = hook;
    return 0;
}

int GV_obd_set_freed_hook(GV_Obd *obd, GV_ObiFreedHook hook)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    obd->freed_hook = hook;
    return 0;
}

int GV_obd_set_statistic(GV_Obd *obd, int index, int value)
{
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    if (index < 0 || index >= GV_OBD_STAT_COUNT) return GVI_refuse(__func__, "index is not a statistic");
    // Ancestors receive the difference, so each keeps the sum over its subtree. Setting 7 where 4
    // was adds 3 to every ancestor.
    int delta = value - obd->stats[index];
    obd->stats[index] = value;
    add_to_ancestors(obd->parent, index, delta);
    return 0;
}

int GV_obd_inq_statistic(GV_Obd *obd, int index, int *value)
{
    if (!value) return GVI_refuse(__func__, "value is null");
    *value = 0;
    if (!(obd = resolve(obd))) return GVI_refuse(__func__, "obd is not a definition (nor is one open)");
    if (index < 0 || index >= GV_OBD_STAT_COUNT) return GVI_refuse(__func__, "index is not a statistic");
    *value = obd->stats[index];
    return 0;
}

GV_Obd *GVI_obd_first() { return g_obd.first; }
GV_Obd *GVI_obd_open_definition() { return g_obd.open; }
GV_Obd *GVI_obd_parent(const GV_Obd *obd) { return obd->parent; }
GV_Obd *GVI_obd_first_child(const GV_Obd *obd) { return obd->first_child; }
GV_Obd *GVI_obd_next_sibling(const GV_Obd *obd) { return obd->next; }
const char *GVI_obd_name(const GV_Obd *obd) { return obd->name; }
GV_MaterialState *GVI_obd_material(GV_Obd *obd) { return &obd->material; }

void GVI_obd_register_geometry_hooks(const GVI_GeometryHooks *hooks)
{
    // A null argument clears both hooks.
    g_obd.geometry = hooks ? *hooks : GVI_GeometryHooks{nullptr, nullptr};
}

int GVI_obd_set_geometry(GV_Obd *obd, GV_Geometry *geometry, const float box[6], int status)
{
    // Internal callers get -1 without a refusal message.
    if (!(obd = resolve(obd))) return -1;
    // Storing the same block again keeps it and only updates the box and status.
    if (obd->geometry && obd->geometry != geometry && g_obd.geometry.free)
        g_obd.geometry.free(obd->geometry);
    obd->geometry = geometry;
    if (box) memcpy(obd->box, box, sizeof obd->box);
    else memset(obd->box, 0, sizeof obd->box);
    obd->box_status = status;
    // The epoch advances on every call, even when the block is unchanged.
    g_obd.geometry_epoch++;
    return 0;
}

GV_Geometry *GVI_obd_geometry(const GV_Obd *obd) { return obd->geometry; }

int GVI_obd_inq_box(const GV_Obd *obd, float box[6], int *status)
{
    if (!box || !status) return -1;
    // An invalid handle zeroes the box and the status before failing.
    if (!GVI_obd_is_valid(obd)) {
        memset(box, 0, 6 * sizeof(float));
        *status = 0;
        return -1;
    }
    memcpy(box, obd->box, sizeof obd->box);
    *status = obd->box_status;
    return 0;
}

int GVI_obd_set_lod(GV_Obd *obd, float lod_near, float lod_far)
{
    if (!(obd = resolve(obd))) return -1;
    obd->lod_near = lod_near;
    obd->lod_far = lod_far;
    return 0;
}

int GVI_obd_inq_lod(const GV_Obd *obd, float *lod_near, float *lod_far)
{
    if (!lod_near || !lod_far) return -1;
    *lod_near = *lod_far = 0.0f;
    if (!GVI_obd_is_valid(obd)) return -1;
    *lod_near = obd->lod_near;
    *lod_far = obd->lod_far;
    return 0;
}

uint64_t GVI_obd_geometry_epoch() { return g_obd.geometry_epoch; }

void GVI_data_set(GVI_DataBlock *block, int size, void *buffer)
{
    // A negative size keeps the block's old size. For example, size -1 on a 16-byte block keeps
    // 16.
    if (size < 0) size = block->size;
    block->size = size;
    // Passing the block's own buffer back updates only the size; no memory is freed or allocated.
    if (buffer && buffer == block->ptr) return;  // the same block stays as it was
    // An owned buffer is freed here; a borrowed one is left to its owner.
    if (!block->borrowed) G_free(block->ptr);
    block->borrowed = buffer != nullptr;
    // With a buffer the block borrows it. Without one, a new zeroed block is allocated, or null
    // for size 0, so (-1, null) on an owned 16-byte block replaces its contents with 16 zero
    // bytes.
    block->ptr = buffer ? buffer : size > 0 ? G_calloc(1, (size_t)size) : nullptr;
}

void GVI_data_release(GVI_DataBlock *block)
{
    // Afterwards the block is empty and owned, with size 0 and a null pointer.
    if (!block->borrowed) G_free(block->ptr);
    *block = GVI_DataBlock{};
}

void GVI_data_copy_owned(GVI_DataBlock *dst, const GVI_DataBlock *src)
{
    // A negative source size counts as 0. The destination always owns its bytes, even when the
    // source borrows. A null source pointer with a size gives zeroed bytes. dst's old pointer is
    // overwritten, not freed, so dst must hold nothing owned.
    int size = src->size > 0 ? src->size : 0;
    dst->size = size;
    dst->borrowed = 0;
    dst->ptr = nullptr;
    if (size == 0) return;
    dst->ptr = G_malloc((size_t)size);
    if (src->ptr) memcpy(dst->ptr, src->ptr, (size_t)size);
    else memset(dst->ptr, 0, (size_t)size);
}
