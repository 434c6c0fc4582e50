// The value syntax shared by the engine's environment variables: on/off
// words, integers, and the extra words of some variables. The variables
// themselves are listed in engine/core/settings.h.
#pragma once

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

