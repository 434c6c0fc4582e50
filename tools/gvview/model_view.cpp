/*
 * Shows the imported models in an engine scene seen through one channel and an orbit camera.
 * model_view_start builds the frame-buffer format, scene, channel, camera, fog and sun, then
 * places one instance per model, collects their parts and frames the view. model_view_frame turns
 * held keys and mouse drags into yaw, pitch and distance and places the camera. model_view_key
 * records held keys and hands typed characters to the toggles. Everything shares the single g_view
 * state, and each layout change rebuilds instances, visibility, parts and framing in that order.
 */
#include "tools/gvview/model_view.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/keyboard.h"
#include "engine/core/obi.h"
#include "engine/render/sgl.h"
#include "engine/run/loop.h"
#include "engine/scene/camera.h"
#include "engine/scene/channel.h"
#include "engine/scene/fbf.h"
#include "engine/scene/fog.h"
#include "engine/scene/geometry.h"
#include "engine/scene/light.h"
#include "engine/scene/scene.h"
#include "tools/gvview/overlay.h"

namespace {

// Engine key codes of the keys held for orbiting and zooming.
enum { KEY_LEFT = 73, KEY_UP = 81, KEY_RIGHT = 80, KEY_DOWN = 74, KEY_PAGE_UP = 163, KEY_PAGE_DOWN = 165 };

// Used both as the channel's erase colour and as the fog colour, so fogged geometry fades into the
// background.
const float kBackground[4] = {0.16f, 0.18f, 0.22f, 1.0f};

struct ModelView {
    GV_Fbf *fbf = nullptr;
    GV_Scn *scn = nullptr;
    GV_Chn *chn = nullptr;
    GV_Cam *cam = nullptr;
    GV_Fog *fog = nullptr;
    GV_Lsr *sun = nullptr;
    std::vector<ViewerModel> models;
    std::vector<GV_Obi *> instances;   // one per model, placed side by side
    size_t current = 0;                // the model shown alone
    bool one_at_a_time = false;
    // Orbit camera around `target`.
    float target[3] = {0, 0, 0};
    // Half the diagonal of the shown boxes; the distance limits, the near and far planes and the
    // fog ramp all scale with it.
    float radius = 1;
    // Orbit angles in radians and the eye's distance from target; pitch and distance are clamped
    // again every frame.
    float yaw = 0, pitch = 0, distance = 1;
    // Set from --eye: the first three values are the position and the last three the angles handed
    // to the camera, and while set the orbit is not used.
    bool eye_set = false;
    float eye[6] = {};
    bool held[6] = {};                 // left, right, up, down, zoom in, zoom out
    // While the left button is down, drag_from holds the pointer position of the previous frame,
    // so each frame turns by the movement since then.
    bool dragging = false;
    float drag_from[2] = {0, 0};
    // Toggles.
    bool wireframe = false, textures = true, fog_on = false, lighting = true;
    // Walking the parts of what is shown.
    std::vector<GV_Obi *> parts;
    // Index into parts, or -1 when no part is selected.
    int selected = -1;
    GV_Obi *isolated = nullptr;        // a copy of the selected part shown alone
};
ModelView g_view;

// Fills a 1024-byte buffer with the instance's path from the engine and returns it as a string.
std::string path_of(GV_Obi *obi)
{
    char buf[1024];
    int truncated = 0;
    GVI_obi_get_path(obi, buf, sizeof buf, &truncated);
    return buf;
}

// Counts only the definition's own geometry, not its children's; 0 when the definition has no
// geometry.
int triangles_of(GV_Obi *obi)
{
    GV_Geometry *g = GVI_obd_geometry(GVI_obi_definition(obi));
    return g ? g->triangle_count : 0;
}

// Depth-first with the parent before its children, so the [ and ] walk meets a part before its
// sub-parts.
void collect_parts(GV_Obi *obi, std::vector<GV_Obi *> &out)
{
    out.push_back(obi);
    for (GV_Obi *c = GVI_obi_first_child(obi); c; c = GVI_obi_next_sibling(c)) collect_parts(c, out);
}

// Side by side every instance is shown; one at a time only the current one.
bool shown(size_t i) { return !g_view.one_at_a_time || i == g_view.current; }

// Target and radius from the boxes of what is shown.
void frame_shown()
{
    // Starts inverted (each minimum at +infinity, each maximum at -infinity) so the first box read
    // replaces it.
    float box[6] = {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY};
    bool any = false;
    auto grow = [&](GV_Obi *obi) {
        float b[6];
        int status = -1;
        GV_obi_inq_world_bounding_box(obi, b, &status);
        // An instance whose box cannot be read is skipped instead of stretching the box.
        if (status != 0) return;
        any = true;
        for (int k = 0; k < 3; k++) box[2 * k] = std::min(box[2 * k], b[2 * k]), box[2 * k + 1] = std::max(box[2 * k + 1], b[2 * k + 1]);
    };
    // An isolated part is framed on its own, since the instances are hidden while it is shown.
    if (g_view.isolated) grow(g_view.isolated);
    else
        for (size_t i = 0; i < g_view.instances.size(); i++)
            if (shown(i)) grow(g_view.instances[i]);
    // Nothing measurable: look at the origin with radius 1, so the later division and clamps stay
    // finite.
    if (!any) {
        for (int k = 0; k < 3; k++) g_view.target[k] = 0;
        g_view.radius = 1;
        return;
    }
    // The radius is the half-diagonal: a box 2 by 2 by 1 gives half sizes 1, 1 and 0.5, and a
    // radius of sqrt(2.25) = 1.5.
    float d2 = 0;
    for (int k = 0; k < 3; k++) {
        g_view.target[k] = (box[2 * k] + box[2 * k + 1]) / 2;
        float h = (box[2 * k + 1] - box[2 * k]) / 2;
        d2 += h * h;
    }
    // Floored at 0.001 so a flat or point-sized model still gets a usable distance and near plane.
    g_view.radius = std::max(std::sqrt(d2), 1e-3f);
}

void reset_view()
{
    frame_shown();
    g_view.yaw = float(M_PI) - 0.6f;  // in front of the nose (models face -z), a little to the side
    g_view.pitch = -0.35f;
    float fov = 0.66f;
    GV_cam_inq_field_of_view(g_view.cam, &fov);
    // The distance at which a sphere of this radius fills the field of view, plus 10%: radius 1.5
    // and field 0.66 give 1.5 / sin(0.33) * 1.1 ≈ 5.1.
    g_view.distance = g_view.radius / std::sin(fov / 2) * 1.1f;
}

// Rebuilds the whole overlay text: a model line, a part line while a part is selected, then the
// toggles line.
void update_overlay()
{
    std::vector<std::string> lines;
    char buf[512];
    if (g_view.models.empty()) {
        lines.push_back("no model");
    } else if (g_view.one_at_a_time) {
        const ViewerModel &m = g_view.models[g_view.current];
        snprintf(buf, sizeof buf, "%s (%zu/%zu)  %s  triangles %d", m.name.c_str(), g_view.current + 1,
                 g_view.models.size(), m.file.c_str(), m.triangles);
        lines.push_back(buf);
    } else {
        int total = 0;
        for (const ViewerModel &m : g_view.models) total += m.triangles;
        snprintf(buf, sizeof buf, "%zu model%s side by side  triangles %d", g_view.models.size(),
                 g_view.models.size() == 1 ? "" : "s", total);
        lines.push_back(buf);
    }
    // The bounds check also covers a selection left over from an older parts list.
    if (g_view.selected >= 0 && size_t(g_view.selected) < g_view.parts.size()) {
        GV_Obi *part = g_view.parts[size_t(g_view.selected)];
        snprintf(buf, sizeof buf, "part %s  triangles=%d%s", path_of(part).c_str(), triangles_of(part),
                 g_view.isolated ? "  (alone)" : "");
        lines.push_back(buf);
    }
    snprintf(buf, sizeof buf, "wireframe %s  textures %s  fog %s  lighting %s   (h: keys)",
             g_view.wireframe ? "on" : "off", g_view.textures ? "on" : "off", g_view.fog_on ? "on" : "off",
             g_view.lighting ? "on" : "off");
    lines.push_back(buf);
    overlay_set_lines(lines);
}

// Lists the parts of the shown instances only; a selection past the new end is dropped, while a
// lower index stays and names whatever part now sits there.
void refresh_parts()
{
    g_view.parts.clear();
    for (size_t i = 0; i < g_view.instances.size(); i++)
        if (shown(i)) collect_parts(g_view.instances[i], g_view.parts);
    if (g_view.selected >= int(g_view.parts.size())) g_view.selected = -1;
}

// Any previous isolated copy is removed and freed first, so reselecting never leaves two copies in
// the scene. With on, every instance is hidden and a new instance of the selected part's
// definition is placed at the part's world position and rotation; with off, the shown instances
// become visible again.
void show_isolated(bool on)
{
    if (g_view.isolated) {
        GV_scn_remove_object(g_view.scn, g_view.isolated);
        GV_obi_free(g_view.isolated);
        g_view.isolated = nullptr;
    }
    for (size_t i = 0; i < g_view.instances.size(); i++) {
        bool visible = shown(i) && !on;
        GV_obi_set_visible(g_view.instances[i], visible ? 1 : 0);
    }
    if (on && g_view.selected >= 0) {
        GV_Obi *part = g_view.parts[size_t(g_view.selected)];
        float position[3], rotation[3];
        GVI_obi_world_placement(part, position, rotation);
        if (GV_obi_create(GVI_obi_definition(part), &g_view.isolated) == 0) {
            GV_obi_set_position(g_view.isolated, position);
            GV_obi_set_rotation(g_view.isolated, rotation);
            GV_scn_add_object(g_view.scn, g_view.isolated);
        }
    }
}

// Steps with wrap-around: from no selection, a step of 1 picks the first part and -1 the last;
// with 5 parts, index 0 and step -1 give (0 - 1 + 5) % 5 = 4. The part is printed, and an isolated
// view follows the new selection.
void select_part(int step)
{
    if (g_view.parts.empty()) return;
    int n = int(g_view.parts.size());
    g_view.selected = g_view.selected < 0 ? (step > 0 ? 0 : n - 1) : (g_view.selected + step + n) % n;
    GV_Obi *part = g_view.parts[size_t(g_view.selected)];
    printf("part %s triangles=%d\n", path_of(part).c_str(), triangles_of(part));
    if (g_view.isolated) show_isolated(true);
}

// The gap is a quarter of the widest model's x extent, and each instance is shifted so its minimum
// x lands on the cursor. With bounds -1..3 and 0..2 the gap is 1: the first goes to x 1 (box
// 0..4), the cursor moves to 5, the second goes to x 5 (box 5..7). One at a time, every instance
// stays at the origin.
void place_models()
{
    // Side by side along x, each model's box starting where the last ended.
    float cursor = 0, gap = 0;
    for (const ViewerModel &m : g_view.models) gap = std::max(gap, 0.25f * (m.bounds[1] - m.bounds[0]));
    for (size_t i = 0; i < g_view.models.size(); i++) {
        const ViewerModel &m = g_view.models[i];
        GV_Obi *obi = nullptr;
        GV_obi_create(m.obd, &obi);
        float position[3] = {0, 0, 0};
        if (!g_view.one_at_a_time) position[0] = cursor - m.bounds[0];
        GV_obi_set_position(obi, position);
        GV_scn_add_object(g_view.scn, obi);
        g_view.instances.push_back(obi);
        cursor += (m.bounds[1] - m.bounds[0]) + gap;
    }
}

// Instances are freed and recreated for the new layout, and the selection is cleared because the
// parts list is rebuilt from the new instances; the view is reframed last because framing reads
// those instances.
void set_layout(bool one)
{
    g_view.one_at_a_time = one;
    for (size_t i = 0; i < g_view.instances.size(); i++) {
        GV_scn_remove_object(g_view.scn, g_view.instances[i]);
        GV_obi_free(g_view.instances[i]);
    }
    g_view.instances.clear();
    g_view.selected = -1;
    place_models();
    // Also sets each instance's visibility, which is what hides all but the current model when
    // showing one at a time.
    show_isolated(false);
    refresh_parts();
    reset_view();
}

// Installed as channel routine 0; sets the polygon mode from the wireframe toggle.
int before_scene(GV_Chn *, void *)
{
    sgl::glPolygonMode(GL_FRONT_AND_BACK, g_view.wireframe ? GL_LINE : GL_FILL);
    return 0;
}

// Installed as channel routine 1; puts fill mode back.
int after_scene(GV_Chn *, void *)
{
    sgl::glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    return 0;
}

// Fog runs from none at the near side of the bounding sphere to full at twice the radius beyond
// the target: distance 5 and radius 1.5 give 0 at 3.5 and 1 at 8. The frame routine calls this
// again while fog is on, because zooming changes the distance.
void apply_fog()
{
    float ramp[2][2] = {{g_view.distance - g_view.radius, 0.0f}, {g_view.distance + 2 * g_view.radius, 1.0f}};
    GV_fog_set_ramp(g_view.fog, 2, ramp);
    GV_fog_set_on(g_view.fog, g_view.fog_on ? 1 : 0);
}

void print_help()
{
    printf("keys: arrows/left-drag orbit, +/- PageUp/PageDown zoom, w wireframe, t textures, f fog, l lighting,\n"
           "      n/b next/previous model, o one at a time or side by side, [ ] walk parts, i part alone,\n"
           "      p print tree with paths, r reset view, Escape quit\n");
}

// Each handled character ends by refreshing the overlay; an unknown one returns early without it.
void character(int c)
{
    switch (c) {
    case 'w': g_view.wireframe = !g_view.wireframe; break;
    case 't':
        g_view.textures = !g_view.textures;
        GV_sys_set_state(GV_STATE_TEXTURE, g_view.textures ? 1 : 0);
        break;
    case 'f':
        g_view.fog_on = !g_view.fog_on;
        // The engine's fog state is set on in both directions; the fog object's own on flag
        // carries the toggle.
        GV_sys_set_state(GV_STATE_FOG, 1);
        apply_fog();
        break;
    case 'l':
        g_view.lighting = !g_view.lighting;
        GV_geo_set_lighting_allowed(g_view.lighting ? 1 : 0);
        break;
    case 'n': case ' ': case 'b':
        if (!g_view.models.empty()) {
            size_t n = g_view.models.size();
            // Next or previous model with wrap-around; this also switches to the one-at-a-time
            // layout.
            g_view.current = c == 'b' ? (g_view.current + n - 1) % n : (g_view.current + 1) % n;
            set_layout(true);
        }
        break;
    case 'o': set_layout(!g_view.one_at_a_time); break;
    case ']': select_part(1); break;
    case '[': select_part(-1); break;
    case 'i':
        // Turns isolation off when it is on, and on only while a part is selected, then reframes
        // on the result.
        show_isolated(!g_view.isolated && g_view.selected >= 0);
        frame_shown();
        break;
    case 'p':
        for (size_t i = 0; i < g_view.models.size(); i++)
            if (shown(i)) viewer_print_paths(stdout, g_view.models[i]);
        break;
    case 'r': reset_view(); break;
    case 'h': case '?': print_help(); break;
    case 'q': GV_sys_set_run_state(GV_RUN_STOP); break;
    // The zoom steps undo each other: 0.8 × 1.25 = 1.
    case '+': case '=': g_view.distance *= 0.8f; break;
    case '-': g_view.distance *= 1.25f; break;
    default: return;
    }
    update_overlay();
}

} // namespace

