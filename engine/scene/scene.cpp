/*
 * Holds scenes, each an ordered, doubly linked list of root instances kept sorted by (priority,
 * view slot), plus a map from instance to node for direct lookup. Nodes are recycled through one
 * pool shared by all scenes. Hooks registered with the instance module keep every scene in step
 * when an instance goes away, gains a child under a held root, or changes its sort keys. Each add
 * and remove also moves the instance's scene reference count. The segment query walks a scene's
 * list, culls by world box, tests geometry in each instance's own frame, and keeps only the
 * nearest hit.
 */
#include "engine/scene/scene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/gvmath.h"
#include "engine/core/kind.h"
#include "engine/core/message.h"
#include "engine/core/named.h"
#include "engine/core/obi.h"
#include "engine/core/scene_hooks.h"
#include "engine/scene/fog.h"
#include "engine/scene/geometry.h"
#include "engine/scene/light.h"

namespace {

// Priority and slot are copied in at insertion and refreshed only by hook_keys_changed, so the
// list order follows these copies rather than live instance values.
struct Node {
    GV_Obi *obi;
    int priority, slot;  // sort keys when inserted
    Node *prev, *next;
};

} // namespace

// Head and tail bound the sorted list, and index maps each held instance to its node. The two must
// always describe the same set of instances.
struct GV_Scn {
    uint32_t tag;
    std::string name;
    Node *head, *tail;
    std::unordered_map<GV_Obi *, Node *> index;
    std::vector<GV_Lsr *> lights;
    GV_Fog *fog;
    int enabled;
};

namespace {

// Every created scene is listed here so the hooks can visit all of them.
struct SceneModule {
    std::vector<GV_Scn *> scenes;
    std::vector<Node *> free_nodes;
    bool hooks_registered = false;
};
SceneModule g_scn;

bool valid(const GV_Scn *scn) { return GVI_kind_is(scn, GV_KIND_SCN); }

// Compares a node with the keys (priority, slot): priority first, then slot, with equal keys
// counting as not greater.
bool key_less_equal(const Node *n, int priority, int slot)
{
    return n->priority < priority || (n->priority == priority && n->slot <= slot);
}

// Inserts after the last node whose keys are not greater, so equal keys keep
// the order of addition. New objects usually go last: search from the tail.
void link_sorted(GV_Scn *scn, Node *node)
{
    // With keys (0,0), (1,0), (1,2) and a new node (1,0), the walk passes (1,2) and stops at the
    // old (1,0). The new node lands between them, after its equal.
    Node *after = scn->tail;
    while (after && !key_less_equal(after, node->priority, node->slot)) after = after->prev;
    node->prev = after;
    node->next = after ? after->next : scn->head;
    if (node->next) node->next->prev = node;
    else scn->tail = node;
    if (after) after->next = node;
    else scn->head = node;
}

// Clearing the links keeps a pooled node from carrying pointers into a list.
void unlink(GV_Scn *scn, Node *node)
{
    if (node->prev) node->prev->next = node->next;
    else scn->head = node->next;
    if (node->next) node->next->prev = node->prev;
    else scn->tail = node->prev;
    node->prev = node->next = nullptr;
}

// Absent instances are ignored. The count is never taken below 0, and the node goes to the shared
// pool for reuse.
void remove_node(GV_Scn *scn, GV_Obi *obi)
{
    auto it = scn->index.find(obi);
    if (it == scn->index.end()) return;
    unlink(scn, it->second);
    g_scn.free_nodes.push_back(it->second);
    scn->index.erase(it);
    int *refs = GVI_obi_scene_refs(obi);
    if (*refs > 0) (*refs)--;
}

void hook_remove_from_all(GV_Obi *obi)
{
    for (GV_Scn *s : g_scn.scenes) remove_node(s, obi);
}

// Adds obi to each scene that already holds root.
void hook_add_where_held(GV_Obi *obi, GV_Obi *root)
{
    for (GV_Scn *s : g_scn.scenes)
        if (s->index.count(root)) GV_scn_add_object(s, obi);
}

// Unlinking and relinking moves the instance to the end of its new equal-key group, even when its
// keys did not change.
void hook_keys_changed(GV_Obi *obi)
{
    for (GV_Scn *s : g_scn.scenes) {
        auto it = s->index.find(obi);
        if (it == s->index.end()) continue;
        Node *n = it->second;
        unlink(s, n);
        n->priority = GVI_obi_priority(obi);
        n->slot = GVI_obi_view_slot(obi);
        link_sorted(s, n);
    }
}

void register_hooks()
{
    if (g_scn.hooks_registered) return;
    // Static, so the table outlives this call for whoever keeps the pointer.
    static const GVI_SceneHooks hooks = {hook_remove_from_all, hook_add_where_held, hook_keys_changed};
    GVI_scene_hooks_register(&hooks);
    g_scn.hooks_registered = true;
}

} // namespace

