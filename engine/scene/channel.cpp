/*
 * Keeps every channel in one module-wide list and draws a channel tree into a window. draw_channel
 * sets the viewport and scissor, erases, calls routine 0, draws the scene, recurses into the
 * channels whose parent it is, restores its own viewport, calls routine 1, and calls routines 2
 * and 3 only on a top-level channel. draw_scene walks the scene's instances. It loads an
 * instance's view slot only when the slot changes, culls the instance by its world box and hands
 * the rest to draw_instance, which recurses through children and composes the world and view
 * matrices itself. Slot matrices are cached per channel and rebuilt lazily once a setter or
 * GVI_chn_invalidate_all clears them, while g_chn carries the state of the slot being drawn.
 */
#include "engine/scene/channel.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/gvmath.h"
#include "engine/core/kind.h"
#include "engine/core/message.h"
#include "engine/core/named.h"
#include "engine/core/obi.h"
#include "engine/core/settings.h"
#include "engine/core/sys.h"
#include "engine/render/sgl.h"
#include "engine/scene/camera.h"
#include "engine/scene/fog.h"
#include "engine/scene/geometry.h"
#include "engine/scene/light.h"
#include "engine/scene/scene.h"

#ifndef GL_DEPTH_CLAMP
// Supplies the depth-clamp enum where the GL header does not declare it, so the screen slot can
// enable clamping.
#define GL_DEPTH_CLAMP 0x864F
#endif

namespace {

// A channel callback and the pointer handed back to it as its second argument; a null routine
// means nothing is called.
struct Routine {
    GV_ChnRoutine routine;
    void *data;
};

// The cached matrices of one view slot. While valid is false, the next slot_matrices call rebuilds
// them. Zeroing the whole array, as the setters do, clears valid too.
struct Slot {
    float view[16];
    float projection[16];
    float clip[16];  // view x projection
    bool valid;
};

} // namespace

// Allocated by GV_chn_create and found through g_chn.channels. The tag is what valid() checks. The
// viewport is left, right, bottom, top in -1..1 window units, and pixels and aspect are refreshed
// on each draw.
struct GV_Chn {
    uint32_t tag;
    std::string name;
    GV_Scn *scene;
    GV_Cam *camera;
    GV_Fbf *fbf;
    GV_Chn *parent;
    float viewport[4];
    // 1 when the viewport covers the window, which lets a top-level erase keep its scissor.
    int whole_window;
    // current_far is the far plane of the last world or viewer projection built, the fog's opaque
    // distance when that is nearer.
    float near_distance, far_distance, current_far;
    float view_offset[3];
    // Only the value 1 erases; any other value draws over what is there.
    int erase_state;
    float erase_color[4];
    // Index into line, fill, point; a value outside 0..2 draws filled.
    int polygon_mode;
    // Indexed by the routine number 0..3 that GV_chn_set_routine checks.
    Routine routines[4];
    Routine frame_routine;
    Slot slots[GV_VIEW_SLOTS];
    int pixels[4];      // viewport in window pixels, set when drawn
    float aspect;       // of the viewport in pixels
};

namespace {

// Where drawing depths go: the world behind, screen space in front.
constexpr double kOverlayDepth = 0.001;

// Module state: channels in creation order, plus the state of the slot being drawn, which is
// meaningful only inside draw_scene. view and clip point into that channel's slot cache.
struct ChannelModule {
    std::vector<GV_Chn *> channels;
    // During drawing:
    int slot = -1;
    const float *view = nullptr;
    const float *clip = nullptr;  // view x projection of the slot
    // Camera position in world space, taken from the camera matrix's translation; lod_hides
    // measures from it, whatever the slot.
    float eye[3] = {0, 0, 0};       // the camera, for level of detail
    // The world point that the slot's view takes to the origin: the camera for the world slot, the
    // origin for the viewer and screen slots.
    float slot_eye[3] = {0, 0, 0};  // the eye of the slot's view, for drawing order
    // Shared scratch vector. Each run of siblings is appended after what is already there and
    // truncated back, so its capacity is reused from frame to frame.
    std::vector<std::pair<float, GV_Obi *>> order;  // scratch: siblings drawn nearest first
    // Reset by every draw_scene and added to the system statistics at its end.
    int polygons_drawn = 0;
    int polygons_total = 0;
};
ChannelModule g_chn;

// A handle counts as a channel only when its kind tag matches. Every public setter starts with
// this check.
bool valid(const GV_Chn *chn) { return GVI_kind_is(chn, GV_KIND_CHN); }

// True only when the viewport reaches or passes all four window edges. For example {-1, 1, -1, 1}
// counts, {-1, 1, -1, 0.9} does not.
void update_whole_window(GV_Chn *c)
{
    c->whole_window = c->viewport[0] <= -1.0f && c->viewport[1] >= 1.0f && c->viewport[2] <= -1.0f &&
                      c->viewport[3] >= 1.0f;
}

// Puts the 3x3 rotation in the upper-left of an identity 4x4, with no translation.
void rotation4(const float angles[3], float m[16])
{
    float r[9];
    GV_mat_from_rotation(angles, r);
    GVI_mat4_identity(m);
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++) m[row * 4 + col] = r[row * 3 + col];
}

