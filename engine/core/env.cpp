#include "engine/core/env.h"

#include <cerrno>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/core/message.h"
#include "engine/render/hw.h"

const GV_EnvWord GV_ENV_SHADING_WORDS[] = {{"flat", 0}, {"gouraud", 1}, {"phong", 2}, {nullptr, 0}};
const GV_EnvWord GV_ENV_POLYGON_WORDS[] = {{"line", 0}, {"fill", 1}, {"point", 2}, {nullptr, 0}};

namespace {

const GV_EnvWord kBooleanWords[] = {
    {"off", 0}, {"on", 1}, {"G_OFF", 0}, {"G_ON", 1}, {"FALSE", 0}, {"TRUE", 1},
    {"F", 0}, {"T", 1}, {"no", 0}, {"yes", 1}, {"n", 0}, {"y", 1}, {nullptr, 0},
};

bool match_word(const char *text, const GV_EnvWord *words, int *value)
{
    for (; words && words->word; words++) {
        if (strcasecmp(text, words->word) == 0) {
            *value = words->value;
            return true;
        }
    }
    return false;
}

// One slot per selection code that can be inquired.
struct EnvSetting {
    int code;
    const char *variable;  // null: reserved, always 0
    const GV_EnvWord *extra;
};

const EnvSetting kSettings[] = {
    {GV_ENV_CODE_FOG_STATE, "GV_ENV_FOG_STATE", nullptr},
    {GV_ENV_CODE_GRAPHICS_FAST, "GV_ENV_GRAPHICS_FAST", nullptr},
    {GV_ENV_CODE_LIGHTING_STATE, "GV_ENV_LIGHTING_STATE", nullptr},
    {GV_ENV_CODE_MOUSE_STATE, "GV_ENV_MOUSE_STATE", nullptr},
    {GV_ENV_CODE_MSALPHA_STATE, "GV_ENV_MSALPHA_STATE", nullptr},
    {GV_ENV_CODE_RESERVED_7, nullptr, nullptr},
    {GV_ENV_CODE_RESERVED_8, nullptr, nullptr},
    {GV_ENV_CODE_SHADING_MODEL, "GV_ENV_SHADING_MODEL", GV_ENV_SHADING_WORDS},
    {GV_ENV_CODE_TEXTURE_FAST, "GV_ENV_TEXTURE_FAST", nullptr},
    {GV_ENV_CODE_TEXTURE_STATE, "GV_ENV_TEXTURE_STATE", nullptr},
    {GV_ENV_CODE_POLYGON_MODE, "GV_ENV_POLYGON_MODE", GV_ENV_POLYGON_WORDS},
    {GV_ENV_CODE_TEXTURE_SIZE_MAX, "GV_ENV_TEXTURE_SIZE_MAX", nullptr},
    {GV_ENV_CODE_TEXTURE_MIP_MAP_STATE, "GV_ENV_TEXTURE_MIP_MAP_STATE", nullptr},
    {GV_ENV_CODE_TEXTURE_PWR2_STATE, "GV_ENV_TEXTURE_PWR2_STATE", nullptr},
    {GV_ENV_CODE_TEXTURE_SQUARE_STATE, "GV_ENV_TEXTURE_SQUARE_STATE", nullptr},
    {GV_ENV_CODE_TEXTURE_OBJECT_EXT, "GV_ENV_TEXTURE_OBJECT_EXT", nullptr},
    {GV_ENV_CODE_SGIS_DETAIL_TEXTURE, "GV_ENV_SGIS_DETAIL_TEXTURE", nullptr},
    {GV_ENV_CODE_TEXTURE_LOD_BLEND, "GV_ENV_TEXTURE_LOD_BLEND", nullptr},
    {GV_ENV_CODE_AFUNCTION_MODES, "GVI_ENV_AFUNCTION_MODES", nullptr},
    {GV_ENV_CODE_OUTLINE_FOR_AA, "GVI_ENV_OUTLINE_FOR_AA", nullptr},
    {GV_ENV_CODE_SGL_DIAGNOSTICS, "GVI_ENV_SGL_DIAGNOSTICS", nullptr},
    {GV_ENV_CODE_RESERVED_10004, nullptr, nullptr},
    {GV_ENV_CODE_GLX_SGIX_FBCONFIG, "GVI_ENV_GLX_SGIX_FBCONFIG", nullptr},
};
constexpr int kSettingCount = (int)std::size(kSettings);

struct EnvState {
    bool initialised = false;
    int values[kSettingCount] = {};
};
EnvState g_env;

int slot_of(int code)
{
    for (int i = 0; i < kSettingCount; i++)
        if (kSettings[i].code == code) return i;
    return -1;
}

// Defaults, several of which depend on what the render layer reports.
int default_for(int code)
{
    const GVL_HwInfo &hw = GVL_hw_inq_info();
    switch (code) {
    case GV_ENV_CODE_FOG_STATE: return 1;
    case GV_ENV_CODE_GRAPHICS_FAST: return GV_env_read("GVI_ENV_RE", 0);
    case GV_ENV_CODE_LIGHTING_STATE: return 1;
    case GV_ENV_CODE_MOUSE_STATE: return 1;
    case GV_ENV_CODE_SHADING_MODEL: return 1;
    case GV_ENV_CODE_TEXTURE_FAST: return 1;
    case GV_ENV_CODE_TEXTURE_STATE: return 1;
    case GV_ENV_CODE_POLYGON_MODE: return 1;
    case GV_ENV_CODE_TEXTURE_SIZE_MAX:
        if (hw.max_texture_size > 512 && strcmp(hw.renderer, "IMPACT") == 0) return 512;
        return hw.max_texture_size;
    case GV_ENV_CODE_TEXTURE_MIP_MAP_STATE: return 1;
    case GV_ENV_CODE_TEXTURE_PWR2_STATE: return 1;
    case GV_ENV_CODE_TEXTURE_SQUARE_STATE:
        return strcmp(hw.vendor, "Evans & Sutherland") == 0 &&
               strncmp(hw.renderer, "Freedom ", 8) == 0;
    case GV_ENV_CODE_TEXTURE_OBJECT_EXT:
        return GVL_hw_has_extension("GL_EXT_texture_object") && hw.texture_objects;
    case GV_ENV_CODE_SGIS_DETAIL_TEXTURE: return GVL_hw_has_extension("GL_SGIS_detail_texture");
    case GV_ENV_CODE_TEXTURE_LOD_BLEND: return 1;
    case GV_ENV_CODE_AFUNCTION_MODES: return 1;
    case GV_ENV_CODE_GLX_SGIX_FBCONFIG: return GVL_hw_has_extension("GLX_SGIX_fbconfig");
    default: return 0;
    }
}

void read_settings()
{
    for (int i = 0; i < kSettingCount; i++) {
        const EnvSetting &s = kSettings[i];
        int value = default_for(s.code);
        if (s.variable) value = GV_env_read(s.variable, value, s.extra);
        g_env.values[i] = value;
    }
    // Settings that are forced whatever the variables say.
    g_env.values[slot_of(GV_ENV_CODE_MSALPHA_STATE)] = 0;  // no multisampling
    if (!g_env.values[slot_of(GV_ENV_CODE_TEXTURE_STATE)])
        g_env.values[slot_of(GV_ENV_CODE_TEXTURE_FAST)] = 0;
    g_env.initialised = true;
}

} // namespace

