/*
 * Answers GV_env_inq_value queries from one table that ties each selection code to the engine
 * setting it reports. Values are resolved together on the first inquiry, or by GVI_env_init, which
 * first opens the graphics context and exits the process if it cannot. Settings that were given
 * are used as they are. The rest come from derived_default, which asks the GL implementation or
 * another setting, and a few values are then overridden. GVI_env_reset clears the cache so the
 * next inquiry resolves everything again.
 */
#include "engine/render/environment.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "engine/core/settings.h"
#include "engine/render/hw.h"

namespace {

// One slot per selection code that can be inquired, and the setting it
// comes from (GVS_COUNT: reserved, always 0).
struct EnvSlot {
    int code;
    GV_Setting setting;
};

// Reserved codes are inquirable but always report 0, marked by GVS_COUNT in place of a setting.
const EnvSlot kSlots[] = {
    {GV_ENV_CODE_FOG_STATE, GVS_FOG_STATE},
    {GV_ENV_CODE_GRAPHICS_FAST, GVS_GRAPHICS_FAST},
    {GV_ENV_CODE_LIGHTING_STATE, GVS_LIGHTING_STATE},
    {GV_ENV_CODE_MOUSE_STATE, GVS_MOUSE_STATE},
    {GV_ENV_CODE_MSALPHA_STATE, GVS_MSALPHA_STATE},
    {GV_ENV_CODE_RESERVED_7, GVS_COUNT},
    {GV_ENV_CODE_RESERVED_8, GVS_COUNT},
    {GV_ENV_CODE_SHADING_MODEL, GVS_SHADING_MODEL},
    {GV_ENV_CODE_TEXTURE_FAST, GVS_TEXTURE_FAST},
    {GV_ENV_CODE_TEXTURE_STATE, GVS_TEXTURE_STATE},
    {GV_ENV_CODE_POLYGON_MODE, GVS_POLYGON_MODE},
    {GV_ENV_CODE_TEXTURE_SIZE_MAX, GVS_TEXTURE_SIZE_MAX},
    {GV_ENV_CODE_TEXTURE_MIP_MAP_STATE, GVS_TEXTURE_MIP_MAP_STATE},
    {GV_ENV_CODE_TEXTURE_PWR2_STATE, GVS_TEXTURE_PWR2_STATE},
    {GV_ENV_CODE_TEXTURE_SQUARE_STATE, GVS_TEXTURE_SQUARE_STATE},
    {GV_ENV_CODE_TEXTURE_OBJECT_EXT, GVS_TEXTURE_OBJECT_EXT},
    {GV_ENV_CODE_SGIS_DETAIL_TEXTURE, GVS_SGIS_DETAIL_TEXTURE},
    {GV_ENV_CODE_TEXTURE_LOD_BLEND, GVS_TEXTURE_LOD_BLEND},
    {GV_ENV_CODE_AFUNCTION_MODES, GVS_AFUNCTION_MODES},
    {GV_ENV_CODE_OUTLINE_FOR_AA, GVS_OUTLINE_FOR_AA},
    {GV_ENV_CODE_SGL_DIAGNOSTICS, GVS_SGL_DIAGNOSTICS},
    {GV_ENV_CODE_RESERVED_10004, GVS_COUNT},
    {GV_ENV_CODE_GLX_SGIX_FBCONFIG, GVS_GLX_SGIX_FBCONFIG},
};
constexpr int kSlotCount = (int)std::size(kSlots);

struct EnvState {
    bool initialised = false;
    int values[kSlotCount] = {};
};
EnvState g_env;

// Linear search; returns -1 for codes not in kSlots.
int slot_of(int code)
{
    for (int i = 0; i < kSlotCount; i++)
        if (kSlots[i].code == code) return i;
    return -1;
}

// The value of a setting that was not given, where the GL implementation or
// another setting decides it.
int derived_default(GV_Setting setting)
{
    const GVL_HwInfo &hw = GVL_hw_inq_info();
    switch (setting) {
    case GVS_GRAPHICS_FAST: return GV_setting_int(GVS_RE);
    case GVS_TEXTURE_SIZE_MAX:
        // One renderer string caps the limit at 512 even when the implementation reports more. All
        // others get the reported size as it is.
        if (hw.max_texture_size > 512 && strcmp(hw.renderer, "IMPACT") == 0) return 512;
        return hw.max_texture_size;
    case GVS_TEXTURE_SQUARE_STATE:
        // True only for one vendor string paired with a renderer beginning with "Freedom ".
        return strcmp(hw.vendor, "Evans & Sutherland") == 0 && strncmp(hw.renderer, "Freedom ", 8) == 0;
    // Needs both the extension string and a texture name obtained at context open.
    case GVS_TEXTURE_OBJECT_EXT: return GVL_hw_has_extension("GL_EXT_texture_object") && hw.texture_objects;
    case GVS_SGIS_DETAIL_TEXTURE: return GVL_hw_has_extension("GL_SGIS_detail_texture");
    case GVS_GLX_SGIX_FBCONFIG: return GVL_hw_has_extension("GLX_SGIX_fbconfig");
    default: return GV_setting_int(setting);
    }
}

void resolve_values()
{
    for (int i = 0; i < kSlotCount; i++) {
        GV_Setting s = kSlots[i].setting;
        if (s == GVS_COUNT) g_env.values[i] = 0;
        else g_env.values[i] = GV_setting_given(s) ? GV_setting_int(s) : derived_default(s);
    }
    // Settings that are forced whatever the variables say.
    g_env.values[slot_of(GV_ENV_CODE_MSALPHA_STATE)] = 0;  // no multisampling
    // Texture-fast is meaningful only with texturing on, so texture-state 0 forces it to 0.
    if (!g_env.values[slot_of(GV_ENV_CODE_TEXTURE_STATE)]) g_env.values[slot_of(GV_ENV_CODE_TEXTURE_FAST)] = 0;
    g_env.initialised = true;
}

} // namespace

void GVI_env_init()
{
    // GVL_hw_open_context returns 0 at once when the context is already open, so calling this
    // again only re-resolves the values.
    if (GVL_hw_open_context() != 0) {
        fprintf(stderr, "GVI_env_init: unable to establish graphics context\n");
        fflush(stderr);
        exit(1);
    }
    resolve_values();
}

// Values are kept but marked stale. The next inquiry of a known code calls GVI_env_init again.
void GVI_env_reset() { g_env.initialised = false; }

int GV_env_inq_value(int code, int *value)
{
    int slot = slot_of(code);
    // An unknown code does not trigger initialisation. value, when given, is set to 0.
    if (slot < 0) {
        fprintf(stderr, "GV_env_inq_value: unrecognized selection code = %d\n", code);
        if (value) *value = 0;
        return -1;
    }
    if (!g_env.initialised) GVI_env_init();
    if (value) *value = g_env.values[slot];
    return 0;
}