// A perspective matrix laid out as glFrustum's. m[11] = -1 copies -z into w. With n = 0.5 and f =
// 360000, m[10] is about -1.0000028 and m[14] about -1.0000014.
void frustum(float l, float r, float b, float t, float n, float f, float m[16])
{
    memset(m, 0, 16 * sizeof(float));
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1.0f;
    m[14] = -2 * f * n / (f - n);
}

// A glOrtho matrix. For the viewport slot of a full window (l = -1, r = 1, n = -1, f = 1), x and y
// pass unchanged and m[10] = -1 flips z.
void ortho(float l, float r, float b, float t, float n, float f, float m[16])
{
    GVI_mat4_identity(m);
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    m[10] = -2 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
}

// The scene's fog when it is on and its opaque distance cuts the drawing
// short of the channel's far distance, else none.
GV_Fog *clipping_fog(GV_Chn *c)
{
    // The fog only counts when the fog object is on and the system fog state is also set.
    GV_Fog *fog = c->scene ? GVI_scn_fog(c->scene) : nullptr;
    int fog_state = 0;
    GV_sys_inq_state(GV_STATE_FOG, &fog_state);
    if (!fog || !GVI_fog_is_on(fog) || !fog_state) return nullptr;
    float opaque = GVI_fog_opaque_distance(fog);
    // The bounds are strict: an opaque distance at or beyond the channel's far plane leaves the
    // far plane in charge. With far 360000 and fog far 75000 at visibility 1, the fog is returned.
    return opaque < c->far_distance && opaque > c->near_distance ? fog : nullptr;
}

float effective_far(GV_Chn *c)
{
    GV_Fog *fog = clipping_fog(c);
    return fog ? GVI_fog_opaque_distance(fog) : c->far_distance;
}

// aspect is set by draw_channel, so only a channel never drawn, or one with zero pixel height,
// reaches the fallback.
float viewport_aspect(const GV_Chn *c)
{
    if (c->aspect > 0.0f) return c->aspect;
    // Before the first draw: the viewport's share of a 640 x 480 window.
    float w = (c->viewport[1] - c->viewport[0]) * 320.0f, h = (c->viewport[3] - c->viewport[2]) * 240.0f;
    // A full viewport gives (2 * 320) / (2 * 240) = 4/3. A height of 0 or less also falls back to
    // 4/3.
    return h > 0.0f ? w / h : 4.0f / 3.0f;
}

// Builds a slot's view, projection and clip matrices on first use and returns the cached set until
// valid is cleared. Fog or viewport changes therefore reach an already built projection only after
// invalidation.
const Slot &slot_matrices(GV_Chn *c, int slot)
{
    Slot &s = c->slots[slot];
    if (s.valid) return s;
    float offset[16];
    rotation4(c->view_offset, offset);
    switch (slot) {
    case GV_VIEW_WORLD:
    case GV_VIEW_VIEWER: {
        float eye[16];
        // Row vectors: the offset rotation is applied in the camera's frame before the camera's
        // world matrix. The viewer slot ignores the camera and keeps only the offset, so its
        // contents stay fixed to the viewer.
        if (slot == GV_VIEW_WORLD && c->camera) GVI_mat4_multiply(offset, GVI_cam_world_matrix(c->camera), eye);
        else memcpy(eye, offset, sizeof eye);
        // The view is the inverse of that eye placement.
        GVI_mat4_affine_inverse(eye, s.view);
        // Fallback field of view when there is no camera. It is taken as the full horizontal angle
        // in radians, because tan is applied to half of it.
        float fov = 0.6632251f;
        if (c->camera) GV_cam_inq_field_of_view(c->camera, &fov);
        // Records the far distance baked into this projection. With fog, it is the opaque
        // distance.
        c->current_far = effective_far(c);
        float half_w = c->near_distance * std::tan(fov * 0.5f);
        // The vertical half extent follows from the aspect. At 4/3, half_h is 0.75 of half_w.
        float half_h = half_w / viewport_aspect(c);
        frustum(-half_w, half_w, -half_h, half_h, c->near_distance, c->current_far, s.projection);
        break;
    }
    case GV_VIEW_SCREEN:
        GVI_mat4_identity(s.view);
        GVI_mat4_identity(s.projection);
        // Identity view and projection with z doubled. Screen vertices are given directly in clip
        // coordinates, x and y from -1 to 1.
        s.projection[10] = 2.0f;
        break;
    case GV_VIEW_VIEWPORT:
        GVI_mat4_identity(s.view);
        // Vertices are in window units: x = viewport[0] lands on the viewport's left edge.
        ortho(c->viewport[0], c->viewport[1], c->viewport[2], c->viewport[3], -1.0f, 1.0f, s.projection);
        break;
    default: {
        GVI_mat4_identity(s.view);
        // The pixel slot, in pixels from the viewport's lower-left corner. It uses the size from
        // the last draw, or 640 x 480 before one.
        float w = c->pixels[2] > 0 ? (float)c->pixels[2] : 640.0f;
        float h = c->pixels[3] > 0 ? (float)c->pixels[3] : 480.0f;
        ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f, s.projection);
        break;
    }
    }
    // Row vectors, so clip = view then projection. draw_instance and draw_scene cull against it.
    GVI_mat4_multiply(s.view, s.projection, s.clip);
    s.valid = true;
    return s;
}

