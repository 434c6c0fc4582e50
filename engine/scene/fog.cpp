/*
 * Holds fogs as a ramp of (distance, amount) keys, which derive_range reduces to a near and a far
 * distance whenever the keys change. The visibility factor scales both when the fog is used.
 * GVI_fog_opaque_distance is far times visibility, and channels use it to cut their far plane
 * short and to pick their erase colour. GVI_fog_apply programs GL fixed-function fog as linear,
 * exponential or squared exponential (types 0, 1, 2), with exponential densities chosen so that
 * 1/256 of the colour survives at the opaque distance.
 */
#include "engine/scene/fog.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kind.h"
#include "engine/core/message.h"
#include "engine/core/named.h"
#include "engine/render/sgl.h"

// type is 0 (linear), 1 (exp) or 2 (exp2). A key holds a distance of at least 0 and an amount from
// 0 to 1. near and far are always derived from the keys and never set directly.
struct GV_Fog {
    uint32_t tag;
    std::string name;
    int on;
    int type;
    float color[4];
    int key_count;
    float keys[GV_FOG_MAX_KEYS][2];
    float near_distance, far_distance;
    float visibility, visibility_rate, visibility_min;
};

namespace {

struct FogModule {
    std::vector<GV_Fog *> fogs;
};
FogModule g_fog;

bool valid(const GV_Fog *fog) { return GVI_kind_is(fog, GV_KIND_FOG); }

// near = distance of the last key with amount 0 (0.0001 when none);
// far = the first distance whose amount is 1.
void derive_range(GV_Fog *fog)
{
    fog->near_distance = 0.0001f;
    fog->far_distance = 0.0f;
    bool far_found = false;
    for (int i = 0; i < fog->key_count; i++) {
        if (fog->keys[i][1] <= 0.0f) fog->near_distance = fog->keys[i][0];
        if (!far_found && fog->keys[i][1] >= 1.0f) {
            fog->far_distance = fog->keys[i][0];
            far_found = true;
        }
    }
    // With no key reaching amount 1, far is the last key's distance, and with no keys it stays 0.
    // Keys (100, 0), (200, 0), (500, 0.5) give near 200 and far 500.
    if (!far_found && fog->key_count > 0) fog->far_distance = fog->keys[fog->key_count - 1][0];
}

void set_key(GV_Fog *fog, int i, float distance, float amount)
{
    // Negative distances become 0 and amounts are clamped to 0..1.
    fog->keys[i][0] = std::max(0.0f, distance);
    fog->keys[i][1] = std::clamp(amount, 0.0f, 1.0f);
}

} // namespace

int GV_fog_create(GV_Fog **fog)
{
    if (!fog) return GVI_refuse(__func__, "fog is null");
    auto *f = new GV_Fog();
    f->tag = GV_KIND_FOG;
    f->on = 1;
    f->type = 2;
    const float color[4] = {0.25f, 0.5f, 0.8f, 1.0f};
    memcpy(f->color, color, sizeof color);
    // The default ramp is clear up to 250 and opaque at 75000, giving near 250 and far 75000.
    f->key_count = 2;
    set_key(f, 0, 250.0f, 0.0f);
    set_key(f, 1, 75000.0f, 1.0f);
    f->visibility = 1.0f;
    f->visibility_rate = 1.0f;
    f->visibility_min = 0.25f;
    derive_range(f);
    g_fog.fogs.push_back(f);
    *fog = f;
    return 0;
}

int GV_fog_set_name(GV_Fog *fog, const char *name)
{
    if (!valid(fog)) return GVI_refuse(__func__, "fog is not a fog");
    if (!name) return GVI_refuse(__func__, "name is null");
    GVI_store_name(fog->name, name);
    return 0;
}

int GV_fog_inq_by_name(const char *name, GV_Fog **fog)
{
    if (!fog) return GVI_refuse(__func__, "fog is null");
    *fog = nullptr;
    if (!name) return GVI_refuse(__func__, "name is null");
    *fog = GVI_find_by_name(g_fog.fogs, name);
    return 0;
}

int GV_fog_set_type(GV_Fog *fog, int type)
{
    if (!valid(fog)) return GVI_refuse(__func__, "fog is not a fog");
    switch (type) {
    // Both the module's codes and GL's fog modes are accepted, and the module's code is what gets
    // stored.
    case 0: case GL_LINEAR: fog->type = 0; return 0;
    case 1: case GL_EXP: fog->type = 1; return 0;
    case 2: case GL_EXP2: fog->type = 2; return 0;
    default: return GVI_refuse(__func__, "type is not 0 to 2 or a GL fog mode");
    }
}

int GV_fog_inq_type(GV_Fog *fog, int *type)
{
    if (!type) return GVI_refuse(__func__, "type is null");
    *type = valid(fog) ? fog->type : 0;
    // An invalid fog yields type 0 and -1 without a message.
    return valid(fog) ? 0 : -1;
}

int GV_fog_set_on(GV_Fog *fog, int on)
{
    if (!valid(fog)) return GVI_refuse(__func__, "fog is not a fog");
    fog->on = on;
    return 0;
}

int GV_fog_set_color(GV_Fog *fog, const float color[4])
{
    if (!valid(fog)) return GVI_refuse(__func__, "fog is not a fog");
    if (!color) return GVI_refuse(__func__, "color is null");
    memcpy(fog->color, color, sizeof fog->color);
    return 0;
}

