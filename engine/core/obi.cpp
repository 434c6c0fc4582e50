// Instances: creation from definitions, copies, freeing, the root list, the
// hierarchy (attach, detach), names, paths, flags, routines and data blocks.
// Transforms are in obi_transform.cpp, boxes in obi_box.cpp, diagnostics in
// obi_print.cpp.
#include "engine/core/message.h"
#include "engine/core/obi.h"

#include <cstdio>
#include <cstring>

#include "engine/core/memory.h"
#include "engine/core/objects_internal.h"
#include "engine/core/objpath.h"
#include "engine/core/scene_hooks.h"
#include "engine/core/simlist.h"

namespace {

// Serials only increase and are never reused, so a pointer together with the serial it had at
// creation names one instance across record reuse.
struct ObiState {
    GV_Obi *first_root = nullptr, *last_root = nullptr;
    GV_Obi *free_list = nullptr;  // released records, chained by next
    uint64_t serial = 0;
};
ObiState g_obi;

// Records are allocated this many at a time and never returned, so stale
// handles keep pointing at readable memory with tag 0 (or a new instance).
constexpr int RECORDS_PER_BLOCK = 64;

GV_Obi *take_record()
{
    // When the free list is empty, a block of 64 zeroed records is pushed in reverse order, so
    // block[0] is handed out first.
    if (!g_obi.free_list) {
        GV_Obi *block = (GV_Obi *)G_calloc(RECORDS_PER_BLOCK, sizeof(GV_Obi));
        for (int i = RECORDS_PER_BLOCK - 1; i >= 0; i--) {
            block[i].next = g_obi.free_list;
            g_obi.free_list = &block[i];
        }
    }
    GV_Obi *obi = g_obi.free_list;
    g_obi.free_list = obi->next;
    // Zeroing removes every trace of the previous occupant before the tag and the next serial are
    // set. Serials start at 1, so 0 never names a live instance.
    memset(obi, 0, sizeof *obi);
    obi->kind = GV_KIND_OBI;
    obi->serial = ++g_obi.serial;
    return obi;
}

void release_record(GV_Obi *obi)
{
    // Only the tag and the free-list link change; the other fields stay until the record is taken
    // again.
    obi->kind = 0;
    obi->next = g_obi.free_list;
    g_obi.free_list = obi;
}

// A record freed and reused during a hook call passes the kind check but carries a new serial.
// Comparing with the saved serial tells whether the same instance survived.
bool alive(const GV_Obi *obi, uint64_t serial) { return GVI_obi_is_valid(obi) && obi->serial == serial; }

// Also refuses instances that are being freed, for example when a freed hook calls back into the
// public operations.
bool usable(const GV_Obi *obi) { return GVI_obi_is_valid(obi) && !obi->dying; }

// --- Root list and child lists -------------------------------------------------

void root_append(GV_Obi *obi)
{
    // in_root_list is what is_linked and free_instance read to tell roots from children.
    obi->in_root_list = 1;
    obi->root_next = nullptr;
    obi->root_prev = g_obi.last_root;
    if (g_obi.last_root) g_obi.last_root->root_next = obi;
    else g_obi.first_root = obi;
    g_obi.last_root = obi;
}

void root_remove(GV_Obi *obi)
{
    if (obi->root_prev) obi->root_prev->root_next = obi->root_next;
    else g_obi.first_root = obi->root_next;
    if (obi->root_next) obi->root_next->root_prev = obi->root_prev;
    else g_obi.last_root = obi->root_prev;
    obi->root_prev = obi->root_next = nullptr;
    obi->in_root_list = 0;
}

void child_append(GV_Obi *parent, GV_Obi *child)
{
    // The child must be in no list. Statistics, boxes and the sim list are left to the callers.
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last_child;
    if (parent->last_child) parent->last_child->next = child;
    else parent->first_child = child;
    parent->last_child = child;
}

void child_unlink(GV_Obi *child)
{
    // Requires a parent; roots leave through root_remove instead.
    GV_Obi *parent = child->parent;
    if (child->prev) child->prev->next = child->next;
    else parent->first_child = child->next;
    if (child->next) child->next->prev = child->prev;
    else parent->last_child = child->prev;
    child->parent = child->next = child->prev = nullptr;
}

GV_Obi *top_of(GV_Obi *obi)
{
    while (obi->parent) obi = obi->parent;
    return obi;
}

// In the forest: its tree's top is in the root list (a tree being built by
// an instantiation is not yet).
bool is_linked(GV_Obi *obi) { return top_of(obi)->in_root_list; }

// Adds (sign 1) or removes (sign -1) a subtree's statistics from an
// ancestor chain.
void add_stats_up(GV_Obi *from, const int stats[GV_OBD_STAT_COUNT], int sign)
{
    for (GV_Obi *a = from; a; a = a->parent)
        for (int i = 0; i < GV_OBD_STAT_COUNT; i++) a->stats[i] += sign * stats[i];
}

void copy_name(GV_Obi *obi, const char *name)
{
    // The caller has checked that name is non-null. The length is capped at GVI_NAME_MAX.
    size_t n = strnlen(name, GVI_NAME_MAX);
    memcpy(obi->name, name, n);
    obi->name[n] = '\0';
    obi->name_len = (uint16_t)n;
}

// --- Instantiation -------------------------------------------------------------

// Builds the instance of d (linked as parent's last child when parent is
// given) and then its children. Returns null when a hook freed it.
GV_Obi *instantiate(GV_Obd *d, GV_Obi *parent)
{
    GV_Obi *i = take_record();
    // The serial is saved at once, because any hook below may free this record and reuse it.
    uint64_t serial = i->serial;
    // Linking to the parent first lets a hook on this instance or a child see the partial tree.
    // The definition's statistics already include its descendants' totals, so the tree needs no
    // add_stats_up.
    if (parent) child_append(parent, i);
    i->obd = d;
    d->instance_count++;
    i->active = 1;
    i->visible = d->visible;
    // Each instance owns its own copy of each data block, even when the definition only borrows
    // its template.
    GVI_data_copy_owned(&i->draw_data, &d->draw_data);
    GVI_data_copy_owned(&i->sim_data, &d->sim_data);
    i->sim_routine = d->sim_routine;
    i->predraw_routine = d->predraw_routine;
    i->postdraw_routine = d->postdraw_routine;
    i->freed_hook = d->freed_hook;
    i->priority = d->priority;
    i->view_slot = d->view_slot;
    i->isect_mask = d->isect_mask;
    memcpy(i->position, d->position, sizeof i->position);
    memcpy(i->rotation, d->rotation, sizeof i->rotation);
    memcpy(i->scale, d->scale, sizeof i->scale);
    memcpy(i->pivot, d->pivot, sizeof i->pivot);
    memcpy(i->limits, d->limits, sizeof i->limits);
    i->limit_mask = d->limit_mask;
    memcpy(i->stats, d->stats, sizeof i->stats);
    i->material = d->material;
    // Computed after position, rotation, scale and pivot are copied, because it depends on them.
    i->identity = GVI_obi_compute_identity(i);
    i->matrix_stale = 1;
    i->box_stale = 1;
    memcpy(i->name, d->name, d->name_len + 1u);
    i->name_len = d->name_len;

    // Children are built in definition order and appended as last children, so the instance tree
    // mirrors the definition tree.
    for (GV_Obd *c = d->first_child; c; c = c->next) {
        instantiate(c, i);
        // Checked after every child, since a child's made_hook may make any call, including
        // freeing this instance.
        if (!alive(i, serial)) return nullptr;  // a child's hook freed this one
        // A freed definition can no longer be trusted for c->next, so building stops there.
        if (!GVI_obd_is_valid(c)) break;         // or freed the definitions
    }
    // The made hook runs only once the whole subtree exists, and is skipped when the definition
    // was freed meanwhile.
    if (GVI_obd_is_valid(d) && d->made_hook) d->made_hook(d, i);
    return alive(i, serial) ? i : nullptr;
}

GV_Obi *copy_tree(const GV_Obi *src, GV_Obi *parent)
{
    GV_Obi *c = take_record();
    uint64_t serial = c->serial;
    // The byte copy takes every field. Links, list memberships, scene references and per-frame
    // bookkeeping are then reset so the copy starts detached, and the serial is restored because
    // the copy overwrote it.
    memcpy(c, src, sizeof *c);
    c->serial = serial;
    c->parent = c->first_child = c->last_child = c->next = c->prev = nullptr;
    c->root_prev = c->root_next = nullptr;
    c->in_root_list = 0;
    c->dying = 0;
    c->sim_prev = c->sim_next = nullptr;
    c->in_sim_list = 0;
    c->sim_stamp = 0;
    c->world_epoch = 0;
    c->scene_refs = 0;
    // Owned blocks are duplicated. A borrowed block keeps the source's pointer and borrowed flag,
    // so both instances share that buffer.
    if (!src->sim_data.borrowed) GVI_data_copy_owned(&c->sim_data, &src->sim_data);
    if (!src->draw_data.borrowed) GVI_data_copy_owned(&c->draw_data, &src->draw_data);
    // The copy may have no definition when it was freed earlier; no hooks run for copies.
    if (c->obd) c->obd->instance_count++;
    if (parent) child_append(parent, c);
    for (const GV_Obi *s = src->first_child; s; s = s->next) copy_tree(s, c);
    return c;
}

// Puts a finished tree into the forest as a new root (unless a hook already
// placed it).
void adopt_as_root(GV_Obi *top)
{
    // A hook may already have attached the tree or placed it as a root; it is then left where it
    // is.
    if (top->parent || top->in_root_list) return;
    root_append(top);
    GVI_sim_insert_subtree(top);
}

// --- Freeing -------------------------------------------------------------------

void free_instance(GV_Obi *obi, bool top)
{
    // Set before the hook runs, so usable refuses this instance inside its own freed hook and
    // inside its descendants' frees.
    obi->dying = 1;
    if (obi->freed_hook) obi->freed_hook(obi);
    while (GV_Obi *child = obi->first_child) free_instance(child, false);
    // Freeing the first child unlinks it, so the loop ends when none is left; parents' hooks run
    // before their children's.
    GVI_sim_remove(obi);
    bool root = obi->in_root_list && !obi->parent;
    bool child = obi->parent && !obi->in_root_list;
    // A consistent instance is either a root with no parent or a child outside the root list.
    // Anything else is reported, and freeing continues.
    if (!root && !child) fprintf(stderr, "obi_free_down_next: inconsistent parenting\n");
    // Any instance a scene holds leaves it, root or not, so that no scene
    // keeps a freed handle.
    if (obi->scene_refs > 0) GVI_scene_remove_from_all(obi);
    if (obi->in_root_list) root_remove(obi);
    if (GV_Obi *parent = obi->parent) {
        child_unlink(obi);
        // Only the top of the freed subtree adjusts its ancestors' statistics and boxes, and only
        // when that parent is not itself being freed.
        if (top && !parent->dying) {
            add_stats_up(parent, obi->stats, -1);
            GVI_obi_mark_box_stale_up(parent);
        }
    }
    GVI_data_release(&obi->sim_data);
    GVI_data_release(&obi->draw_data);
    // When the definition was freed earlier, its count was already reset and this instance's
    // pointer cleared.
    if (GVI_obd_is_valid(obi->obd)) obi->obd->instance_count--;
    release_record(obi);
}

// Successor steps for the path search: root_next walks the root list, and no_next keeps a relative
// search inside the given instance's subtree.
GV_Obi *root_next(GV_Obi *obi) { return obi->root_next; }
GV_Obi *no_next(GV_Obi *) { return nullptr; }

// `op` is the public operation, named when it refuses.
int set_block(const char *op, GV_Obi *obi, GVI_DataBlock GV_Obi::*which, int size, void *buffer)
{
    // The member pointer selects sim_data or draw_data, so one body serves both public operations.
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(op, "obi is not an instance");
    GVI_data_set(&(obi->*which), size, buffer);
    return 0;
}

int inq_block(const char *op, GV_Obi *obi, GVI_DataBlock GV_Obi::*which, int *size, void **data)
{
    // Outputs are cleared before any check, so a refusal leaves size 0 and a null pointer.
    if (size) *size = 0;
    if (data) *data = nullptr;
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(op, "obi is not an instance");
    if (!size && !data) return GVI_refuse(op, "size and data are null");
    if (size) *size = (obi->*which).size;
    if (data) *data = (obi->*which).ptr;
    return 0;
}

int inq_borrowed(const char *op, GV_Obi *obi, GVI_DataBlock GV_Obi::*which, int *borrowed)
{
    if (!borrowed) return GVI_refuse(op, "borrowed is null");
    *borrowed = 0;
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(op, "obi is not an instance");
    *borrowed = (obi->*which).ptr && (obi->*which).borrowed ? 1 : 0;
    return 0;
}

} // namespace