// The eye in the frame of a model-view matrix (row vectors): the point the
// matrix takes to the origin.
void eye_in_model(const float mv[16], float eye[3])
{
    // Inverts the upper 3x3 through its adjugate, so scaled and sheared matrices work too, not
    // only rotations. For a row-vector matrix p * M + t = 0, which gives p = -t * adj(M) / det.
    const float a = mv[0], b = mv[1], c = mv[2], d = mv[4], e = mv[5], f = mv[6], g = mv[8], h = mv[9], i = mv[10];
    float inv[9] = {e * i - f * h, c * h - b * i, b * f - c * e, f * g - d * i, a * i - c * g,
                    c * d - a * f, d * h - e * g, b * g - a * h, a * e - b * d};
    float det = a * inv[0] + b * inv[3] + c * inv[6];
    // A singular matrix has no single such point, so the origin is used.
    if (det == 0.0f) {
        eye[0] = eye[1] = eye[2] = 0.0f;
        return;
    }
    for (int k = 0; k < 3; k++)
        eye[k] = -(mv[12] * inv[k] + mv[13] * inv[3 + k] + mv[14] * inv[6 + k]) / det;
}

// Loads a slot's matrices into GL and records it as the slot being drawn. The matrix mode is left
// at model-view, which draw_instance's direct matrix loads rely on.
void load_slot(GV_Chn *c, int slot)
{
    const Slot &s = slot_matrices(c, slot);
    sgl::glMatrixMode(GL_PROJECTION);
    sgl::glLoadMatrixf(s.projection);
    sgl::glMatrixMode(GL_MODELVIEW);
    sgl::glLoadMatrixf(s.view);
    // Depth range 0..kOverlayDepth with clamping puts every screen-slot depth in front of the
    // world, which uses kOverlayDepth..1. Screen geometry is never fogged; draw_scene re-applies
    // fog when it leaves this slot.
    if (slot == GV_VIEW_SCREEN) {
        // Screen space lies in front of the world whatever its z, and is
        // depth-tested only among itself.
        sgl::glDepthRange(0.0, kOverlayDepth);
        sgl::glEnable(GL_DEPTH_CLAMP);
        sgl::glDisable(GL_FOG);
    } else {
        sgl::glDepthRange(kOverlayDepth, 1.0);
        sgl::glDisable(GL_DEPTH_CLAMP);
    }
    g_chn.slot = slot;
    g_chn.view = s.view;
    g_chn.clip = s.clip;
    eye_in_model(s.view, g_chn.slot_eye);
    int *stats = GVI_sys_statistics();
    stats[GV_STAT_MATRIX_LOADS]++;
}

// Hides an instance whose origin is nearer than its near distance, or at or beyond its far
// distance, from the camera. A definition without LOD, a failed query or far <= near always shows.
// With near 0 and far 100, a distance of exactly 100 hides it.
bool lod_hides(GV_Obi *obi)
{
    float lod_near = 0, lod_far = 0;
    GV_Obd *obd = GVI_obi_definition(obi);
    if (!obd || GVI_obd_inq_lod(obd, &lod_near, &lod_far) != 0 || lod_far <= lod_near) return false;
    const float *w = GVI_obi_world_matrix(obi);
    float dx = w[12] - g_chn.eye[0], dy = w[13] - g_chn.eye[1], dz = w[14] - g_chn.eye[2];
    float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    return d < lod_near || d >= lod_far;
}

// Any GL state may have changed, so the geometry state cache is reset after every routine before
// more is drawn.
void call_draw_routine(GV_ObiRoutine routine, GV_Obi *obi, int stat)
{
    routine(obi, GVI_obi_draw_data(obi));
    GV_geo_reset_state_cache();  // the routine may have changed any state
    GVI_sys_statistics()[stat]++;
}

