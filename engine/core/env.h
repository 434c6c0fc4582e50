// Engine environment variables: the value syntax shared by every GV_ENV_
// variable, and the inquirable settings of GV_env_inq_value.
#pragma once

// Selection codes of GV_env_inq_value.
enum GV_EnvCode {
    GV_ENV_CODE_FOG_STATE = 2,
    GV_ENV_CODE_GRAPHICS_FAST = 3,
    GV_ENV_CODE_LIGHTING_STATE = 4,
    GV_ENV_CODE_MOUSE_STATE = 5,
    GV_ENV_CODE_MSALPHA_STATE = 6,
    GV_ENV_CODE_RESERVED_7 = 7,
    GV_ENV_CODE_RESERVED_8 = 8,
    GV_ENV_CODE_SHADING_MODEL = 9,
    GV_ENV_CODE_TEXTURE_FAST = 10,
    GV_ENV_CODE_TEXTURE_STATE = 11,
    GV_ENV_CODE_POLYGON_MODE = 12,
    GV_ENV_CODE_TEXTURE_SIZE_MAX = 13,
    GV_ENV_CODE_TEXTURE_MIP_MAP_STATE = 14,
    GV_ENV_CODE_TEXTURE_PWR2_STATE = 15,
    GV_ENV_CODE_TEXTURE_SQUARE_STATE = 16,
    GV_ENV_CODE_TEXTURE_OBJECT_EXT = 17,
    GV_ENV_CODE_SGIS_DETAIL_TEXTURE = 18,
    GV_ENV_CODE_TEXTURE_LOD_BLEND = 19,
    GV_ENV_CODE_AFUNCTION_MODES = 10000,
    GV_ENV_CODE_OUTLINE_FOR_AA = 10001,
    GV_ENV_CODE_SGL_DIAGNOSTICS = 10002,
    GV_ENV_CODE_RESERVED_10004 = 10004,
    GV_ENV_CODE_GLX_SGIX_FBCONFIG = 10005,
};

// Extra words some variables accept besides the common ones.
struct GV_EnvWord {
    const char *word;
    int value;
};
extern const GV_EnvWord GV_ENV_SHADING_WORDS[];   // flat, gouraud, phong
extern const GV_EnvWord GV_ENV_POLYGON_WORDS[];   // line, fill, point

// Parses a value: on/off words, integers (decimal, 0x hex, 0 octal), the
// extra words if given (terminated by a null word); empty means 1.
// Returns 0 with *value set, or -1 when the text is not understood.
int GV_env_parse_value(const char *text, int *value, const GV_EnvWord *extra = nullptr);

// Reads variable `name`: unset or unparsable leaves `fallback`.
int GV_env_read(const char *name, int fallback, const GV_EnvWord *extra = nullptr);
// Reads a floating-point variable; unset or unparsable leaves `fallback`.
double GV_env_read_double(const char *name, double fallback);
// True when the variable is set and its value begins with `c`.
bool GV_env_begins_with(const char *name, char c);

// Environment initialisation: establishes the graphics context (exits with
// status 1 when it cannot) and reads every engine variable once.
void GVI_env_init();
// Drops the values read so that the next inquiry reads them again.
void GVI_env_reset();

int GV_env_inq_value(int code, int *value);
