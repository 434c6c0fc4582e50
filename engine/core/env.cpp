/*
 * Parses the text of an environment setting into an int. It tries the variable's extra words
 * first, then the common on/off words, then a number.
 */
#include "engine/core/env.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

const GV_EnvWord GV_ENV_SHADING_WORDS[] = {{"flat", 0}, {"gouraud", 1}, {"phong", 2}, {nullptr, 0}};
const GV_EnvWord GV_ENV_POLYGON_WORDS[] = {{"line", 0}, {"fill", 1}, {"point", 2}, {nullptr, 0}};

namespace {

const GV_EnvWord kBooleanWords[] = {
    {"off", 0}, {"on", 1}, {"G_OFF", 0}, {"G_ON", 1}, {"FALSE", 0}, {"TRUE", 1},
    {"F", 0}, {"T", 1}, {"no", 0}, {"yes", 1}, {"n", 0}, {"y", 1}, {nullptr, 0},
};

bool match_word(const char *text, const GV_EnvWord *words, int *value)
{
    // Stops at the null word; a null table pointer simply matches nothing.
    for (; words && words->word; words++) {
        if (strcasecmp(text, words->word) == 0) {
            *value = words->value;
            return true;
        }
    }
    return false;
}

} // namespace

int GV_env_parse_value(const char *text, int *value, const GV_EnvWord *extra)
{
    if (!text) return -1;
    if (*text == '\0') {
        *value = 1;
        return 0;
    }
    // Extra words are tried first, so they win over a common word with the same spelling; all word
    // matching ignores case.
    if (match_word(text, extra, value) || match_word(text, kBooleanWords, value)) return 0;
    errno = 0;
    char *end = nullptr;
    long n = strtol(text, &end, 0);
    // strtol skips leading blanks, but anything after the number, such as "12abc" or a trailing
    // blank, is rejected. So is a value outside the 32-bit int range, even where long is wider.
    if (end == text || *end != '\0' || errno == ERANGE || n < -2147483648L || n > 2147483647L)
        return -1;
    *value = (int)n;
    return 0;
}