GV_Geometry *geometry_of(GV_Obi *obi)
{
    GV_Obd *obd = GVI_obi_definition(obi);
    return obd ? GVI_obd_geometry(obd) : nullptr;
}

// An instance that looks the same drawn before or after its siblings of the
// same kind: opaque geometry, no children, no draw routines.
bool order_free(GV_Obi *obi)
{
    if (GVI_obi_first_child(obi) || GVI_obi_predraw_routine(obi) || GVI_obi_postdraw_routine(obi)) return false;
    GV_Geometry *geo = geometry_of(obi);
    // Needs a usable box (box_status 0), because distance_squared_to_eye reads it.
    return geo && geo->box_status == 0 && GV_geo_is_opaque(geo);
}

// Transforms the box centre (the box is min and max per axis, x then y then z) by the world matrix
// and measures it from slot_eye. The square is enough for ordering. Called only for order-free
// instances, so geometry_of is never null here.
float distance_squared_to_eye(GV_Obi *obi)
{
    const float *box = geometry_of(obi)->box;
    const float *w = GVI_obi_world_matrix(obi);
    float c[3] = {(box[0] + box[1]) * 0.5f, (box[2] + box[3]) * 0.5f, (box[4] + box[5]) * 0.5f}, d = 0;
    for (int k = 0; k < 3; k++) {
        float p = c[0] * w[k] + c[1] * w[4 + k] + c[2] * w[8 + k] + w[12 + k] - g_chn.slot_eye[k];
        d += p * p;
    }
    return d;
}

void draw_instance(GV_Obi *obi);

