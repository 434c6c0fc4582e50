/*
 * Keeps light sources in a table whose index doubles as the render-layer light number.
 * GV_lsr_create fills the first free entry with default colours and a directional position. The
 * setters check the handle's kind tag before storing values. GVI_lsr_apply later turns one light's
 * stored state into GL light calls. GVI_lsr_init deletes every light in the table and resizes it.
 * GV_lsr_create calls it with 8 when the table is empty.
 */
#include "engine/scene/light.h"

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

// The tag holds GV_KIND_LSR while the light is live, and valid() checks it. Slot is both the table
// index and the offset from GL_LIGHT0. Spot_cutoff is stored in radians. A position with w = 0 is
// a light at infinity.
struct GV_Lsr {
    uint32_t tag;
    std::string name;
    int slot;
    int on;
    float ambient[4], diffuse[4], specular[4];
    float position[4];
    float spot_direction[3];
    float spot_exponent, spot_cutoff;
    float attenuation[3];
};

namespace {

struct LightModule {
    std::vector<GV_Lsr *> slots;  // one entry per render-layer light, null when free
};
// Shared by create, init and inq_by_name. A light's slot entry stays taken for as long as the
// table holds it.
LightModule g_lights;

bool valid(const GV_Lsr *lsr) { return GVI_kind_is(lsr, GV_KIND_LSR); }

void set4(float dst[4], float a, float b, float c, float d)
{
    dst[0] = a;
    dst[1] = b;
    dst[2] = c;
    dst[3] = d;
}

} // namespace

// Every light still in the table is deleted, with its tag cleared first. Handles obtained before
// the call must not be used afterwards.
void GVI_lsr_init(int max_lights)
{
    for (GV_Lsr *l : g_lights.slots) {
        if (!l) continue;
        l->tag = 0;
        delete l;
    }
    // 0 releases the table (shutdown); it is sized again on first use.
    g_lights.slots.assign(max_lights > 0 ? max_lights : 0, nullptr);
    // Lets a size of 0 actually give the memory back rather than only emptying the vector.
    g_lights.slots.shrink_to_fit();
}

int GVI_lsr_is_light(const void *handle) { return valid((const GV_Lsr *)handle); }

int GV_lsr_create(GV_Lsr **lsr)
{
    if (!lsr) return GVI_refuse(__func__, "lsr is null");
    *lsr = nullptr;
    // A table never sized, or released by GVI_lsr_init(0), gets 8 entries on first use, so create
    // works without an explicit init.
    if (g_lights.slots.empty()) GVI_lsr_init(8);
    // Picks the lowest free index. With entries 0 and 1 taken, the light gets slot 2 and is
    // applied as GL_LIGHT2.
    auto free_slot = std::find(g_lights.slots.begin(), g_lights.slots.end(), nullptr);
    if (free_slot == g_lights.slots.end()) return GVI_refuse(__func__, "every light slot is in use");
    auto *l = new GV_Lsr();
    l->tag = GV_KIND_LSR;
    l->slot = (int)(free_slot - g_lights.slots.begin());
    l->on = 1;
    set4(l->ambient, 0.3f, 0.3f, 0.3f, 1.0f);
    set4(l->diffuse, 0.7f, 0.7f, 0.7f, 1.0f);
    set4(l->specular, 0.5f, 0.5f, 0.5f, 1.0f);
    // A w of 0 makes the default light directional, so the attenuation values below have no effect
    // until a position with w != 0 is set.
    set4(l->position, 0.1f, 1.0f, 0.2f, 0.0f);
    l->spot_direction[0] = l->spot_direction[1] = 0.0f;
    l->spot_direction[2] = -1.0f;
    l->spot_exponent = 0.0f;
    // Pi is the "no cone" value that apply maps to GL's 180.
    l->spot_cutoff = (float)M_PI;
    l->attenuation[0] = 1.0f;
    l->attenuation[1] = 1.0f;
    l->attenuation[2] = 0.0f;
    *free_slot = l;
    *lsr = l;
    return 0;
}

int GV_lsr_set_name(GV_Lsr *lsr, const char *name)
{
    if (!valid(lsr)) return GVI_refuse(__func__, "lsr is not a light");
    if (!name) return GVI_refuse(__func__, "name is null");
    GVI_store_name(lsr->name, name);
    return 0;
}

int GV_lsr_inq_by_name(const char *name, GV_Lsr **lsr)
{
    if (!lsr) return GVI_refuse(__func__, "lsr is null");
    *lsr = nullptr;
    if (!name) return GVI_refuse(__func__, "name is null");
    *lsr = GVI_find_by_name(g_lights.slots, name);
    return 0;
}

int GV_lsr_set_on(GV_Lsr *lsr, int on)
{
    if (!valid(lsr)) return GVI_refuse(__func__, "lsr is not a light");
    lsr->on = on;
    return 0;
}

int GV_lsr_set_ambient(GV_Lsr *lsr, const float color[4])
{
    if (!valid(lsr)) return GVI_refuse(__func__, "lsr is not a light");
    if (!color) return GVI_refuse(__func__, "color is null");
    memcpy(lsr->ambient, color, 4 * sizeof(float));
    return 0;
}

int GV_lsr_set_diffuse(GV_Lsr *lsr, const float color[4])
{
    if (!valid(lsr)) return GVI_refuse(__func__, "lsr is not a light");
    if (!color) return GVI_refuse(__func__, "color is null");
    memcpy(lsr->diffuse, color, 4 * sizeof(float));
    return 0;
}

