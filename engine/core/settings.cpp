/*
 * Keeps the table of every environment setting and turns each variable into a cached value that
 * the GV_setting_* getters return. The first getter call, or GVI_settings_read, runs read_all. It
 * fills g_settings.values from getenv, keeps the default for an unset or refused value, and queues
 * one warning for each newly refused text. Those warnings are printed only after the message
 * module has set its threshold, which is itself a setting in this table. The same specs also build
 * the text dump and the Markdown tables, so each setting's values and default are described in one
 * place.
 */
#include "engine/core/settings.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "engine/core/message.h"

namespace {

// INT_MAX as a double. An upper bound at or above it is shown as "n or more" by values_text.
// number_text prints it as 2147483647 instead of the rounded %g form 2.14748e+09.
constexpr double kNoLimit = INT_MAX;

const char *const kScripted = "Off-screen and scripted runs";
const char *const kEngine = "Engine";
const char *const kTextures = "Textures and images";
const char *const kRender = "Render layer";
const char *const kReaders = "Model readers";

// Word lists end with a null word, where word_value stops.
const GV_EnvWord kDefaultWords[] = {{"default", 0}, {nullptr, 0}};
const GV_EnvWord kWholeWindowWords[] = {{"default", 0}, {"full", 0}, {nullptr, 0}};

// Switches accept 0..1. Every numeric default is kept as a double in the spec's single fallback
// field.
constexpr GV_SettingSpec on_off(const char *name, int fallback, const char *section, const char *meaning,
                                const char *default_text = nullptr)
{
    return {name, GV_SETTING_SWITCH, 0, 1, 0, (double)fallback, nullptr, nullptr, default_text, meaning, section};
}

// The optional words are extra accepted spellings, and their values skip the range check in parse.
constexpr GV_SettingSpec integer(const char *name, double lo, double hi, int fallback, const char *section,
                                 const char *meaning, const char *default_text = nullptr,
                                 const GV_EnvWord *words = nullptr)
{
    return {name, GV_SETTING_INT, lo, hi, 0, (double)fallback, words, nullptr, default_text, meaning, section};
}

constexpr GV_SettingSpec real(const char *name, double lo, double hi, double fallback, const char *section,
                              const char *meaning, const char *default_text = nullptr)
{
    return {name, GV_SETTING_REAL, lo, hi, 0, fallback, nullptr, nullptr, default_text, meaning, section};
}

// Text settings have no range or fallback: an unset one reads as null, so its default exists only
// as default_text.
constexpr GV_SettingSpec text(const char *name, const char *values, const char *default_text,
                              const char *section, const char *meaning)
{
    return {name, GV_SETTING_TEXT, 0, 0, 0, 0, nullptr, values, default_text, meaning, section};
}

// The fallback field is unused here. Instead, words lists the spellings that mean the default, and
// max_area caps the product of the two numbers.
constexpr GV_SettingSpec pair(const char *name, double lo, double hi, double max_area, const GV_EnvWord *words,
                              const char *values, const char *default_text, const char *section,
                              const char *meaning)
{
    return {name, GV_SETTING_PAIR, lo, hi, max_area, 0, words, values, default_text, meaning, section};
}

// 7680 x 4320 pixels: larger windows take gigabytes of buffers.
constexpr double kMaxWindowArea = 7680.0 * 4320.0;

// The index in this array is the GV_Setting value used by values, warned and GV_setting_spec, so
// entries must stay in enum order. Entries of one section must also stay together, because the
// Markdown builder starts a new heading whenever the section changes.
const GV_SettingSpec kSpecs[GVS_COUNT] = {
    on_off("GV_ENV_HEADLESS", 0, kScripted, "1: no window; drawing goes to an off-screen GL context of the same size"),
    integer("GV_ENV_FRAME_LIMIT", 0, kNoLimit, 0, kScripted,
            "n > 0: stop normally at the end of frame n", "0 (no limit)"),
    real("GV_ENV_CLOCK_STEP", 0, 3600, 0, kScripted,
         "seconds > 0: the engine clock advances exactly this much per frame", "0 (the wall clock)"),
    text("GV_ENV_SCREENSHOT", "a path", "none", kScripted,
         "PNG of the last frame drawn; with `%d`, one file per frame named by its number. Only a new or "
         "regular file is written"),
    integer("GV_ENV_SCREENSHOT_EVERY", 1, kNoLimit, 1, kScripted, "with `%d`: write every n-th frame"),
    text("GV_ENV_INPUT_SCRIPT", "a path", "none", kScripted,
         "a regular file of scripted input lines `frame kind arguments` (below)"),

    text("G_ENV_MSG_VERBOSITY", "a severity", "`INFO`", kEngine,
         "message threshold: `NONE`, `DETAIL`, `INFO_DETAIL`, `INFO`, `INFO_BRIEF`, `WARNING`, `ERROR`, `FATAL`, "
         "optionally prefixed `G_MSG_SEV_`, `MSG_SEV_` or `SEV_`; empty: `DETAIL`"),
    text("G_ENV_MSG_FLAGS", "flags", "none", kEngine,
         "`SUPPRESS_INTRO`, `SUPPRESS_PREFIX`, `FORCE` (prefixes `G_MSG_FLAG_`, `MSG_FLAG_`, `FLAG_`), "
         "combined with `|` or `,`"),
    text("GV_ENV_TRAP_FP", "text", "all masked", kEngine,
         "beginning with `1`: trap invalid operations, division by zero and overflow in the engine's and the "
         "game's own code, never in the GL driver (a debugging aid)"),
    text("GV_ENV_REGION_UPDATE", "text", "off", kEngine, "beginning with `1`: region update on"),
    text("GV_ENV_CURSOR_STATE", "text", "hidden", kEngine, "anything not beginning with `0` shows the mouse cursor"),
    text("GV_ENV_DEV_KEYBOARD", "a path", "none", kEngine,
         "a file or FIFO read as a keyboard device: each byte is a key (at most 256 a frame)"),
    text("GV_ENV_MOUSE_ARENA", "`full`, `default`, `SST_DUALHEAD`", "whole window", kEngine,
         "any of these: the pointer is normalised to the whole window"),
    pair("GV_ENV_CHN_MA_SIZE", 1, 8192, 0, kWholeWindowWords, "`WxH`, `W,H` or `W:H`, `full`, `default`",
         "whole window", kEngine, "size of the part of the window the pointer is normalised to"),
    pair("GV_ENV_CHN_MA_POSITION", -8192, 8192, 0, kDefaultWords, "`X,Y`, `X:Y` or `XxY`, `default`", "centred",
         kEngine, "top-left corner of that part, in window pixels"),
    on_off("GV_ENV_FOG_STATE", 1, kEngine, "fog allowed"),
    on_off("GV_ENV_LIGHTING_STATE", 1, kEngine, "lighting allowed"),
    on_off("GV_ENV_TEXTURE_STATE", 1, kEngine, "texturing allowed"),
    on_off("GV_ENV_MOUSE_STATE", 1, kEngine, "mouse used"),
    on_off("GV_ENV_MSALPHA_STATE", 0, kEngine, "multisample alpha; always 0 (no multisampling)"),
    on_off("GV_ENV_GRAPHICS_FAST", 0, kEngine, "fast graphics path", "`GVI_ENV_RE`"),
    on_off("GVI_ENV_RE", 0, kEngine, "default of `GV_ENV_GRAPHICS_FAST`"),
    integer("GV_ENV_SHADING_MODEL", 0, 2, 1, kEngine, "shading model", "`gouraud`", GV_ENV_SHADING_WORDS),
    integer("GV_ENV_POLYGON_MODE", 0, 2, 1, kEngine, "polygon mode of the channels", "`fill`", GV_ENV_POLYGON_WORDS),
    on_off("GVI_ENV_AFUNCTION_MODES", 1, kEngine, "alpha-function modes"),
    on_off("GVI_ENV_OUTLINE_FOR_AA", 0, kEngine, "outline polygons for antialiasing"),
    on_off("GVI_ENV_SGL_DIAGNOSTICS", 0, kEngine, "render layer diagnostics"),
    on_off("GVI_ENV_GLX_SGIX_FBCONFIG", 0, kEngine, "frame-buffer configuration extension",
           "1 when the GL reports it"),

    on_off("GV_ENV_TEXTURE_FAST", 1, kTextures, "fast texturing; 0 when texturing is off"),
    integer("GV_ENV_TEXTURE_SIZE_MAX", 1, 65536, 0, kTextures, "largest texture edge", "the GL implementation's"),
    on_off("GV_ENV_TEXTURE_MIP_MAP_STATE", 1, kTextures, "mip-mapping"),
    on_off("GV_ENV_TEXTURE_PWR2_STATE", 1, kTextures, "textures resized to powers of two"),
    on_off("GV_ENV_TEXTURE_SQUARE_STATE", 0, kTextures, "textures resized to squares"),
    on_off("GV_ENV_TEXTURE_OBJECT_EXT", 1, kTextures,
           "0: textures are held as display lists instead of texture objects", "1 when the GL has them"),
    on_off("GV_ENV_SGIS_DETAIL_TEXTURE", 0, kTextures, "detail textures", "1 when the GL reports them"),
    on_off("GV_ENV_TEXTURE_LOD_BLEND", 1, kTextures, "level-of-detail blending of textures"),
    on_off("GV_ENV_TEXTURE_RETAIN", 0, kTextures,
           "1: keep a texture's image after definition (else it is read again when the texture must be redefined)"),
    on_off("GV_ENV_IMG_VIA_UNIX_IO", 0, kTextures, "1: image files are read through plain descriptors instead of "
                                                   "buffered streams"),
    text("GVU_ENV_SMOKE_TEXTURE", "a path", "`gvu_smk.rgba`", kTextures, "image of the default smoke texture"),

    pair("GV_ENV_FBF_RESOLUTION", 1, 8192, kMaxWindowArea, kDefaultWords,
         "`WxH`, `W,H` or `W:H`, at most 8192 a side and 7680 x 4320 pixels; `default`",
         "`GV_ENV_RESOLUTION_DEFAULT`", kRender, "window size; the 640 x 480 overlay coordinates scale with it"),
    pair("GV_ENV_RESOLUTION_DEFAULT", 1, 8192, kMaxWindowArea, kDefaultWords, "as `GV_ENV_FBF_RESOLUTION`",
         "640 x 480", kRender, "window size when no format asks for one"),
    integer("GV_ENV_REFRESH_DEFAULT", 0, 1000, 0, kRender, "n > 0: at most n buffer swaps per second",
            "0 (unpaced; vsync in a window)"),
    real("GV_ENV_GAMMA", 0.1, 10, 1.0, kRender, "gamma applied to the finished picture"),
    on_off("GV_ENV_SINGLE_BUFFER", 0, kRender, "draw single-buffered"),
    on_off("GV_ENV_SGL_VERTEX_POOLING", 0, kRender, "draw consecutive points, lines, triangles or quads together"),
    integer("GV_ENV_SGL_TRACE", 0, 9, 0, kRender,
            "n > 0: print every render-layer call with its arguments on the error stream"),
    integer("GV_ENV_TEXTURE_MEMORY", 1, 4096, 64, kRender, "texture memory of the board in MB (the layer's own "
                                                            "accounting)"),
    on_off("GV_ENV_DUMP_CONFIG", 0, kRender, "print the GL implementation's configuration and this table at start"),
    on_off("GV_ENV_MIPMAP_DITHER", 0, kRender, "dithering on"),
    integer("GV_ENV_GLIDE_TMU_COUNT", 1, 32, 0, kRender, "texture units (reported at start)",
            "the GL implementation's"),
    integer("GV_ENV_GLIDE_TMU_MIN", 0, 32, 0, kRender, "n > 0: smallest texture-unit count (reported at start)"),
    on_off("GV_ENV_TEXTURE_ONE_TMU_EACH", 0, kRender, "textures reside in a single texture unit each (reported)"),

    on_off("GV_ENV_MGL_LOD_0_ONLY", 0, kReaders, "OpenFlight: keep only the first child of each level-of-detail "
                                                 "switch"),
    on_off("GV_ENV_MGL_NO_TEMPLATES", 0, kReaders, "OpenFlight: ignore the faces' billboard templates"),
    on_off("GV_ENV_MGL_DIR_NL_BREAK", 0, kReaders, "OpenFlight: a line break ends a comment directive"),
    on_off("GV_ENV_MGL_EXTREF_SUPPRESS_CALLS", 0, kReaders, "OpenFlight: external references are not followed"),
    on_off("GV_ENV_MGL_EXTREF_IGNORE_PREVIOUS", 0, kReaders,
           "OpenFlight: an external file is read again even when an earlier reference loaded it"),
    on_off("GV_ENV_MGL_EXTREF_FORCE_OBJECT", 0, kReaders, "OpenFlight: an external reference becomes an object"),
    real("GV_ENV_MGL_SUBFACES_RAISE", -1, 1e6, -1, kReaders,
         "model units a subface is raised above its face per level; below 0: a thousandth of the face size"),
};

// given is false for the default. For numeric settings, number still holds the fallback then, so
// the getters return it.
struct Value {
    bool given = false;
    double number = 0;
    int pair[2] = {0, 0};
    std::string text;
};

struct SettingsState {
    bool read = false;
    Value values[GVS_COUNT];
    // The refused text each setting was last warned about, so that a second
    // reading of the same environment does not repeat the warning.
    std::string warned[GVS_COUNT];
};
// read stays false until read_all has stored every value, and value_of checks it to read on first
// use.
SettingsState g_settings;

// Matches case-insensitively against each word up to the null terminator. A null list matches
// nothing.
bool word_value(const char *text, const GV_EnvWord *words, int *value)
{
    for (; words && words->word; words++)
        if (strcasecmp(text, words->word) == 0) {
            *value = words->value;
            return true;
        }
    return false;
}

// Base 0 reads "0x20" as 32 and "010" as 8. errno is cleared first because strtol only sets it on
// overflow. Success needs at least one consumed character and no ERANGE, and end is left just past
// the digits for the caller to check.
bool parse_integer(const char *text, long *n, const char **end)
{
    char *stop = nullptr;
    errno = 0;
    *n = strtol(text, &stop, 0);
    *end = stop;
    return stop != text && errno != ERANGE;
}

// Reads `text` into `v`; false when it is refused. Words that mean the
// default leave `v` not given.
bool parse(const GV_SettingSpec &spec, const char *text, Value *v)
{
    switch (spec.type) {
    case GV_SETTING_SWITCH:
    case GV_SETTING_INT: {
        // The text goes through GV_env_parse_value first. If it is one of spec.words, its value is
        // taken even outside lo..hi. A plain number must lie in range, so 3 for a 0..2 setting is
        // refused.
        int n;
        if (GV_env_parse_value(text, &n, spec.words) != 0) return false;
        bool word = spec.words && word_value(text, spec.words, &n);
        if (!word && (n < spec.lo || n > spec.hi)) return false;
        v->given = true;
        v->number = n;
        return true;
    }
    case GV_SETTING_REAL: {
        // An empty string is accepted without being given, so no warning is raised and the
        // fallback stays.
        if (!*text) return true;  // empty: the default
        char *end = nullptr;
        double x = strtod(text, &end);
        // The whole text must be a finite number in range. "1.5x", "inf" and "nan" are all
        // refused.
        if (end == text || *end || !std::isfinite(x) || x < spec.lo || x > spec.hi) return false;
        v->given = true;
        v->number = x;
        return true;
    }
    case GV_SETTING_PAIR: {
        int ignored;
        // An empty value or a default word such as "default" is accepted and leaves the value not
        // given.
        if (!*text || word_value(text, spec.words, &ignored)) return true;
        long a, b;
        const char *end;
        // strchr also finds the terminating null, so the !*end test is what refuses a lone "640".
        // For example, "1024x768" stops at 'x', and the second number is read from "768".
        if (!parse_integer(text, &a, &end) || !strchr(",:xX", *end) || !*end) return false;
        const char *second = end + 1;
        if (!parse_integer(second, &b, &end) || *end) return false;
        if (a < spec.lo || a > spec.hi || b < spec.lo || b > spec.hi) return false;
        // The product is taken in double so that it cannot overflow int. 8192x8192 gives 67108864,
        // which exceeds 7680*4320 = 33177600 and is refused.
        if (spec.max_area > 0 && (double)a * (double)b > spec.max_area) return false;
        v->given = true;
        v->pair[0] = (int)a;
        v->pair[1] = (int)b;
        return true;
    }
    // Text is never refused. An empty string is given, with the text "".
    case GV_SETTING_TEXT:
        v->given = true;
        v->text = text;
        return true;
    }
    return false;
}

std::string number_text(double x)
{
    char buf[32];
    // Catches kNoLimit before %g would round it.
    if (x >= kNoLimit) return "2147483647";
    snprintf(buf, sizeof buf, "%g", x);
    return buf;
}

// A spec's own values string wins. Otherwise an INT setting lists its words and then its range.
// With words a and b and range 0..2, the result is "`a`, `b` or 0..2"; the substr drops the last
// ", ".
std::string values_text(const GV_SettingSpec &spec)
{
    if (spec.values) return spec.values;
    switch (spec.type) {
    case GV_SETTING_SWITCH: return "0 or 1";
    case GV_SETTING_INT: {
        std::string words;
        for (const GV_EnvWord *w = spec.words; w && w->word; w++) words += std::string("`") + w->word + "`, ";
        std::string range = spec.hi >= kNoLimit ? number_text(spec.lo) + " or more"
                                                : number_text(spec.lo) + ".." + number_text(spec.hi);
        return words.empty() ? range : words.substr(0, words.size() - 2) + " or " + range;
    }
    case GV_SETTING_REAL: return number_text(spec.lo) + ".." + number_text(spec.hi);
    default: return "text";
    }
}

std::string default_text(const GV_SettingSpec &spec)
{
    if (spec.default_text) return spec.default_text;
    return number_text(spec.fallback);
}

// Each call rereads every variable and replaces all cached values. This is how tests pick up a
// changed environment.
void read_all()
{
    std::vector<GV_Setting> refused;
    for (int i = 0; i < GVS_COUNT; i++) {
        const GV_SettingSpec &spec = kSpecs[i];
        Value v;
        v.number = spec.fallback;
        const char *text = getenv(spec.name);
        if (text && !parse(spec, text, &v)) {
            // A refused value is discarded completely and the fallback is restored, so nothing
            // partly parsed survives.
            v = Value();
            v.number = spec.fallback;
            // The warning is queued only when this refused text differs from the one last warned
            // about. Rereading the same bad value stays silent. Accepting a value clears the
            // record, so the same bad text returns a warning if it comes back later.
            if (g_settings.warned[i] != text) refused.push_back((GV_Setting)i);
            g_settings.warned[i] = text;
        } else {
            g_settings.warned[i].clear();
        }
        g_settings.values[i] = v;
    }
    // The message threshold is itself a setting: warnings wait until it is known.
    g_settings.read = true;
    // read is already true, so any setting lookup made from here finds the stored values instead
    // of entering read_all again.
    G_msg_init_from_env();
    for (GV_Setting s : refused) {
        const GV_SettingSpec &spec = kSpecs[s];
        // warned[s] now holds the refused text, because it was stored just after being queued.
        G_msg(stderr, G_MSG_SEV_WARNING, 0, "%s = \"%s\" is not %s; using the default, %s\n", spec.name,
              g_settings.warned[s].c_str(), values_text(spec).c_str(), default_text(spec).c_str());
    }
}

// Reads the environment lazily on first use. The returned reference stays valid, but its contents
// change when read_all runs again.
const Value &value_of(GV_Setting s)
{
    if (!g_settings.read) read_all();
    return g_settings.values[s];
}

std::string markdown_cell(std::string text)
{
    // Each "|" becomes "\|" so that it cannot split a table cell. Advancing by 2 skips the
    // inserted pair, so "a|b" becomes "a\|b" and the loop ends.
    for (size_t at = 0; (at = text.find('|', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\|");
    return text;
}

} // namespace

const GV_SettingSpec &GV_setting_spec(GV_Setting setting) { return kSpecs[setting]; }

bool GV_setting_given(GV_Setting setting) { return value_of(setting).given; }
// Truncates the stored double. Text and pair settings return 0 here, since their fallback is 0.
int GV_setting_int(GV_Setting setting) { return (int)value_of(setting).number; }
double GV_setting_real(GV_Setting setting) { return value_of(setting).number; }

const char *GV_setting_text(GV_Setting setting)
{
    const Value &v = value_of(setting);
    // Gives text only for TEXT settings that were given. The pointer refers to the cached string,
    // which the next read_all reassigns.
    return v.given && kSpecs[setting].type == GV_SETTING_TEXT ? v.text.c_str() : nullptr;
}

bool GV_setting_pair(GV_Setting setting, int *a, int *b)
{
    const Value &v = value_of(setting);
    // On false, *a and *b are left as they were, so callers keep their own default.
    if (!v.given || kSpecs[setting].type != GV_SETTING_PAIR) return false;
    *a = v.pair[0];
    *b = v.pair[1];
    return true;
}

void GVI_settings_read() { read_all(); }

void GVI_settings_dump(FILE *stream)
{
    fprintf(stream, "%s: engine settings (variable = value, or its default):\n", G_ENGINE_NAME);
    for (int i = 0; i < GVS_COUNT; i++) {
        const GV_SettingSpec &spec = kSpecs[i];
        // value_of triggers the first read if none has happened yet.
        const Value &v = value_of((GV_Setting)i);
        std::string shown;
        // Defaults appear in words from default_text. A given value is shown as quoted text, as
        // WxH for a pair, or as a number.
        if (!v.given) shown = "(default: " + default_text(spec) + ")";
        else if (spec.type == GV_SETTING_TEXT) shown = "\"" + v.text + "\"";
        else if (spec.type == GV_SETTING_PAIR) shown = std::to_string(v.pair[0]) + "x" + std::to_string(v.pair[1]);
        else shown = number_text(v.number);
        fprintf(stream, "  %-34s = %s  [%s] %s\n", spec.name, shown.c_str(), values_text(spec).c_str(), spec.meaning);
    }
}

std::string GVI_settings_markdown()
{
    std::string out;
    const char *section = nullptr;
    for (const GV_SettingSpec &spec : kSpecs) {
        // Sections are compared by content. Each change of section starts a new heading and table
        // header, with a blank line between tables.
        if (!section || strcmp(section, spec.section) != 0) {
            section = spec.section;
            if (!out.empty()) out += "\n";
            out += std::string("#### ") + section + "\n\n";
            out += "| variable | values | default | meaning |\n|---|---|---|---|\n";
        }
        // Every cell is escaped, because the values, defaults and meanings contain backquotes and
        // could contain "|".
        out += "| `" + std::string(spec.name) + "` | " + markdown_cell(values_text(spec)) + " | " +
               markdown_cell(default_text(spec)) + " | " + markdown_cell(spec.meaning) + " |\n";
    }
    return out;
}