int GV_obi_create(GV_Obd *obd, GV_Obi **out)
{
    if (!out) return GVI_refuse(__func__, "out is null");
    *out = nullptr;
    // A null definition means the open one. Only the finished top instance joins the root list,
    // after all made hooks have run.
    if (!obd) obd = GVI_obd_open_definition();
    if (!GVI_obd_is_valid(obd)) return GVI_refuse(__func__, "obd is not a definition");
    GV_Obi *obi = instantiate(obd, nullptr);
    if (!obi) return GVI_refuse(__func__, "the instance could not be made");
    adopt_as_root(obi);
    *out = obi;
    return 0;
}

int GV_obi_create_by_name(const char *path, GV_Obi **out)
{
    if (!out) return GVI_refuse(__func__, "out is null");
    *out = nullptr;
    GV_Obd *obd = nullptr;
    // With `out` non-null, the lookup fails only on a null path; a missing match comes back as
    // null.
    if (GV_obd_inq_by_name(path, &obd) != 0) return GVI_refuse(__func__, "path is not a definition's name");
    if (!obd) return GVI_refuse(__func__, "no definition has that name");
    return GV_obi_create(obd, out);
}

int GV_obi_copy(GV_Obi *obi, GV_Obi **out)
{
    if (!out) return GVI_refuse(__func__, "out is null");
    *out = nullptr;
    if (!usable(obi)) return GVI_refuse(__func__, "obi is not an instance");
    GV_Obi *copy = copy_tree(obi, nullptr);
    adopt_as_root(copy);
    *out = copy;
    return 0;
}

