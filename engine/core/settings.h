// The engine's settings: every environment variable the engine reads, with
// its type, accepted values, default and meaning, in one table. The values
// are read once, at start-up, after the start-up command files have run (so
// that they may set them); a value that cannot be read, or lies outside its
// range, is named in one warning and replaced by its default. Modules ask
// the table, never the environment.
#pragma once
#include <cstdio>
#include <string>

#include "engine/core/env.h"

enum GV_Setting {
    // Off-screen and scripted runs.
    GVS_HEADLESS,
    GVS_FRAME_LIMIT,
    GVS_CLOCK_STEP,
    GVS_SCREENSHOT,
    GVS_SCREENSHOT_EVERY,
    GVS_INPUT_SCRIPT,
    // The engine.
    GVS_MSG_VERBOSITY,
    GVS_MSG_FLAGS,
    GVS_TRAP_FP,
    GVS_REGION_UPDATE,
    GVS_CURSOR_STATE,
    GVS_DEV_KEYBOARD,
    GVS_MOUSE_ARENA,
    GVS_CHN_MA_SIZE,
    GVS_CHN_MA_POSITION,
    GVS_FOG_STATE,
    GVS_LIGHTING_STATE,
    GVS_TEXTURE_STATE,
    GVS_MOUSE_STATE,
    GVS_MSALPHA_STATE,
    GVS_GRAPHICS_FAST,
    GVS_RE,
    GVS_SHADING_MODEL,
    GVS_POLYGON_MODE,
    GVS_AFUNCTION_MODES,
    GVS_OUTLINE_FOR_AA,
    GVS_SGL_DIAGNOSTICS,
    GVS_GLX_SGIX_FBCONFIG,
    // Textures and images.
    GVS_TEXTURE_FAST,
    GVS_TEXTURE_SIZE_MAX,
    GVS_TEXTURE_MIP_MAP_STATE,
    GVS_TEXTURE_PWR2_STATE,
    GVS_TEXTURE_SQUARE_STATE,
    GVS_TEXTURE_OBJECT_EXT,
    GVS_SGIS_DETAIL_TEXTURE,
    GVS_TEXTURE_LOD_BLEND,
    GVS_TEXTURE_RETAIN,
    GVS_IMG_VIA_UNIX_IO,
    GVS_SMOKE_TEXTURE,
    // The render layer.
    GVS_FBF_RESOLUTION,
    GVS_RESOLUTION_DEFAULT,
    GVS_REFRESH_DEFAULT,
    GVS_GAMMA,
    GVS_SINGLE_BUFFER,
    GVS_SGL_VERTEX_POOLING,
    GVS_SGL_TRACE,
    GVS_TEXTURE_MEMORY,
    GVS_DUMP_CONFIG,
    GVS_MIPMAP_DITHER,
    GVS_GLIDE_TMU_COUNT,
    GVS_GLIDE_TMU_MIN,
    GVS_TEXTURE_ONE_TMU_EACH,
    // The model readers.
    GVS_MGL_LOD_0_ONLY,
    GVS_MGL_NO_TEMPLATES,
    GVS_MGL_DIR_NL_BREAK,
    GVS_MGL_EXTREF_SUPPRESS_CALLS,
    GVS_MGL_EXTREF_IGNORE_PREVIOUS,
    GVS_MGL_EXTREF_FORCE_OBJECT,
    GVS_MGL_SUBFACES_RAISE,
    GVS_COUNT
};

enum GV_SettingType {
    GV_SETTING_SWITCH,  // 0 or 1, in the value syntax of env.h
    GV_SETTING_INT,     // an integer within [lo, hi], or one of the extra words
    GV_SETTING_REAL,    // a finite number within [lo, hi]
    GV_SETTING_PAIR,    // two integers "A,B", "A:B" or "AxB", each within [lo, hi]
    GV_SETTING_TEXT,    // any text (paths, names, words read by their module)
};

struct GV_SettingSpec {
    const char *name;
    GV_SettingType type;
    double lo, hi;              // INT, REAL, PAIR: the accepted range
    double max_area;            // PAIR: largest product of the two (0: no limit)
    double fallback;            // SWITCH, INT, REAL: the default
    const GV_EnvWord *words;    // INT: extra words; PAIR: words meaning the default
    const char *values;         // the accepted values as the table shows them (null: from the type)
    const char *default_text;   // the default as the table shows it (null: from fallback)
    const char *meaning;
    const char *section;        // the table it is listed in
};

// The table, in GV_Setting order.
const GV_SettingSpec &GV_setting_spec(GV_Setting setting);

// Values. A setting that is unset, or whose value was refused, has its
// default: GV_setting_given is false, texts are null and pairs are not filled.
// A text setting set to the empty string is given, with the text "".
bool GV_setting_given(GV_Setting setting);
int GV_setting_int(GV_Setting setting);
double GV_setting_real(GV_Setting setting);
const char *GV_setting_text(GV_Setting setting);
bool GV_setting_pair(GV_Setting setting, int *a, int *b);

// Reads every setting from the environment now (start-up; tests after they
// change a variable). Values are otherwise read on first use.
void GVI_settings_read();
// Prints the table with the current values (GV_ENV_DUMP_CONFIG).
void GVI_settings_dump(FILE *stream);
// The table as Markdown, one table per section, for the README.
std::string GVI_settings_markdown();