int GV_fog_inq_color(GV_Fog *fog, float color[4])
{
    if (!color) return GVI_refuse(__func__, "color is null");
    if (!valid(fog)) {
        memset(color, 0, 4 * sizeof(float));
        return GVI_refuse(__func__, "fog is not a fog");
    }
    memcpy(color, fog->color, sizeof fog->color);
    return 0;
}

int GV_fog_set_ramp(GV_Fog *fog, int count, const float keys[][2])
{
    if (!valid(fog)) return GVI_refuse(__func__, "fog is not a fog");
    if (count < 0 || count > GV_FOG_MAX_KEYS || (count && !keys)) return GVI_refuse(__func__, "count is not 0 to the largest number of keys, or keys is null");
    fog->key_count = count;
    // Keys are kept in the order given, not sorted; derive_range scans them in that order.
    for (int i = 0; i < count; i++) set_key(fog, i, keys[i][0], keys[i][1]);
    derive_range(fog);
    return 0;
}

// Moves the first opaque key to the new distance, or appends an opaque key when there is none and
// room is left. Keys after the opaque one are not touched.
int GV_fog_set_far(GV_Fog *fog, float distance)
{
    if (!valid(fog)) return GVI_refuse(__func__, "fog is not a fog");
    if (distance <= 0.0f) distance = 0.0001f;
    int opaque = -1;
    for (int i = 0; i < fog->key_count; i++)
        if (fog->keys[i][1] >= 1.0f) {
            opaque = i;
            break;
        }
    if (opaque < 0) {
        if (fog->key_count >= GV_FOG_MAX_KEYS) return GVI_refuse(__func__, "the fog has all its keys");
        opaque = fog->key_count++;
    }
    set_key(fog, opaque, distance, 1.0f);
    // Keys before the opaque one must stay below it.
    for (int i = 0; i < opaque; i++)
        if (fog->keys[i][0] >= distance) fog->keys[i][0] = distance * 0.5f * (float)(i + 1) / (float)opaque;
    derive_range(fog);
    // If near still reaches far, near is halved from far.
    if (fog->near_distance >= fog->far_distance) fog->near_distance = fog->far_distance * 0.5f;
    return 0;
}

int GV_fog_inq_far(GV_Fog *fog, float *distance)
{
    if (!distance) return GVI_refuse(__func__, "distance is null");
    if (!valid(fog)) {
        *distance = -1.0f;
        return GVI_refuse(__func__, "fog is not a fog");
    }
    *distance = fog->far_distance;
    return 0;
}

int GV_fog_inq_near(GV_Fog *fog, float *distance)
{
    if (!distance) return GVI_refuse(__func__, "distance is null");
    if (!valid(fog)) {
        *distance = -1.0f;
        return GVI_refuse(__func__, "fog is not a fog");
    }
    *distance = fog->near_distance;
    return 0;
}

int GV_fog_set_visibility(GV_Fog *fog, float factor)
{
    if (!valid(fog)) return GVI_refuse(__func__, "fog is not a fog");
    // Never below visibility_min, which is 0.25 by default.
    fog->visibility = std::max(factor, fog->visibility_min);
    return 0;
}

int GV_fog_inq_visibility(GV_Fog *fog, float *factor)
{
    if (!factor) return GVI_refuse(__func__, "factor is null");
    *factor = valid(fog) ? fog->visibility : 0.0f;
    return valid(fog) ? 0 : -1;
}

int GVI_fog_is_on(const GV_Fog *fog) { return valid(fog) && fog->on; }

// Visibility scales the far distance: 75000 at visibility 0.5 gives 37500.
float GVI_fog_opaque_distance(const GV_Fog *fog) { return fog->far_distance * fog->visibility; }

void GVI_fog_apply(const GV_Fog *fog)
{
    float far = GVI_fog_opaque_distance(fog);
    // The start stays just below the end, so linear fog never starts at or past where it ends.
    float near = std::min(fog->near_distance * fog->visibility, far * 0.999f);
    sgl::glFogfv(GL_FOG_COLOR, fog->color);
    switch (fog->type) {
    case 0:
        sgl::glFogi(GL_FOG_MODE, GL_LINEAR);
        sgl::glFogf(GL_FOG_START, near);
        sgl::glFogf(GL_FOG_END, far);
        break;
    case 1:
        // Density that leaves 1/256 of the colour at the opaque distance.
        sgl::glFogi(GL_FOG_MODE, GL_EXP);
        sgl::glFogf(GL_FOG_DENSITY, std::log(256.0f) / far);
        break;
    default:
        sgl::glFogi(GL_FOG_MODE, GL_EXP2);
        // Squared-exponential density: exp(-(density * far)^2) also leaves 1/256 at the opaque
        // distance.
        sgl::glFogf(GL_FOG_DENSITY, std::sqrt(std::log(256.0f)) / far);
        break;
    }
    // The fog is enabled on every apply; channels disable it where no fog applies.
    sgl::glEnable(GL_FOG);
}

void GVI_fog_init()
{
    // Deletes every fog and empties the list.
    for (GV_Fog *f : g_fog.fogs) {
        f->tag = 0;
        delete f;
    }
    g_fog.fogs.clear();
}