int GV_obi_free(GV_Obi *obi)
{
    if (!usable(obi)) return GVI_refuse(__func__, "obi is not an instance");
    free_instance(obi, true);
    return 0;
}

int GV_obi_inq_valid(const void *handle, int *valid)
{
    // Checks the tag only. A freed record reads 0 until it is reused, and then it reads as valid
    // again.
    if (valid) *valid = GVI_kind_is(handle, GV_KIND_OBI) ? 1 : 0;
    return 0;
}

int GV_obi_set_name(GV_Obi *obi, const char *name)
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    if (!name) return GVI_refuse(__func__, "name is null");
    copy_name(obi, name);
    return 0;
}

int GV_obi_inq_name(GV_Obi *obi, char name[256])
{
    if (!name) return GVI_refuse(__func__, "name is null");
    if (!GVI_obi_is_valid(obi)) {
        name[0] = '\0';
        return GVI_refuse(__func__, "obi is not an instance");
    }
    memcpy(name, obi->name, obi->name_len + 1u);
    return 0;
}

int GV_obi_inq_by_name(const char *path, GV_Obi **out)
{
    if (!out) return GVI_refuse(__func__, "out is null");
    *out = nullptr;
    if (!path) return GVI_refuse(__func__, "path is null");
    *out = gvi_path::search<GV_Obi, root_next>(g_obi.first_root, gvi_path::global_path(path), true);
    return 0;
}