int GV_env_parse_value(const char *text, int *value, const GV_EnvWord *extra)
{
    if (!text) return -1;
    if (*text == '\0') {
        *value = 1;
        return 0;
    }
    if (match_word(text, extra, value) || match_word(text, kBooleanWords, value)) return 0;
    errno = 0;
    char *end = nullptr;
    long n = strtol(text, &end, 0);
    if (end == text || *end != '\0' || errno == ERANGE || n < -2147483648L || n > 2147483647L)
        return -1;
    *value = (int)n;
    return 0;
}

int GV_env_read(const char *name, int fallback, const GV_EnvWord *extra)
{
    int value;
    if (GV_env_parse_value(getenv(name), &value, extra) == 0) return value;
    return fallback;
}

double GV_env_read_double(const char *name, double fallback)
{
    const char *text = getenv(name);
    if (!text || !*text) return fallback;
    char *end = nullptr;
    double v = strtod(text, &end);
    return (end != text && *end == '\0') ? v : fallback;
}

bool GV_env_begins_with(const char *name, char c)
{
    const char *text = getenv(name);
    return text && text[0] == c;
}

void GVI_env_init()
{
    if (GVL_hw_open_context() != 0) {
        fprintf(stderr, "GVI_env_init: unable to establish graphics context\n");
        fflush(stderr);
        exit(1);
    }
    G_msg_init_from_env();
    read_settings();
}

void GVI_env_reset() { g_env.initialised = false; }

int GV_env_inq_value(int code, int *value)
{
    int slot = slot_of(code);
    if (slot < 0) {
        fprintf(stderr, "GV_env_inq_value: unrecognized selection code = %d\n", code);
        if (value) *value = 0;
        return -1;
    }
    if (!g_env.initialised) GVI_env_init();
    if (value) *value = g_env.values[slot];
    return 0;
}