// Order matters: the scene, camera and fog exist before place_models adds instances and reset_view
// reads the camera's field of view, and apply_fog uses the distance reset_view has just set.
void model_view_start(const ViewerOptions &options, const std::vector<ViewerModel> &models)
{
    ModelView &v = g_view;
    v.models = models;
    v.one_at_a_time = options.one_at_a_time;
    v.eye_set = options.eye_set;
    std::copy(options.eye, options.eye + 6, v.eye);
    GV_fbf_create(&v.fbf);
    GV_scn_create(&v.scn);
    GV_chn_create(&v.chn);
    GV_cam_create(&v.cam);
    GV_fog_create(&v.fog);
    GV_lsr_create(&v.sun);
    GV_fbf_apply(v.fbf, v.chn);
    GV_chn_set_scene(v.chn, v.scn);
    GV_chn_set_camera(v.chn, v.cam);
    GV_chn_set_erase_color(v.chn, kBackground);
    GV_chn_set_routine(v.chn, 0, before_scene, nullptr);
    GV_chn_set_routine(v.chn, 1, after_scene, nullptr);
    overlay_attach(v.chn);
    GV_fog_set_type(v.fog, 0);
    GV_fog_set_color(v.fog, kBackground);
    GV_scn_set_fog(v.scn, v.fog);
    const float sun_direction[3] = {0.4f, 1.0f, 0.6f};
    const float ambient[4] = {0.35f, 0.35f, 0.35f, 1.0f};
    GV_lsr_set_direction(v.sun, sun_direction);
    GV_lsr_set_ambient(v.sun, ambient);
    GV_scn_add_light(v.scn, v.sun);
    place_models();
    refresh_parts();
    reset_view();
    apply_fog();
    update_overlay();
}