int GV_obi_inq_by_path(GV_Obi *obi, const char *path, GV_Obi **out)
{
    if (!out) return GVI_refuse(__func__, "out is null");
    *out = nullptr;
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    if (!path) return GVI_refuse(__func__, "path is null");
    *out = gvi_path::search<GV_Obi, no_next>(obi, path, false);
    return 0;
}

int GV_obi_inq_first(GV_Obi **out)
{
    if (!out) return GVI_refuse(__func__, "out is null");
    *out = g_obi.first_root;
    return 0;
}

int GV_obi_inq_next(GV_Obi *obi, GV_Obi **out)
{
    if (!out) return GVI_refuse(__func__, "out is null");
    *out = nullptr;
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    *out = obi->root_next;
    return 0;
}

int GV_obi_set_active(GV_Obi *obi, int active)
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    obi->active = active;
    return 0;
}

int GV_obi_inq_active(GV_Obi *obi, int *active)
{
    if (!active) return GVI_refuse(__func__, "active is null");
    *active = 0;
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    *active = obi->active;
    return 0;
}

int GV_obi_set_visible(GV_Obi *obi, int visible)
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    obi->visible = visible;
    return 0;
}

int GV_obi_set_priority(GV_Obi *obi, int priority)
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    // Scene keys are recomputed only on a real change. The same holds for the view slot.
    if (obi->priority == priority) return 0;
    obi->priority = priority;
    GVI_scene_keys_changed(obi);
    return 0;
}

