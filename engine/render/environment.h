// The inquirable environment (GV_env_inq_value): the engine settings whose
// defaults come from the GL implementation, resolved once the graphics
// context is established.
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

// Environment initialisation: establishes the graphics context (exits with
// status 1 when it cannot) and resolves the inquirable values.
void GVI_env_init();
// Drops the values resolved so that the next inquiry resolves them again.
void GVI_env_reset();

int GV_env_inq_value(int code, int *value);