// Children in sibling order, except that each run of order-free siblings
// is drawn nearest first: what near geometry hides is then not shaded.
void draw_children(GV_Obi *obi)
{
    GV_Obi *child = GVI_obi_first_child(obi);
    while (child) {
        // In the screen slot, and for any sibling that is not order-free, sibling order is kept
        // exactly.
        if (g_chn.slot == GV_VIEW_SCREEN || !order_free(child)) {
            draw_instance(child);
            child = GVI_obi_next_sibling(child);
            continue;
        }
        std::vector<std::pair<float, GV_Obi *>> &order = g_chn.order;
        // Remembers where this run starts in the shared vector. The run ends at the first sibling
        // that is not order-free, and child is left on that sibling for the next pass.
        size_t run = order.size();
        for (; child && order_free(child); child = GVI_obi_next_sibling(child))
            order.push_back({distance_squared_to_eye(child), child});
        // stable_sort keeps sibling order among equal distances.
        std::stable_sort(order.begin() + long(run), order.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (size_t i = run; i < order.size(); i++) draw_instance(order[i].second);
        order.resize(run);
    }
}

// Draws obi and its subtree: pre-draw routine, own geometry, children,
// post-draw routine. Matrices are composed here, so hierarchies of any
// depth need no matrix stack.
void draw_instance(GV_Obi *obi)
{
    // Only the value 1 counts as active or visible. A hidden instance also skips its whole subtree
    // and its routines.
    if (GVI_obi_active(obi) != 1 || GVI_obi_visible(obi) != 1) return;
    // LOD is not applied in the screen slot.
    if (g_chn.slot != GV_VIEW_SCREEN && lod_hides(obi)) return;
    const float *world = GVI_obi_world_matrix(obi);
    float modelview[16];
    // world then view (row vectors) gives the matrix GL needs for this instance's own vertices.
    GVI_mat4_multiply(world, g_chn.view, modelview);
    // Loaded only when something is drawn with it: most parts of a large
    // model lie outside the view.
    bool loaded = false;
    auto load = [&] {
        if (!loaded) sgl::glLoadMatrixf(modelview);
        loaded = true;
    };
    if (GV_ObiRoutine pre = GVI_obi_predraw_routine(obi)) {
        load();
        call_draw_routine(pre, obi, GV_STAT_PREDRAW_CALLS);
    }
    if (GV_Geometry *geo = geometry_of(obi)) {
        GV_GeoView view;
        // Culls in object space against world times slot clip. The eye in object space goes to the
        // geometry drawing as well.
        GVI_mat4_multiply(world, g_chn.clip, view.clip);
        eye_in_model(modelview, view.eye);
        // Screen geometry is clamped in depth rather than clipped, so only its x and y are tested.
        view.clip_z = g_chn.slot != GV_VIEW_SCREEN;
        // A box_status other than 0 marks a box that cannot be tested, so that geometry is drawn
        // unculled.
        if (geo->box_status != 0 || !GV_geo_box_outside(geo->box, view.clip, view.clip_z)) {
            load();
            g_chn.polygons_drawn += GV_geo_draw(geo, &view);
        }
    }
    // Children leave their own matrices in GL, so a post-draw routine must reload this instance's.
    if (GVI_obi_first_child(obi)) loaded = false;  // the children load their own
    draw_children(obi);
    if (GV_ObiRoutine post = GVI_obi_postdraw_routine(obi)) {
        load();
        call_draw_routine(post, obi, GV_STAT_POSTDRAW_CALLS);
    }
    GVI_sys_statistics()[GV_STAT_INSTANCES_DRAWN]++;
}

// Triangles of obi's subtree, drawn or not (the "total" count).
int subtree_polygons(GV_Obi *obi)
{
    int n = 0;
    GV_Obd *obd = GVI_obi_definition(obi);
    if (GV_Geometry *geo = obd ? GVI_obd_geometry(obd) : nullptr) n += geo->triangle_count;
    for (GV_Obi *c = GVI_obi_first_child(obi); c; c = GVI_obi_next_sibling(c)) n += subtree_polygons(c);
    return n;
}

void apply_lights(GV_Chn *c)
{
    // Every GL light is disabled first, so none carries over from another channel or scene.
    GLint max_lights = 8;
    sgl::glGetIntegerv(GL_MAX_LIGHTS, &max_lights);
    for (int i = 0; i < max_lights; i++) sgl::glDisable(GL_LIGHT0 + i);
    if (!c->scene) return;
    // Lights are applied under the world view, so their positions and directions are in world
    // space.
    load_slot(c, GV_VIEW_WORLD);  // light directions are given in world space
    for (int i = 0; i < GVI_scn_light_count(c->scene); i++) GVI_lsr_apply(GVI_scn_light(c->scene, i));
    float ambient[4] = {0, 0, 0, 1};
    sgl::glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

void apply_fog(GV_Chn *c)
{
    GV_Fog *fog = c->scene ? GVI_scn_fog(c->scene) : nullptr;
    int fog_state = 0;
    GV_sys_inq_state(GV_STATE_FOG, &fog_state);
    if (fog && GVI_fog_is_on(fog) && fog_state) GVI_fog_apply(fog);
    else sgl::glDisable(GL_FOG);
}

void draw_scene(GV_Chn *c)
{
    // Called only when the channel has a scene.
    GV_Scn *scn = c->scene;
    const float *cam = c->camera ? GVI_cam_world_matrix(c->camera) : nullptr;
    g_chn.eye[0] = cam ? cam[12] : 0.0f;
    g_chn.eye[1] = cam ? cam[13] : 0.0f;
    g_chn.eye[2] = cam ? cam[14] : 0.0f;
    GV_geo_reset_state_cache();
    sgl::glEnable(GL_DEPTH_TEST);
    sgl::glDepthMask(GL_TRUE);
    static const GLenum modes[] = {GL_LINE, GL_FILL, GL_POINT};
    // The polygon mode holds for the whole scene and is set back to fill at the end.
    sgl::glPolygonMode(GL_FRONT_AND_BACK, modes[c->polygon_mode >= 0 && c->polygon_mode < 3 ? c->polygon_mode : 1]);
    apply_lights(c);
    apply_fog(c);
    // apply_lights left the world slot loaded. Forgetting it makes the first instance reload its
    // slot and set its depth range.
    g_chn.slot = -1;
    g_chn.polygons_drawn = 0;
    g_chn.polygons_total = 0;
    int *stats = GVI_sys_statistics();
    GVI_ScnIterator it;
    for (GV_Obi *obi = GVI_scn_first(scn, &it); obi; obi = GVI_scn_next(&it)) {
        if (!GVI_kind_is(obi, GV_KIND_OBI)) continue;
        if (GVI_obi_active(obi) != 1 || GVI_obi_visible(obi) != 1) continue;
        int slot = GVI_obi_view_slot(obi);
        // A slot number out of range falls back to the world slot.
        if (slot < 0 || slot >= GV_VIEW_SLOTS) slot = GV_VIEW_WORLD;
        if (slot != g_chn.slot) {
            load_slot(c, slot);
            // Leaving the screen slot, which disabled fog, needs the fog put back.
            if (slot != GV_VIEW_SCREEN) apply_fog(c);
        }
        // Counted before culling, so the total includes culled instances.
        g_chn.polygons_total += subtree_polygons(obi);
        float box[6];
        int status = 1;
        // status starts at 1, so a failed query leaves the instance unculled.
        GV_obi_inq_world_bounding_box(obi, box, &status);
        // The slot's clip matrix is valid here, because load_slot built it for this slot earlier
        // in this scene.
        if (status == 0 && GV_geo_box_outside(box, c->slots[slot].clip, slot != GV_VIEW_SCREEN)) {
            stats[GV_STAT_INSTANCES_CULLED]++;
            continue;
        }
        draw_instance(obi);
    }
    // Puts the depth range, clamping and polygon mode back to GL's defaults for routines and later
    // channels.
    sgl::glDepthRange(0.0, 1.0);
    sgl::glDisable(GL_DEPTH_CLAMP);
    sgl::glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    stats[GV_STAT_POLYGONS_DRAWN] += g_chn.polygons_drawn;
    stats[GV_STAT_POLYGONS_TOTAL] += g_chn.polygons_total;
}

void set_viewport_and_scissor(GV_Chn *c, int width, int height)
{
    // Both edges are rounded, so channels that share an edge meet without gap or overlap. Viewport
    // {0, 1, -1, 1} in a 640 x 480 window gives pixels {320, 0, 320, 480}.
    int x0 = (int)std::lround((c->viewport[0] + 1.0f) * 0.5f * width);
    int x1 = (int)std::lround((c->viewport[1] + 1.0f) * 0.5f * width);
    int y0 = (int)std::lround((c->viewport[2] + 1.0f) * 0.5f * height);
    int y1 = (int)std::lround((c->viewport[3] + 1.0f) * 0.5f * height);
    c->pixels[0] = x0;
    c->pixels[1] = y0;
    c->pixels[2] = x1 - x0;
    c->pixels[3] = y1 - y0;
    sgl::glViewport(x0, y0, x1 - x0, y1 - y0);
    sgl::glScissor(x0, y0, x1 - x0, y1 - y0);
    sgl::glEnable(GL_SCISSOR_TEST);
}

void call_routine(GV_Chn *c, int which)
{
    // The routine's return value is ignored, and the state cache is reset because it may have
    // changed GL state.
    if (c->routines[which].routine) {
        c->routines[which].routine(c, c->routines[which].data);
        GV_geo_reset_state_cache();
    }
}

void draw_channel(GV_Chn *c, int width, int height, bool top_level)
{
    // Cleared before the pixels are known, so a zero-height viewport uses the fallback aspect.
    c->aspect = 0.0f;
    set_viewport_and_scissor(c, width, height);
    if (c->pixels[3] > 0) c->aspect = (float)c->pixels[2] / (float)c->pixels[3];
    if (c->erase_state == 1) {
        // Where the fog has cut the drawing short, what lies beyond would
        // have been drawn in the fog's colour: the erase shows that colour,
        // not a hole (a tunnel's bright exit, a haze over the horizon).
        float colour[4] = {c->erase_color[0], c->erase_color[1], c->erase_color[2], c->erase_color[3]};
        if (GV_Fog *fog = clipping_fog(c)) GV_fog_inq_color(fog, colour);
        // The colour may come from the fog, but the alpha always comes from the erase colour.
        sgl::glClearColor(colour[0], colour[1], colour[2], c->erase_color[3]);
        sgl::glDepthMask(GL_TRUE);
        // A top-level channel erases the whole window, so the parts its
        // viewport leaves out hold no picture of an earlier frame.
        if (top_level && !c->whole_window) sgl::glDisable(GL_SCISSOR_TEST);
        // Stencil too: a packed depth and stencil buffer clears fastest whole.
        sgl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Scissoring is turned back on for the scene, which stays inside the viewport.
        sgl::glEnable(GL_SCISSOR_TEST);
    }
    call_routine(c, 0);
    if (c->scene) draw_scene(c);
    GVI_sys_statistics()[GV_STAT_CHANNELS_DRAWN]++;
    // Children are drawn in creation order after this channel's scene, each in its own viewport
    // and never top-level, so their erase stays inside their scissor.
    for (GV_Chn *child : g_chn.channels)
        if (child->parent == c) draw_channel(child, width, height, false);
    // Children changed the GL viewport, scissor and pixels, so this channel's are restored before
    // routine 1.
    set_viewport_and_scissor(c, width, height);
    call_routine(c, 1);
    if (top_level) {
        call_routine(c, 2);
        call_routine(c, 3);
    }
}

// Depth first: a channel's frame routine runs before those of its children.
void run_frame_routines(GV_Chn *c)
{
    if (c->frame_routine.routine) c->frame_routine.routine(c, c->frame_routine.data);
    for (GV_Chn *child : g_chn.channels)
        if (child->parent == c) run_frame_routines(child);
}

} // namespace

int GV_chn_create(GV_Chn **chn)
{
    if (!chn) return GVI_refuse(__func__, "chn is null");
    // Value-initialised: camera, scene, parent and format are null, every slot is invalid, and the
    // pixels and aspect are zero. The erase colour starts as opaque black.
    auto *c = new GV_Chn();
    c->tag = GV_KIND_CHN;
    const float vp[4] = {-1, 1, -1, 1};
    memcpy(c->viewport, vp, sizeof vp);
    c->whole_window = 1;
    c->near_distance = 0.5f;
    c->far_distance = c->current_far = 360000.0f;
    c->erase_state = 1;
    c->erase_color[3] = 1.0f;
    // The polygon mode comes from the settings.
    c->polygon_mode = GV_setting_int(GVS_POLYGON_MODE);
    g_chn.channels.push_back(c);
    *chn = c;
    return 0;
}

int GV_chn_inq_first(GV_Chn **chn)
{
    if (!chn) return GVI_refuse(__func__, "chn is null");
    *chn = g_chn.channels.empty() ? nullptr : g_chn.channels.front();
    return 0;
}

int GV_chn_set_name(GV_Chn *chn, const char *name)
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    if (!name) return GVI_refuse(__func__, "name is null");
    GVI_store_name(chn->name, name);
    return 0;
}