int GV_obi_set_view_slot(GV_Obi *obi, int slot)
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    if (obi->view_slot == slot) return 0;
    obi->view_slot = slot;
    GVI_scene_keys_changed(obi);
    return 0;
}

int GV_obi_set_isect_mask(GV_Obi *obi, int mask)
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    obi->isect_mask = mask;
    return 0;
}

int GV_obi_inq_isect_mask(GV_Obi *obi, int *mask)
{
    if (!mask) return GVI_refuse(__func__, "mask is null");
    *mask = 0;
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    *mask = obi->isect_mask;
    return 0;
}

int GV_obi_set_sim_routine(GV_Obi *obi, GV_ObiRoutine routine)
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    // Sim-list membership follows the routine: clearing it removes the instance, and a first
    // routine inserts it only when its tree is in the forest. Replacing one routine with another
    // changes nothing.
    bool had = obi->sim_routine != nullptr;
    obi->sim_routine = routine;
    if (!routine) GVI_sim_remove(obi);
    else if (!had && is_linked(obi)) GVI_sim_insert(obi);
    return 0;
}

int GV_obi_set_predraw_routine(GV_Obi *obi, GV_ObiRoutine routine)
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    obi->predraw_routine = routine;
    return 0;
}

int GV_obi_set_postdraw_routine(GV_Obi *obi, GV_ObiRoutine routine)
{
    if (!GVI_obi_is_valid(obi)) return GVI_refuse(__func__, "obi is not an instance");
    obi->postdraw_routine = routine;
    return 0;
}

int GV_obi_set_sim_data(GV_Obi *obi, int size, void *buffer) { return set_block(__func__, obi, &GV_Obi::sim_data, size, buffer); }
int GV_obi_inq_sim_data(GV_Obi *obi, int *size, void **data) { return inq_block(__func__, obi, &GV_Obi::sim_data, size, data); }
int GV_obi_set_draw_data(GV_Obi *obi, int size, void *buffer) { return set_block(__func__, obi, &GV_Obi::draw_data, size, buffer); }
int GV_obi_inq_draw_data(GV_Obi *obi, int *size, void **data) { return inq_block(__func__, obi, &GV_Obi::draw_data, size, data); }
int GV_obi_inq_sim_data_borrowed(GV_Obi *obi, int *borrowed) { return inq_borrowed(__func__, obi, &GV_Obi::sim_data, borrowed); }
int GV_obi_inq_draw_data_borrowed(GV_Obi *obi, int *borrowed) { return inq_borrowed(__func__, obi, &GV_Obi::draw_data, borrowed); }

int GV_obi_attach(GV_Obi *parent, GV_Obi *child)
{
    if (!usable(child)) return GVI_refuse(__func__, "child is not an instance");
    if (child->parent) return GVI_refuse(__func__, "the child has a parent already");
    if (parent) {
        if (!usable(parent)) return GVI_refuse(__func__, "parent is not an instance");
        // A cycle is found by walking up from the parent. Attaching A under its own grandchild
        // meets A on that walk.
        for (GV_Obi *a = parent; a; a = a->parent)
            if (a == child) return GVI_refuse(__func__, "would make a cycle");
    }
    // The child leaves every scene before it becomes part of another tree.
    if (child->scene_refs > 0) GVI_scene_remove_from_all(child);
    // A root leaves the sim list and the root list. A parentless tree still being built was in
    // neither.
    if (child->in_root_list) {
        GVI_sim_remove_subtree(child);
        root_remove(child);
    }
    if (parent) {
        child_append(parent, child);
        // The parent and every ancestor gain the child's totals.
        add_stats_up(parent, child->stats, 1);
        GVI_obi_mark_box_stale_up(parent);
    } else {
        root_append(child);
    }
    GVI_obi_transform_changed();
    // A subtree attached under a tree that is still being built stays out of the sim list until
    // adopt_as_root inserts the whole tree.
    if (is_linked(child)) GVI_sim_insert_subtree(child);
    return 0;
}

