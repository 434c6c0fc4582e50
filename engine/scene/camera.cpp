/*
 * Manages cameras as heap objects listed in g_cams, each tagged so handles can be checked and
 * holding a chain of position and rotation nodes and a field of view. Node setters mark a camera
 * stale only when a value really changes, and GVI_cam_world_matrix rebuilds the cached world
 * matrix from the whole chain only while it is stale. Each frame GVI_cam_frame runs the routine of
 * every camera that is on and then refreshes its matrix. GVI_cam_init deletes every camera, so it
 * serves both to start and to release the module.
 */
#include "engine/scene/camera.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/gvmath.h"
#include "engine/core/kind.h"
#include "engine/core/message.h"
#include "engine/core/named.h"

namespace {

constexpr float kDefaultFov = 0.6632251f;

struct CamNode {
    float position[3];
    float rotation[3];
    // Counts the calls that actually altered this node's position or rotation.
    int changes;
};

} // namespace

struct GV_Cam {
    // Set to GV_KIND_CAM at creation and zeroed before deletion; valid() checks handles against
    // this kind.
    uint32_t tag;
    std::string name;
    int on;
    // Never empty: creation adds node 0 and no call removes nodes.
    std::vector<CamNode> nodes;
    // zoom is derived from fov by update_zoom whenever fov changes; every setter keeps fov within
    // [fov_min, fov_max].
    float fov, fov_min, fov_max, zoom;
    GV_CamRoutine routine;
    void *routine_data;
    // True after any node change; world is current only while it is false. Field-of-view changes
    // leave it alone, as the matrix holds nodes only.
    bool stale;
    float world[16];
};

namespace {

struct CameraModule {
    std::vector<GV_Cam *> cameras;
};
CameraModule g_cams;

bool valid(const GV_Cam *cam) { return GVI_kind_is(cam, GV_KIND_CAM); }

// Resolves a node index (32767 = last); -1 when out of range.
int node_index(const GV_Cam *cam, int node)
{
    // A camera always has node 0, so this gives at least 0; GV_cam_add_transform stops at 32767
    // nodes, so no real index equals the sentinel.
    if (node == GV_CAM_LAST_NODE) return (int)cam->nodes.size() - 1;
    return (node >= 0 && node < (int)cam->nodes.size()) ? node : -1;
}

// World matrix at the end of node `last`: node last x ... x node 0.
void chain_matrix(const GV_Cam *cam, int last, float m[16])
{
    // Nodes carry no scale, so every local matrix uses scale 1 on each axis.
    static const float unit[3] = {1, 1, 1};
    GVI_mat4_identity(m);
    for (int i = last; i >= 0; i--) {
        float local[16];
        GVI_mat4_from_transform(cam->nodes[i].position, cam->nodes[i].rotation, unit, local);
        GVI_mat4_multiply(m, local, m);
    }
}

// The zoom factor relative to the default field of view.
void update_zoom(GV_Cam *cam)
{
    float t = std::tan(cam->fov * 0.5f);
    // At the default field of view the ratio is 1; a field whose half-angle tangent is half the
    // default's gives zoom 2. A tangent of 0 or below falls back to 1.
    cam->zoom = t > 0.0f ? std::tan(kDefaultFov * 0.5f) / t : 1.0f;
}

} // namespace

int GV_cam_create(GV_Cam **cam)
{
    if (!cam) return GVI_refuse(__func__, "cam is null");
    auto *c = new GV_Cam();
    c->tag = GV_KIND_CAM;
    c->on = 1;
    c->nodes.push_back(CamNode{});
    c->fov = kDefaultFov;
    c->fov_min = 0.001f;
    // A bound of 3.1 keeps the half-angle below a right angle, so the tangent in update_zoom stays
    // positive.
    c->fov_max = 3.1f;
    c->stale = true;
    update_zoom(c);
    g_cams.cameras.push_back(c);
    *cam = c;
    return 0;
}

int GV_cam_set_name(GV_Cam *cam, const char *name)
{
    if (!valid(cam)) return GVI_refuse(__func__, "cam is not a camera");
    if (!name) return GVI_refuse(__func__, "name is null");
    GVI_store_name(cam->name, name, 254);
    return 0;
}

int GV_cam_inq_by_name(const char *name, GV_Cam **cam)
{
    if (!cam) return GVI_refuse(__func__, "cam is null");
    *cam = nullptr;
    if (!name) return GVI_refuse(__func__, "name is null");
    *cam = GVI_find_by_name(g_cams.cameras, name);
    return 0;
}

int GV_cam_set_on(GV_Cam *cam, int on)
{
    if (!valid(cam)) return GVI_refuse(__func__, "cam is not a camera");
    cam->on = on;
    return 0;
}

int GV_cam_add_transform(GV_Cam *cam)
{
    if (!valid(cam)) return GVI_refuse(__func__, "cam is not a camera");
    if (cam->nodes.size() >= GV_CAM_LAST_NODE) return GVI_refuse(__func__, "the camera has all its nodes");
    cam->nodes.push_back(CamNode{});
    cam->stale = true;
    return 0;
}