int GV_chn_set_camera(GV_Chn *chn, GV_Cam *cam)
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    if (cam && !GVI_cam_is_camera(cam)) return GVI_refuse(__func__, "cam is not a camera");
    chn->camera = cam;
    // Invalidates the slots of every channel, not only this one.
    GVI_chn_invalidate_all();
    return 0;
}

int GV_chn_set_scene(GV_Chn *chn, GV_Scn *scn)
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    if (scn && !GVI_scn_is_scene(scn)) return GVI_refuse(__func__, "scn is not a scene");
    chn->scene = scn;
    return 0;
}

int GV_chn_inq_scene(GV_Chn *chn, GV_Scn **scn)
{
    if (!scn) return GVI_refuse(__func__, "scn is null");
    *scn = valid(chn) ? chn->scene : nullptr;
    // An invalid channel yields a null scene and -1 without a message.
    return valid(chn) ? 0 : -1;
}

int GV_chn_set_parent(GV_Chn *chn, GV_Chn *parent)
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    if (parent && !valid(parent)) return GVI_refuse(__func__, "parent is not a channel");
    // Walks up from the proposed parent. Meeting chn on the way means a cycle, and so does a
    // channel made its own parent. With B already under A, setting A under B is refused.
    for (GV_Chn *p = parent; p; p = p->parent)
        if (p == chn) return GVI_refuse(__func__, "would make a cycle");
    chn->parent = parent;
    return 0;
}