int GV_obi_detach(GV_Obi *obi)
{
    if (!usable(obi)) return GVI_refuse(__func__, "obi is not an instance");
    if (!obi->parent) return 0;  // already a root
    float position[3], rotation[3];
    // World position and rotation are read before unlinking, so the new root keeps its place in
    // the world.
    GVI_obi_world_placement(obi, position, rotation);
    GV_Obi *old_root = top_of(obi);
    // The subtree leaves the sim list only if its old tree was in the forest; it is inserted again
    // below either way.
    if (old_root->in_root_list) GVI_sim_remove_subtree(obi);
    GV_Obi *parent = obi->parent;
    child_unlink(obi);
    add_stats_up(parent, obi->stats, -1);
    GVI_obi_mark_box_stale_up(parent);
    root_append(obi);
    memcpy(obi->position, position, sizeof position);
    memcpy(obi->rotation, rotation, sizeof rotation);
    obi->identity = GVI_obi_compute_identity(obi);
    obi->matrix_stale = 1;
    GVI_obi_transform_changed();
    GVI_sim_insert_subtree(obi);
    // Scenes that held the old root also receive the detached instance.
    GVI_scene_add_where_held(obi, old_root);
    return 0;
}

void GVI_obi_forget_definition(GV_Obd *obd)
{
    // Walks each root tree in preorder without recursion: it descends to the first child,
    // otherwise climbs to the nearest ancestor with a next sibling, stopping at the root. Only
    // trees in the root list are visited.
    for (GV_Obi *root = g_obi.first_root; root; root = root->root_next) {
        for (GV_Obi *n = root; n;) {
            if (n->obd == obd) {
                n->obd = nullptr;
                GVI_obi_mark_box_stale_up(n);
            }
            if (n->first_child) {
                n = n->first_child;
                continue;
            }
            while (n != root && !n->next) n = n->parent;
            n = n == root ? nullptr : n->next;
        }
    }
    obd->instance_count = 0;
}

GV_Obd *GVI_obi_definition(const GV_Obi *obi) { return obi->obd; }
GV_Obi *GVI_obi_parent(const GV_Obi *obi) { return obi->parent; }
GV_Obi *GVI_obi_first_child(const GV_Obi *obi) { return obi->first_child; }
GV_Obi *GVI_obi_next_sibling(const GV_Obi *obi) { return obi->next; }
const char *GVI_obi_name(const GV_Obi *obi) { return obi->name; }
int GVI_obi_is_identity(const GV_Obi *obi) { return obi->identity; }
uint64_t GVI_obi_serial(const GV_Obi *obi) { return obi->serial; }
int GVI_obi_active(const GV_Obi *obi) { return obi->active; }
int GVI_obi_visible(const GV_Obi *obi) { return obi->visible; }
int GVI_obi_priority(const GV_Obi *obi) { return obi->priority; }
int GVI_obi_view_slot(const GV_Obi *obi) { return obi->view_slot; }
int GVI_obi_isect_mask(const GV_Obi *obi) { return obi->isect_mask; }
GV_ObiRoutine GVI_obi_predraw_routine(const GV_Obi *obi) { return obi->predraw_routine; }
GV_ObiRoutine GVI_obi_postdraw_routine(const GV_Obi *obi) { return obi->postdraw_routine; }
GV_ObiRoutine GVI_obi_sim_routine(const GV_Obi *obi) { return obi->sim_routine; }
void *GVI_obi_draw_data(const GV_Obi *obi) { return obi->draw_data.ptr; }
void *GVI_obi_sim_data(const GV_Obi *obi) { return obi->sim_data.ptr; }
const int *GVI_obi_statistics(const GV_Obi *obi) { return obi->stats; }
GV_MaterialState *GVI_obi_material(GV_Obi *obi) { return &obi->material; }
// A pointer is returned so the scene code can update the count in place.
int *GVI_obi_scene_refs(GV_Obi *obi) { return &obi->scene_refs; }