void model_view_frame()
{
    ModelView &v = g_view;
    // With --eye the camera is fixed every frame and the orbit state is not used, so held keys and
    // drags have no effect.
    if (v.eye_set) {
        // A fixed eye inside the world: far enough to see it, near enough for depth.
        GV_cam_set_position_rotation(v.cam, 0, v.eye, v.eye + 3);
        GV_chn_set_near(v.chn, 2.0f);
        GV_chn_set_far(v.chn, 400000.0f);
        return;
    }
    float dt = 0.0f;
    GV_sys_inq_frame_time(&dt);
    // Frame time is clamped to 0..0.1 s, so one long stall cannot swing or zoom the view in a
    // single jump.
    dt = std::clamp(dt, 0.0f, 0.1f);
    // 1.5 radians per second while a key is held.
    const float turn = 1.5f * dt;
    if (v.held[0]) v.yaw -= turn;
    if (v.held[1]) v.yaw += turn;
    if (v.held[2]) v.pitch -= turn;
    if (v.held[3]) v.pitch += turn;
    // Exponential zoom: holding for one second scales the distance by e^-1.5 ≈ 0.22, however the
    // second is split into frames.
    if (v.held[4]) v.distance *= std::exp(-1.5f * dt);
    if (v.held[5]) v.distance *= std::exp(1.5f * dt);
    if (v.dragging) {
        float p[2];
        GVI_sys_inq_pointer(p);
        v.yaw -= 2.5f * (p[0] - v.drag_from[0]);
        v.pitch -= 1.5f * (p[1] - v.drag_from[1]);
        v.drag_from[0] = p[0];
        v.drag_from[1] = p[1];
    }
    // Pitch stays just short of ±π/2, so forward never points straight up or down; distance stays
    // between 0.05 and 200 radii.
    v.pitch = std::clamp(v.pitch, -1.55f, 1.55f);
    v.distance = std::clamp(v.distance, v.radius * 0.05f, v.radius * 200.0f);
    // The camera looks along its -z: forward (-sin yaw cos pitch, sin pitch, -cos yaw cos pitch).
    float forward[3] = {-std::sin(v.yaw) * std::cos(v.pitch), std::sin(v.pitch), -std::cos(v.yaw) * std::cos(v.pitch)};
    // The eye sits the chosen distance from the target, opposite the forward direction.
    float position[3], rotation[3] = {v.pitch, v.yaw, 0.0f};
    for (int k = 0; k < 3; k++) position[k] = v.target[k] - forward[k] * v.distance;
    GV_cam_set_position_rotation(v.cam, 0, position, rotation);
    // The near plane sits just in front of the bounding sphere but never below 0.2% of the
    // distance, so it stays positive when the eye is inside the sphere; the far plane lies just
    // past the sphere's far side.
    GV_chn_set_near(v.chn, std::max(v.distance - 2.0f * v.radius, v.distance * 0.002f));
    GV_chn_set_far(v.chn, v.distance + 2.0f * v.radius + 1.0f);
    if (v.fog_on) apply_fog();
}

void model_view_key(int code, int value)
{
    ModelView &v = g_view;
    switch (code) {
    case KEY_LEFT: v.held[0] = value; return;
    case KEY_RIGHT: v.held[1] = value; return;
    case KEY_UP: v.held[2] = value; return;
    case KEY_DOWN: v.held[3] = value; return;
    case KEY_PAGE_UP: v.held[4] = value; return;
    case KEY_PAGE_DOWN: v.held[5] = value; return;
    // Recording the pointer when the button goes down makes the first drag frame turn only by
    // movement since the press.
    case GV_KEY_MOUSE_LEFT:
        v.dragging = value != 0;
        GVI_sys_inq_pointer(v.drag_from);
        return;
    case GV_KEY_CHARACTER: character(value); return;
    default: return;
    }
}