int GV_chn_set_near(GV_Chn *chn, float distance)
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    if (!(distance > 0.0f)) return GVI_refuse(__func__, "distance is not above 0");
    chn->near_distance = distance;
    // Clearing the slots marks them all for rebuilding with the new near plane.
    memset(chn->slots, 0, sizeof chn->slots);
    return 0;
}

int GV_chn_set_far(GV_Chn *chn, float distance)
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    if (!(distance > 0.0f)) return GVI_refuse(__func__, "distance is not above 0");
    chn->far_distance = chn->current_far = distance;
    memset(chn->slots, 0, sizeof chn->slots);
    return 0;
}

int GV_chn_inq_near_far(GV_Chn *chn, float *near_distance, float *far_distance)
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    if (near_distance) *near_distance = chn->near_distance;
    if (far_distance) *far_distance = chn->far_distance;
    return 0;
}

int GV_chn_set_viewport(GV_Chn *chn, const float viewport[4])
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    if (!viewport) return GVI_refuse(__func__, "viewport is null");
    // The width and height must be positive. The values are not bounded to -1..1, and one beyond
    // an edge still counts as covering it.
    if (viewport[1] <= viewport[0] || viewport[3] <= viewport[2]) return GVI_refuse(__func__, "the viewport is empty");
    memcpy(chn->viewport, viewport, sizeof chn->viewport);
    update_whole_window(chn);
    memset(chn->slots, 0, sizeof chn->slots);
    return 0;
}

int GV_chn_set_view_offset(GV_Chn *chn, const float rotation[3])
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    if (!rotation) return GVI_refuse(__func__, "rotation is null");
    memcpy(chn->view_offset, rotation, sizeof chn->view_offset);
    memset(chn->slots, 0, sizeof chn->slots);
    return 0;
}

int GV_chn_set_erase_color(GV_Chn *chn, const float color[4])
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    if (!color) return GVI_refuse(__func__, "color is null");
    memcpy(chn->erase_color, color, sizeof chn->erase_color);
    return 0;
}

int GV_chn_set_erase_state(GV_Chn *chn, int state)
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    // Any value is stored; only 1 erases.
    chn->erase_state = state;
    return 0;
}