int GV_lsr_set_specular(GV_Lsr *lsr, const float color[4])
{
    if (!valid(lsr)) return GVI_refuse(__func__, "lsr is not a light");
    if (!color) return GVI_refuse(__func__, "color is null");
    memcpy(lsr->specular, color, 4 * sizeof(float));
    return 0;
}

int GV_lsr_set_color(GV_Lsr *lsr, const float color[4])
{
    if (!valid(lsr)) return GVI_refuse(__func__, "lsr is not a light");
    if (!color) return GVI_refuse(__func__, "color is null");
    memcpy(lsr->ambient, color, 4 * sizeof(float));
    memcpy(lsr->diffuse, color, 4 * sizeof(float));
    memcpy(lsr->specular, color, 4 * sizeof(float));
    return 0;
}

int GV_lsr_set_direction(GV_Lsr *lsr, const float direction[3])
{
    if (!valid(lsr)) return GVI_refuse(__func__, "lsr is not a light");
    if (!direction) return GVI_refuse(__func__, "direction is null");
    set4(lsr->position, direction[0], direction[1], direction[2], 0.0f);
    return 0;
}

int GV_lsr_set_position(GV_Lsr *lsr, const float position[4])
{
    if (!valid(lsr)) return GVI_refuse(__func__, "lsr is not a light");
    if (!position) return GVI_refuse(__func__, "position is null");
    memcpy(lsr->position, position, 4 * sizeof(float));
    return 0;
}

int GV_lsr_inq_position(GV_Lsr *lsr, float position[4])
{
    if (!position) return GVI_refuse(__func__, "position is null");
    // The output is zeroed before refusing, so callers reading it after a failure see (0, 0, 0,
    // 0).
    if (!valid(lsr)) {
        memset(position, 0, 4 * sizeof(float));
        return GVI_refuse(__func__, "lsr is not a light");
    }
    memcpy(position, lsr->position, 4 * sizeof(float));
    return 0;
}

int GV_lsr_inq_colors(GV_Lsr *lsr, float ambient[4], float diffuse[4], float specular[4])
{
    if (!valid(lsr)) return GVI_refuse(__func__, "lsr is not a light");
    memcpy(ambient, lsr->ambient, 4 * sizeof(float));
    memcpy(diffuse, lsr->diffuse, 4 * sizeof(float));
    memcpy(specular, lsr->specular, 4 * sizeof(float));
    return 0;
}

int GV_lsr_set_spot(GV_Lsr *lsr, const float direction[3], float exponent, float cutoff)
{
    if (!valid(lsr)) return GVI_refuse(__func__, "lsr is not a light");
    if (!direction) return GVI_refuse(__func__, "direction is null");
    memcpy(lsr->spot_direction, direction, 3 * sizeof(float));
    lsr->spot_exponent = exponent;
    // A cutoff of 4.0 becomes pi (no cone), and -1 becomes 0.
    lsr->spot_cutoff = std::clamp(cutoff, 0.0f, (float)M_PI);
    return 0;
}

int GV_lsr_set_attenuation(GV_Lsr *lsr, float constant, float linear, float quadratic)
{
    if (!valid(lsr)) return GVI_refuse(__func__, "lsr is not a light");
    lsr->attenuation[0] = constant;
    lsr->attenuation[1] = linear;
    lsr->attenuation[2] = quadratic;
    return 0;
}

void GVI_lsr_apply(const GV_Lsr *lsr)
{
    // The light is assumed valid and its slot below the render layer's light count; neither is
    // checked here.
    GLenum light = GL_LIGHT0 + lsr->slot;
    // A switched-off light is only disabled, so its previous GL parameters stay loaded but unused.
    if (!lsr->on) {
        sgl::glDisable(light);
        return;
    }
    sgl::glLightfv(light, GL_AMBIENT, lsr->ambient);
    sgl::glLightfv(light, GL_DIFFUSE, lsr->diffuse);
    sgl::glLightfv(light, GL_SPECULAR, lsr->specular);
    sgl::glLightfv(light, GL_POSITION, lsr->position);
    sgl::glLightfv(light, GL_SPOT_DIRECTION, lsr->spot_direction);
    sgl::glLightf(light, GL_SPOT_EXPONENT, lsr->spot_exponent);
    // GL takes the cone's half angle in degrees, 180 meaning no cone.
    float cutoff = lsr->spot_cutoff >= (float)M_PI - 1e-6f ? 180.0f : std::min(90.0f, lsr->spot_cutoff * 180.0f / (float)M_PI);
    sgl::glLightf(light, GL_SPOT_CUTOFF, cutoff);
    // Attenuation only applies to positioned lights; directional ones ignore it in GL too.
    sgl::glLightf(light, GL_CONSTANT_ATTENUATION, lsr->attenuation[0]);
    // The linear term is sent as 0 for a light with w = 0. Constant and quadratic go through
    // unchanged.
    sgl::glLightf(light, GL_LINEAR_ATTENUATION, lsr->position[3] != 0.0f ? lsr->attenuation[1] : 0.0f);
    sgl::glLightf(light, GL_QUADRATIC_ATTENUATION, lsr->attenuation[2]);
    sgl::glEnable(light);
}