int GV_cam_set_position(GV_Cam *cam, int node, const float position[3])
{
    int i = valid(cam) && position ? node_index(cam, node) : -1;
    if (i < 0) return GVI_refuse(__func__, "i is negative");
    // Bitwise comparison: writing identical values keeps the cached matrix, while 0.0 and -0.0
    // differ bitwise and count as a change.
    if (memcmp(cam->nodes[i].position, position, sizeof(float) * 3) != 0) {
        memcpy(cam->nodes[i].position, position, sizeof(float) * 3);
        cam->nodes[i].changes++;
        cam->stale = true;
    }
    return 0;
}

int GV_cam_set_rotation(GV_Cam *cam, int node, const float rotation[3])
{
    int i = valid(cam) && rotation ? node_index(cam, node) : -1;
    if (i < 0) return GVI_refuse(__func__, "i is negative");
    if (memcmp(cam->nodes[i].rotation, rotation, sizeof(float) * 3) != 0) {
        memcpy(cam->nodes[i].rotation, rotation, sizeof(float) * 3);
        cam->nodes[i].changes++;
        cam->stale = true;
    }
    return 0;
}

int GV_cam_set_position_rotation(GV_Cam *cam, int node, const float position[3], const float rotation[3])
{
    // The rotation is not attempted when the position is refused, so a bad camera or node is
    // reported once.
    if (GV_cam_set_position(cam, node, position) != 0) return -1;  // said why
    return GV_cam_set_rotation(cam, node, rotation);
}

int GV_cam_inq_position_rotation(GV_Cam *cam, int node, float position[3], float rotation[3])
{
    int i = valid(cam) ? node_index(cam, node) : -1;
    // Outputs are zeroed on failure, so callers never read leftover values.
    if (i < 0) {
        if (position) memset(position, 0, sizeof(float) * 3);
        if (rotation) memset(rotation, 0, sizeof(float) * 3);
        return GVI_refuse(__func__, "i is negative");
    }
    // Node 0 returns the stored values directly, with no matrix round trip and its rounding.
    if (i == 0) {
        if (position) memcpy(position, cam->nodes[0].position, sizeof(float) * 3);
        if (rotation) memcpy(rotation, cam->nodes[0].rotation, sizeof(float) * 3);
        return 0;
    }
    float m[16], p[3], r[3];
    chain_matrix(cam, i, m);
    // Deeper nodes compose nodes i down to 0 and split the result back into a position and a
    // rotation.
    GVI_mat4_decompose(m, p, r);
    if (position) memcpy(position, p, sizeof p);
    if (rotation) memcpy(rotation, r, sizeof r);
    return 0;
}

int GV_cam_set_field_of_view(GV_Cam *cam, float fov)
{
    if (!valid(cam)) return GVI_refuse(__func__, "cam is not a camera");
    // Example with the default bounds 0.001 to 3.1: a request of 4 stores 3.1.
    if (fov < cam->fov_min) fov = cam->fov_min;
    if (fov > cam->fov_max) fov = cam->fov_max;
    cam->fov = fov;
    update_zoom(cam);
    return 0;
}

int GV_cam_inq_field_of_view(GV_Cam *cam, float *fov)
{
    // An invalid camera yields 0 and -1, with no refusal message.
    if (!fov) return GVI_refuse(__func__, "fov is null");
    *fov = valid(cam) ? cam->fov : 0.0f;
    return valid(cam) ? 0 : -1;
}

int GV_cam_set_field_of_view_limits(GV_Cam *cam, float minimum, float maximum)
{
    if (!valid(cam)) return GVI_refuse(__func__, "cam is not a camera");
    if (minimum <= 0.0f) return GVI_refuse(__func__, "minimum is not above 0");
    if (maximum < minimum) return GVI_refuse(__func__, "maximum is below minimum");
    cam->fov_min = minimum;
    cam->fov_max = maximum;
    // Re-applies the current field of view so it is clamped into the new bounds: 1.0 with bounds
    // 0.2 to 0.5 becomes 0.5.
    return GV_cam_set_field_of_view(cam, cam->fov);
}

int GV_cam_inq_zoom(GV_Cam *cam, float *zoom)
{
    if (!zoom) return GVI_refuse(__func__, "zoom is null");
    *zoom = valid(cam) ? cam->zoom : 0.0f;
    return valid(cam) ? 0 : -1;
}

int GV_cam_set_routine(GV_Cam *cam, GV_CamRoutine routine, void *data)
{
    if (!valid(cam)) return GVI_refuse(__func__, "cam is not a camera");
    cam->routine = routine;
    cam->routine_data = data;
    return 0;
}

const float *GVI_cam_world_matrix(GV_Cam *cam)
{
    // Rebuilt from the last node back to node 0 only when a node changed since the previous
    // rebuild.
    if (cam->stale) {
        chain_matrix(cam, (int)cam->nodes.size() - 1, cam->world);
        cam->stale = false;
    }
    return cam->world;
}

void GVI_cam_frame()
{
    for (GV_Cam *c : g_cams.cameras) {
        if (!c->on) continue;
        // The routine runs before the matrix update, so node changes it makes reach this frame's
        // matrix; cameras that are off skip both.
        if (c->routine) c->routine(c, c->routine_data);
        GVI_cam_world_matrix(c);
    }
}

void GVI_cam_init()
{
    for (GV_Cam *c : g_cams.cameras) {
        // Clearing the tag marks the object as no longer a camera before it is freed.
        c->tag = 0;
        delete c;
    }
    g_cams.cameras.clear();
}

int GVI_cam_is_camera(const void *handle) { return valid((const GV_Cam *)handle); }