int GV_chn_set_routine(GV_Chn *chn, int which, GV_ChnRoutine routine, void *data)
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    if (which < 0 || which > 3) return GVI_refuse(__func__, "which is not 0 to 3");
    chn->routines[which] = {routine, data};
    return 0;
}

int GV_chn_set_final_routine(GV_Chn *chn, GV_ChnRoutine routine, void *data)
{
    // The final routine is routine 2, which runs only on top-level channels.
    return GV_chn_set_routine(chn, 2, routine, data);
}

int GV_chn_set_frame_routine(GV_Chn *chn, GV_ChnRoutine routine, void *data)
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    chn->frame_routine = {routine, data};
    return 0;
}

int GV_chn_inq_pointer(GV_Chn *chn, float xy[2])
{
    if (!xy) return GVI_refuse(__func__, "xy is null");
    // The output is zeroed first, so a refused call still leaves 0, 0.
    xy[0] = xy[1] = 0.0f;
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    float window[2];
    GVI_sys_inq_pointer(window);
    const float *v = chn->viewport;
    // The window pointer is re-centred on the viewport and scaled by its half sizes. With viewport
    // {0, 1, -1, 1}, a pointer x of 0.5 gives 0 and an x of 1 gives 1.
    xy[0] = (window[0] - (v[0] + v[1]) * 0.5f) / ((v[1] - v[0]) * 0.5f);
    xy[1] = (window[1] - (v[2] + v[3]) * 0.5f) / ((v[3] - v[2]) * 0.5f);
    return 0;
}

int GV_chn_inq_view_matrix(GV_Chn *chn, int slot, float m[16])
{
    if (!m) return GVI_refuse(__func__, "m is null");
    if (!valid(chn) || slot < 0 || slot >= GV_VIEW_SLOTS) {
        memset(m, 0, 16 * sizeof(float));
        return GVI_refuse(__func__, valid(chn) ? "slot is not a view slot" : "chn is not a channel");
    }
    // The matrices are built on demand, so outside drawing they use the aspect of the last draw,
    // or the fallback.
    memcpy(m, slot_matrices(chn, slot).view, 16 * sizeof(float));
    return 0;
}

int GV_chn_inq_projection_matrix(GV_Chn *chn, int slot, float m[16])
{
    if (!m) return GVI_refuse(__func__, "m is null");
    if (!valid(chn) || slot < 0 || slot >= GV_VIEW_SLOTS) {
        memset(m, 0, 16 * sizeof(float));
        return GVI_refuse(__func__, valid(chn) ? "slot is not a view slot" : "chn is not a channel");
    }
    memcpy(m, slot_matrices(chn, slot).projection, 16 * sizeof(float));
    return 0;
}

int GV_chn_inq_effective_far(GV_Chn *chn, float *distance)
{
    if (!distance) return GVI_refuse(__func__, "distance is null");
    *distance = valid(chn) ? effective_far(chn) : 0.0f;
    return valid(chn) ? 0 : -1;
}

int GV_chn_inq_viewport_pixels(GV_Chn *chn, int rect[4])
{
    if (!valid(chn)) return GVI_refuse(__func__, "chn is not a channel");
    if (!rect) return GVI_refuse(__func__, "rect is null");
    // Zeros before the channel has been drawn.
    memcpy(rect, chn->pixels, sizeof chn->pixels);
    return 0;
}

void GVI_chn_init()
{
    // Deletes every channel and empties the list.
    for (GV_Chn *c : g_chn.channels) {
        c->tag = 0;
        delete c;
    }
    g_chn.channels.clear();
}

void GVI_chn_frame()
{
    // Only channels without a parent start a walk, so each channel's frame routine runs once.
    for (GV_Chn *c : g_chn.channels)
        if (!c->parent) run_frame_routines(c);
}

void GVI_chn_invalidate_all()
{
    for (GV_Chn *c : g_chn.channels)
        for (Slot &s : c->slots) s.valid = false;
}

void GVI_chn_draw(GV_Chn *chn, int width, int height)
{
    // A channel without a parent is drawn as top-level: it erases the whole window and runs
    // routines 2 and 3.
    draw_channel(chn, width, height, chn->parent == nullptr);
}

void GVI_chn_set_format(GV_Chn *chn, GV_Fbf *fbf) { chn->fbf = fbf; }
GV_Fbf *GVI_chn_format(const GV_Chn *chn) { return chn->fbf; }
GV_Chn *GVI_chn_parent(const GV_Chn *chn) { return chn->parent; }

const float *GVI_chn_drawing_view()
{
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Falls back to the identity only when no slot has been loaded.
    return g_chn.view ? g_chn.view : identity;
}
int GVI_chn_count() { return (int)g_chn.channels.size(); }
GV_Chn *GVI_chn_at(int i) { return g_chn.channels[i]; }