// Scenes are emptied first, which drops every instance's reference count and fills the pool. The
// pool is deleted only afterwards, so those nodes are freed too.
void GVI_scn_init()
{
    for (GV_Scn *s : g_scn.scenes) {
        while (s->head) remove_node(s, s->head->obi);
        s->tag = 0;
        delete s;
    }
    g_scn.scenes.clear();
    for (Node *n : g_scn.free_nodes) delete n;
    g_scn.free_nodes.clear();
    register_hooks();
}

int GV_scn_create(GV_Scn **scn)
{
    if (!scn) return GVI_refuse(__func__, "scn is null");
    register_hooks();
    // The () value-initialises, so head, tail and fog start null.
    auto *s = new GV_Scn();
    s->tag = GV_KIND_SCN;
    s->enabled = 1;
    g_scn.scenes.push_back(s);
    *scn = s;
    return 0;
}

int GV_scn_set_name(GV_Scn *scn, const char *name)
{
    if (!valid(scn)) return GVI_refuse(__func__, "scn is not a scene");
    if (!name) return GVI_refuse(__func__, "name is null");
    GVI_store_name(scn->name, name);
    return 0;
}

int GV_scn_add_object(GV_Scn *scn, GV_Obi *obi)
{
    if (!valid(scn)) return GVI_refuse(__func__, "scn is not a scene");
    if (!GVI_kind_is(obi, GV_KIND_OBI)) return GVI_refuse(__func__, "obi is not an instance");
    if (scn->index.count(obi)) return GVI_refuse(__func__, "the instance is in the scene already");
    Node *node;
    // Reuses a pooled node when there is one, so repeated add/remove cycles do not allocate.
    if (g_scn.free_nodes.empty()) {
        node = new Node();
    } else {
        node = g_scn.free_nodes.back();
        g_scn.free_nodes.pop_back();
    }
    *node = Node{obi, GVI_obi_priority(obi), GVI_obi_view_slot(obi), nullptr, nullptr};
    link_sorted(scn, node);
    scn->index[obi] = node;
    (*GVI_obi_scene_refs(obi))++;
    return 0;
}

int GV_scn_remove_object(GV_Scn *scn, GV_Obi *obi)
{
    if (!valid(scn)) return GVI_refuse(__func__, "scn is not a scene");
    if (!scn->index.count(obi)) return GVI_refuse(__func__, "the instance is not in the scene");
    remove_node(scn, obi);
    return 0;
}

int GV_scn_inq_first_object(GV_Scn *scn, GV_Obi **obi)
{
    if (!obi) return GVI_refuse(__func__, "obi is null");
    *obi = valid(scn) && scn->head ? scn->head->obi : nullptr;
    // An invalid scene gives -1 and a null object without a refusal message.
    return valid(scn) ? 0 : -1;
}

int GV_scn_inq_next_object(GV_Scn *scn, GV_Obi *obi, GV_Obi **next)
{
    if (!next) return GVI_refuse(__func__, "next is null");
    *next = nullptr;
    if (!valid(scn)) return GVI_refuse(__func__, "scn is not a scene");
    auto it = scn->index.find(obi);
    if (it == scn->index.end()) return GVI_refuse(__func__, "the instance is not in the scene");
    *next = it->second->next ? it->second->next->obi : nullptr;
    return 0;
}

int GV_scn_add_light(GV_Scn *scn, GV_Lsr *lsr)
{
    if (!valid(scn)) return GVI_refuse(__func__, "scn is not a scene");
    if (!GVI_lsr_is_light(lsr)) return GVI_refuse(__func__, "lsr is not a light");
    if (std::find(scn->lights.begin(), scn->lights.end(), lsr) != scn->lights.end()) return GVI_refuse(__func__, "the light is in the scene already");
    scn->lights.push_back(lsr);
    return 0;
}

int GV_scn_set_fog(GV_Scn *scn, GV_Fog *fog)
{
    if (!valid(scn)) return GVI_refuse(__func__, "scn is not a scene");
    // Null is accepted and clears the scene's fog.
    if (fog && !GVI_kind_is(fog, GV_KIND_FOG)) return GVI_refuse(__func__, "fog is not a fog");
    scn->fog = fog;
    return 0;
}

int GV_scn_inq_fog(GV_Scn *scn, GV_Fog **fog)
{
    if (!fog) return GVI_refuse(__func__, "fog is null");
    *fog = valid(scn) ? scn->fog : nullptr;
    return valid(scn) ? 0 : -1;
}

int GV_scn_set_enabled(GV_Scn *scn, int enabled)
{
    if (!valid(scn)) return GVI_refuse(__func__, "scn is not a scene");
    scn->enabled = enabled;
    return 0;
}

GV_Obi *GVI_scn_first(GV_Scn *scn, GVI_ScnIterator *it)
{
    // The iterator holds the current node, so that instance must stay in the scene until next is
    // called.
    it->node = scn->head;
    return scn->head ? scn->head->obi : nullptr;
}

GV_Obi *GVI_scn_next(GVI_ScnIterator *it)
{
    Node *n = it->node ? ((Node *)it->node)->next : nullptr;
    it->node = n;
    return n ? n->obi : nullptr;
}

int GVI_scn_light_count(const GV_Scn *scn) { return (int)scn->lights.size(); }
// No bounds check is made; i must be in 0 .. GVI_scn_light_count - 1.
GV_Lsr *GVI_scn_light(const GV_Scn *scn, int i) { return scn->lights[i]; }
GV_Fog *GVI_scn_fog(const GV_Scn *scn) { return scn->fog; }
int GVI_scn_is_scene(const void *handle) { return valid((const GV_Scn *)handle); }

// ---------------------------------------------------------------------------
// Segment intersection.

namespace {

struct IsectQuery {
    int mask;
    float t_max;      // nearest hit so far, in segment parameter units
    GV_IsectResult *result;
    GV_Obi *top;
};

// Slab test of p0 + t d (0 <= t <= t_max) against a world box.
bool segment_hits_box(const float box[6], const float p0[3], const float d[3], float t_max)
{
    // Box layout per axis k is low at 2k and high at 2k+1. Example: p0 = (0,0,0), d = (2,0,0),
    // t_max 1, x range [1,3] gives a = 0.5 and b = 1.5, so [0.5, 1] stays open and the box is hit.
    float t0 = 0.0f, t1 = t_max;
    for (int k = 0; k < 3; k++) {
        float lo = box[2 * k], hi = box[2 * k + 1];
        // A segment parallel to an axis slab can only hit when it starts inside that slab.
        if (std::fabs(d[k]) < 1e-20f) {
            if (p0[k] < lo || p0[k] > hi) return false;
            continue;
        }
        float a = (lo - p0[k]) / d[k], b = (hi - p0[k]) / d[k];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

void test_instance(GV_Obi *obi, const float p0[3], const float d[3], IsectQuery &q)
{
    // An instance whose intersection mask shares a bit with the query mask is skipped along with
    // all its children. The same holds for inactive or invisible ones.
    if ((GVI_obi_isect_mask(obi) & q.mask) || !GVI_obi_active(obi) || !GVI_obi_visible(obi)) return;
    float box[6];
    int status = 1;
    GV_obi_inq_world_bounding_box(obi, box, &status);
    // A status other than 0 or 1 skips the box test and goes straight to the geometry.
    if (status == 1) return;                                      // nothing to hit
    if (status == 0 && !segment_hits_box(box, p0, d, q.t_max)) return;

    GV_Obd *obd = GVI_obi_definition(obi);
    GV_Geometry *geo = obd ? GVI_obd_geometry(obd) : nullptr;
    if (geo && geo->triangle_count > 0) {
        const float *world = GVI_obi_world_matrix(obi);
        float inv[16];
        // Both endpoints are mapped by the affine inverse, so a local hit at t is the same t on
        // the world segment. If the inverse fails, only this instance's geometry is skipped.
        if (GVI_mat4_affine_inverse(world, inv) == 0) {
            // The segment in the instance's frame keeps its parameter t.
            float lp[3], lq[3], ld[3], end[3] = {p0[0] + d[0], p0[1] + d[1], p0[2] + d[2]};
            GV_mat_transform_point(p0, inv, lp);
            GV_mat_transform_point(end, inv, lq);
            for (int k = 0; k < 3; k++) ld[k] = lq[k] - lp[k];
            float t, corners[3][3];
            // Passing the current nearest t means only nearer triangles can replace the stored
            // hit.
            if (GV_geo_intersect(geo, lp, ld, q.t_max, &t, corners)) {
                q.t_max = t;
                GV_IsectResult *r = q.result;
                r->hit = 1;
                r->top = q.top;
                r->inner = obi;
                for (int c = 0; c < 3; c++) GV_mat_transform_point(corners[c], world, r->corners[c]);
                GV_vec_plane(r->plane, r->corners[0], r->corners[1], r->corners[2]);
            }
        }
    }
    // Children are visited after the parent's own geometry. They share q, so top stays the scene
    // root while t_max keeps shrinking.
    for (GV_Obi *c = GVI_obi_first_child(obi); c; c = GVI_obi_next_sibling(c)) test_instance(c, p0, d, q);
}

} // namespace

int GV_scn_isect_segment(GV_Scn *scn, const float p0[3], const float p1[3], int flags, int mask,
                         GV_IsectResult *result)
{
    if (!result) return GVI_refuse(__func__, "result is null");
    memset(result, 0, sizeof *result);
    if (!valid(scn)) return GVI_refuse(__func__, "scn is not a scene");
    if (!p0 || !p1) return GVI_refuse(__func__, "a point is null");
    float d[3];
    float t_max;
    // In segment mode t runs from 0 to 1 along p1 - p0. For example, a hit at t = 0.3 on a segment
    // 10 long gives distance 3.
    if (flags & GV_ISECT_SEGMENT) {
        for (int k = 0; k < 3; k++) d[k] = p1[k] - p0[k];
        t_max = 1.0f;
    } else {
        for (int k = 0; k < 3; k++) d[k] = p1[k];
        t_max = FLT_MAX;
    }
    float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A zero-length direction returns success with hit still 0 from the memset.
    if (length <= 0.0f) return 0;
    IsectQuery q{mask, t_max, result, nullptr};
    for (Node *n = scn->head; n; n = n->next) {
        q.top = n->obi;
        test_instance(n->obi, p0, d, q);
    }
    if (result->hit) result->distance = q.t_max * length;
    return 0;
}
