/*
 * Turns the keyword tokens of an import command into a request record, queues it, and later hands
 * each queued request to a reader chosen by the file's suffix. Tokens are applied one by one to a
 * Draft that keeps its strings as std::string. Once the file is resolved and unspecified controls
 * get their defaults, the draft is copied into a G_calloc'd record with G_strdup'd strings and
 * appended to a singly linked FIFO kept in one lazily built ImportState. Show and unimport walk or
 * rebuild that list under name/file filters, and processing pops each record before running its
 * importer and then frees it. Image imports skip the queue and only look up their own suffix
 * table.
 */
#include "engine/cmd/import.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

#include "engine/cmd/cms.h"
#include "engine/cmd/filespec.h"
#include "engine/cmd/lexer.h"
#include "engine/core/memory.h"
#include "engine/core/message.h"

namespace {

// A suffix of "" marks the default routine that find_importer falls back to.
struct DbImporter {
    std::string suffix;
    GV_ImpDbImporter routine;
};
struct ImageImporter {
    std::string suffix;
    GV_ImpImageImporter routine;
};

// Shared by every function here through imp(). head and tail bound a singly linked list through
// GV_ImportRequest::next, and length counts its records. The two tables keep registration order,
// which find_importer relies on.
struct ImportState {
    GV_ImportRequest *head = nullptr;
    GV_ImportRequest *tail = nullptr;
    int length = 0;
    std::vector<DbImporter> db_importers;
    std::vector<ImageImporter> image_importers;
};
// Constructed on first use, so that importers may register from anywhere,
// static constructors included.
ImportState &imp()
{
    static ImportState state;
    return state;
}

// What a keyword sets.
enum Field {
    // Several keywords share one Field (scale and scaling both set F_SCALE), so apply_token
    // dispatches on the field, not on the spelling.
    F_ALPHA_METHOD, F_ALPHA_THRESHOLD, F_ATTITUDE, F_AUTO_HIERARCHY, F_COLLIDABLE, F_COLOR,
    F_DRAWING_ORDER, F_FILE, F_GEOMETRY, F_GEOMETRY_NAME, F_HLHSR, F_IGNORE_COLOR, F_LIGHTING,
    F_MTL_RETAIN, F_NAME, F_ORIGIN_OFFSET, F_POSITION, F_PURGE, F_REPORT, F_RETAIN_COMMENTS,
    F_SCALE, F_SHADING, F_SMOOTH_LINE, F_SMOOTH_POINT, F_SMOOTH_POLYGON, F_STRUCTURE,
    F_STRUCTURE_DEPTH, F_TEXTURE, F_TMESH, F_VERBOSE,
};

// How its value is written.
enum Kind {
    K_CONTROL,           // control word, alone means on
    K_CONTROL_NO,        // the same, and "no<keyword>" means off
    K_CONTROL_REQUIRED,  // control word, value required
    // These kinds always need a value; apply_token rejects them when they are given bare.
    K_INT, K_FLOAT, K_VECTOR, K_TEXT, K_ALPHA,
    K_ANY,               // value optional and ignored
};

struct Keyword {
    const char *name;
    Field field;
    Kind kind;
};

// Searched by find_keyword through GVI_lex_match_word. The kind of each entry decides whether its
// value is optional, whether the "no" form exists, and which parser reads the value.
// K_CONTROL_REQUIRED entries need a value even though they set a control field.
const Keyword kKeywords[] = {
    {"alpha_method", F_ALPHA_METHOD, K_ALPHA},
    {"alpha_threshold", F_ALPHA_THRESHOLD, K_FLOAT},
    {"attitude", F_ATTITUDE, K_VECTOR},
    {"auto_hierarchy", F_AUTO_HIERARCHY, K_CONTROL_NO},
    {"collidable", F_COLLIDABLE, K_CONTROL_NO},
    {"collision_detect", F_COLLIDABLE, K_CONTROL_NO},
    {"color", F_COLOR, K_CONTROL_NO},
    {"colour", F_COLOR, K_CONTROL_NO},
    {"cull_by_group", F_STRUCTURE, K_CONTROL_NO},
    {"drawing_order", F_DRAWING_ORDER, K_INT},
    {"file", F_FILE, K_TEXT},
    {"geometry", F_GEOMETRY, K_CONTROL_NO},
    {"geometry_name", F_GEOMETRY_NAME, K_TEXT},
    {"hlhsr", F_HLHSR, K_CONTROL_NO},
    {"ignore_color", F_IGNORE_COLOR, K_CONTROL},
    {"lighting", F_LIGHTING, K_CONTROL_NO},
    {"mtl_retain", F_MTL_RETAIN, K_CONTROL_NO},
    {"name", F_NAME, K_TEXT},
    {"origin_offset_state", F_ORIGIN_OFFSET, K_CONTROL_NO},
    {"position", F_POSITION, K_VECTOR},
    {"purge", F_PURGE, K_CONTROL},
    {"report_ids", F_REPORT, K_ANY},
    {"report_mask", F_REPORT, K_ANY},
    {"retain_comments", F_RETAIN_COMMENTS, K_CONTROL_REQUIRED},
    {"scale", F_SCALE, K_VECTOR},
    {"scaling", F_SCALE, K_VECTOR},
    {"shading", F_SHADING, K_CONTROL_NO},
    {"smooth_line", F_SMOOTH_LINE, K_CONTROL_REQUIRED},
    {"smooth_point", F_SMOOTH_POINT, K_CONTROL_REQUIRED},
    {"smooth_polygon", F_SMOOTH_POLYGON, K_CONTROL_REQUIRED},
    {"sort_class", F_DRAWING_ORDER, K_INT},
    {"structure", F_STRUCTURE, K_CONTROL_NO},
    {"structure_depth", F_STRUCTURE_DEPTH, K_INT},
    {"surface", F_GEOMETRY_NAME, K_TEXT},
    {"surface_description", F_GEOMETRY, K_CONTROL_NO},
    {"texture", F_TEXTURE, K_CONTROL_NO},
    {"tmesh", F_TMESH, K_CONTROL_NO},
    {"verbose", F_VERBOSE, K_CONTROL_NO},
};

// Passed to GVI_lex_match_word so that table entries are compared by the field they set.
bool same_field(const Keyword &a, const Keyword &b) { return a.field == b.field; }

struct NamedValue {
    const char *name;
    int value;
};
// Accepted after a control keyword and in GV_IMPORT_TMESH. "unspecified" lets a command put a
// field back to GV_IMP_UNSPECIFIED, so apply_defaults fills it later.
const NamedValue kControlWords[] = {
    {"off", GV_IMP_OFF}, {"on", GV_IMP_ON}, {"off_always", GV_IMP_OFF_ALWAYS},
    {"on_always", GV_IMP_ON_ALWAYS}, {"unspecified", GV_IMP_UNSPECIFIED},
};
// The names cover values 0 to 6, the same range apply_token accepts as a plain number.
const NamedValue kAlphaMethods[] = {
    {"unset", GV_IMP_ALPHA_UNSET}, {"none", GV_IMP_ALPHA_NONE}, {"af", GV_IMP_ALPHA_AF},
    {"bf", GV_IMP_ALPHA_BF}, {"af_bf", GV_IMP_ALPHA_AF_BF}, {"msalpha", GV_IMP_ALPHA_MSALPHA},
    {"af_msalpha", GV_IMP_ALPHA_AF_MSALPHA},
};

// Maps a control field to its member so apply_token can write through r.*member. F_COLOR and
// F_COLLIDABLE fall to nullptr here, so apply_token handles those two before it reaches the
// dereference.
int GV_ImportRequest::*control_member(Field f)
{
    switch (f) {
    case F_AUTO_HIERARCHY: return &GV_ImportRequest::auto_hierarchy;
    case F_GEOMETRY: return &GV_ImportRequest::geometry;
    case F_HLHSR: return &GV_ImportRequest::hlhsr;
    case F_IGNORE_COLOR: return &GV_ImportRequest::ignore_color;
    case F_LIGHTING: return &GV_ImportRequest::lighting;
    case F_MTL_RETAIN: return &GV_ImportRequest::mtl_retain;
    case F_ORIGIN_OFFSET: return &GV_ImportRequest::origin_offset_state;
    case F_PURGE: return &GV_ImportRequest::purge;
    case F_RETAIN_COMMENTS: return &GV_ImportRequest::retain_comments;
    case F_SHADING: return &GV_ImportRequest::shading;
    case F_SMOOTH_LINE: return &GV_ImportRequest::smooth_line;
    case F_SMOOTH_POINT: return &GV_ImportRequest::smooth_point;
    case F_SMOOTH_POLYGON: return &GV_ImportRequest::smooth_polygon;
    case F_STRUCTURE: return &GV_ImportRequest::structure;
    case F_TEXTURE: return &GV_ImportRequest::texture;
    case F_TMESH: return &GV_ImportRequest::tmesh;
    case F_VERBOSE: return &GV_ImportRequest::verbose;
    default: return nullptr;
    }
}

// Command name for messages; an empty string is used when the command stream reports none.
const char *input_name()
{
    const char *name = GVI_cms_inq_input_name();
    return name ? name : "";
}

bool ends_with_ignoring_case(const char *text, const std::string &suffix)
{
    size_t n = strlen(text);
    // The size check keeps text + n - suffix.size() inside the string. For example, "model.FLT" (9
    // chars) against ".flt" compares from offset 5 and matches.
    return n >= suffix.size() && strcasecmp(text + n - suffix.size(), suffix.c_str()) == 0;
}

// The routine registered for the file's suffix: the first matching suffix,
// else the default ("").
template <class Entry>
auto find_importer(const std::vector<Entry> &table, const char *file) -> decltype(table[0].routine)
{
    // The table is scanned in registration order. The first non-empty suffix that matches wins at
    // once, and only the first empty-suffix entry is kept as the fallback. So with ".gz"
    // registered before ".tar.gz", the file "a.tar.gz" goes to the ".gz" routine.
    decltype(table[0].routine) fallback = nullptr;
    for (const Entry &e : table) {
        if (e.suffix.empty()) {
            if (!fallback) fallback = e.routine;
        } else if (ends_with_ignoring_case(file, e.suffix)) {
            return e.routine;
        }
    }
    // nullptr when nothing matched and no default was registered; callers report that case.
    return fallback;
}

// Shared by both registration entry points. Suffixes compare without regard to case, so ".FLT"
// replaces ".flt" in place and keeps its earlier position in the search order. A null routine
// erases the entry, or does nothing when the suffix was never registered.
template <class Entry, class Routine>
int register_importer(std::vector<Entry> &table, const char *suffix, Routine routine)
try {
    // A null suffix is rejected; the empty string is valid and names the default.
    if (!suffix) return -1;
    for (size_t i = 0; i < table.size(); i++) {
        if (strcasecmp(table[i].suffix.c_str(), suffix) == 0) {
            if (routine) table[i].routine = routine;
            else table.erase(table.begin() + (long)i);
            return 0;
        }
    }
    if (routine) table.push_back({suffix, routine});
    return 0;
} catch (const std::bad_alloc &) {
    return -1;
}

// Strips characters GVI_lex_is_blank accepts from both ends without copying, so the result refers
// to the caller's storage.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && GVI_lex_is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && GVI_lex_is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal integer, nothing else.
bool parse_decimal(std::string_view text, int *out)
{
    // Copies into a std::string so strtol sees a terminated buffer. It rejects trailing
    // characters, long overflow and values outside 32-bit int: "12x" fails at *end and
    // "3000000000" fails the INT32_MAX test.
    std::string s(trim(text));
    if (s.empty()) return false;
    char *end;
    errno = 0;
    long v = strtol(s.c_str(), &end, 10);
    if (*end || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    // strtol skips leading blanks and takes "+"; a sign must be followed by digits.
    *out = (int)v;
    return true;
}

// An integer, or the name of a defined string holding one (followed through
// at most 100 names).
bool parse_integer(std::string_view text, int *out)
{
    std::string v(trim(text));
    // Each pass first tries the text as a number, then treats it as an environment variable name
    // and retries with its trimmed value. With DEPTH=LEVEL and LEVEL=4, "DEPTH" yields 4 on the
    // third pass. The loop stops on an unset name, an empty value or after GVU_EFS_MAX_DEPTH
    // lookups, so a variable naming itself cannot loop forever.
    for (int names = 0; names <= GVU_EFS_MAX_DEPTH; names++) {
        if (parse_decimal(v, out)) return true;
        if (names == GVU_EFS_MAX_DEPTH || v.empty()) break;
        const char *defined = getenv(v.c_str());
        if (!defined) break;
        v = trim(defined);
    }
    return false;
}

bool parse_float(std::string_view text, float *out)
{
    std::string s(trim(text));
    if (s.empty()) return false;
    char *end;
    float v = strtof(s.c_str(), &end);
    // The whole trimmed text must be a number. Infinities and NaN are rejected, whether written
    // out or produced by overflow.
    if (*end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// "(x, y, z)": three numbers, blanks free, nothing after the parenthesis.
bool parse_vector(std::string_view text, float out[3])
{
    std::string s(trim(text));
    if (s.empty() || s[0] != '(') return false;
    // Walks the string after '(' with strtof, which skips leading whitespace itself, so blanks may
    // precede each number. After each number, blanks are skipped and the separator must be ',' for
    // the first two and ')' for the third. "( 1, 2 ,3 )" gives {1, 2, 3}; "(1,2)" fails at the
    // second separator and "(1,2,3) x" fails the final test.
    const char *p = s.c_str() + 1;
    for (int k = 0; k < 3; k++) {
        char *end;
        float v = strtof(p, &end);
        // end == p means no digits were read, as for the empty slot in "(1,,3)".
        if (end == p || !std::isfinite(v)) return false;
        out[k] = v;
        p = end;
        while (GVI_lex_is_blank(*p)) p++;
        if (*p != (k < 2 ? ',' : ')')) return false;
        p++;
    }
    while (GVI_lex_is_blank(*p)) p++;
    return *p == '\0';
}

bool parse_word(const NamedValue *table, size_t count, std::string_view text, int *out)
{
    // GVI_lex_match_word returns a table index, negative when the text matches no entry.
    int i = GVI_lex_match_word(table, count, trim(text));
    if (i < 0) return false;
    *out = table[i].value;
    return true;
}

// Used for color/colour, which are stored as ignore_color. on becomes off and on_always becomes
// off_always; unspecified passes through unchanged so the default still applies.
int invert_control(int v)
{
    switch (v) {
    case GV_IMP_ON: return GV_IMP_OFF;
    case GV_IMP_OFF: return GV_IMP_ON;
    case GV_IMP_ON_ALWAYS: return GV_IMP_OFF_ALWAYS;
    case GV_IMP_OFF_ALWAYS: return GV_IMP_ON_ALWAYS;
    default: return v;
    }
}

// The request being built, with strings still owned here.
struct Draft {
    // Value-initialised, so every control field starts as GV_IMP_UNSPECIFIED (0) and the pointers,
    // including next, are null. init_draft then sets the non-zero defaults.
    GV_ImportRequest r{};
    std::string name, file, geometry_name;
    // The has_* flags tell a keyword given with an empty value from one never given; only the file
    // is later checked for emptiness.
    bool has_name = false, has_file = false, has_geometry_name = false;
};

void init_draft(Draft &d)
{
    // These defaults are set before any token is applied, so any keyword overrides them. Control
    // fields stay unspecified here and are filled later by apply_defaults.
    d.r.record_size = sizeof(GV_ImportRequest);
    for (int k = 0; k < 3; k++) d.r.scale[k] = 1.0f;
    d.r.drawing_order = 100;
    d.r.alpha_method = GV_IMP_ALPHA_UNSET;
    d.r.alpha_threshold = -1.0f;
    d.r.structure_depth = -1;
}

int tmesh_default()
{
    // Read each time a request is defaulted, not once. Unset or "0" gives off, "" or "1" gives on,
    // and "on_always" gives GV_IMP_ON_ALWAYS. A value such as "yes" prints the message and gives
    // off.
    const char *v = getenv("GV_IMPORT_TMESH");
    if (!v || strcmp(v, "0") == 0) return GV_IMP_OFF;
    if (!*v || strcmp(v, "1") == 0) return GV_IMP_ON;
    int value;
    if (parse_word(kControlWords, std::size(kControlWords), v, &value)) return value;
    G_msg(stderr, G_MSG_SEV_ERROR, 0, "unrecognized translation for \"%s\" == \"%s\"\n", "GV_IMPORT_TMESH", v);
    return GV_IMP_OFF;
}

void apply_defaults(GV_ImportRequest &r)
{
    // Fills only fields still GV_IMP_UNSPECIFIED, so values from the command are kept, including
    // the off set by structure_depth.
    auto preset = [](int &field, int value) {
        if (field == GV_IMP_UNSPECIFIED) field = value;
    };
    preset(r.auto_hierarchy, GV_IMP_OFF);
    preset(r.hlhsr, GV_IMP_ON);
    preset(r.geometry, GV_IMP_OFF);
    preset(r.structure, GV_IMP_OFF);
    preset(r.ignore_color, GV_IMP_OFF);
    preset(r.lighting, GV_IMP_ON);
    preset(r.mtl_retain, GV_IMP_OFF);
    preset(r.purge, GV_IMP_ON);
    preset(r.shading, GV_IMP_OFF);
    preset(r.texture, GV_IMP_ON);
    preset(r.verbose, GV_IMP_OFF);
    preset(r.origin_offset_state, GV_IMP_OFF);
    preset(r.retain_comments, GV_IMP_OFF);
    preset(r.smooth_polygon, GV_IMP_OFF);
    preset(r.smooth_line, GV_IMP_OFF);
    preset(r.smooth_point, GV_IMP_OFF);
    // tmesh alone consults the environment, and only when the command left it unspecified.
    if (r.tmesh == GV_IMP_UNSPECIFIED) r.tmesh = tmesh_default();
}

void syntax_error(const GVI_KeywordValue &kv)
{
    // Rebuilds the token as written: the keyword, plus "=value" when a value was given.
    std::string shown = kv.keyword;
    if (kv.has_value) shown += "=" + kv.value;
    G_msg(stderr, G_MSG_SEV_ERROR, 0, "cms_import_major: syntax error in \"%s\" in command \"%s\"\n", shown.c_str(),
          input_name());
}

// Finds the keyword of a token; sets *no_form for "no<keyword>".
int find_keyword(const std::string &word, bool *no_form)
{
    *no_form = false;
    // A direct match wins. The "no" prefix is tried only when that fails and something follows
    // "no", so "no" alone is simply unrecognized.
    int i = GVI_lex_match_word(kKeywords, std::size(kKeywords), word, same_field);
    if (i >= 0 || word.size() <= 2 || strncasecmp(word.c_str(), "no", 2) != 0) return i;
    // Only the keywords that take the "no" form.
    std::vector<Keyword> negatable;
    std::vector<int> index;
    // negatable holds copies of the K_CONTROL_NO entries, and index maps each one back to its
    // position in kKeywords, so the caller always gets a kKeywords index. "notexture" matches
    // "texture" with *no_form set, while "nopurge" fails because purge is K_CONTROL.
    for (size_t k = 0; k < std::size(kKeywords); k++) {
        if (kKeywords[k].kind == K_CONTROL_NO) {
            negatable.push_back(kKeywords[k]);
            index.push_back((int)k);
        }
    }
    int j = GVI_lex_match_word(negatable.data(), negatable.size(), std::string_view(word).substr(2), same_field);
    if (j < 0) return j;
    *no_form = true;
    return index[j];
}

// Applies one token to the draft. Returns false after a message.
bool apply_token(Draft &d, const std::string &token)
{
    // Checks run in order: keyword lookup, then a value given with the "no" form, then a missing
    // required value. Only after these does the kind's parser run, and a parse failure is reported
    // once by syntax_error at the end.
    GVI_KeywordValue kv = GVI_lex_split_keyword(token);
    bool no_form;
    int i = find_keyword(kv.keyword, &no_form);
    if (i < 0) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "unrecognized keyword \"%s\" in command \"%s\"\n", kv.keyword.c_str(),
              input_name());
        return false;
    }
    const Keyword &k = kKeywords[i];
    if (no_form && kv.has_value) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "error -- value not allowed with \"no\" form\nin command \"%s\"\n",
              input_name());
        return false;
    }
    // Bare control words mean on (off in the "no" form), and K_ANY ignores its value. Every other
    // kind needs "=value", K_CONTROL_REQUIRED included.
    bool value_optional = k.kind == K_CONTROL || k.kind == K_CONTROL_NO || k.kind == K_ANY;
    if (!kv.has_value && !value_optional) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "error -- keyword requires value\n");
        return false;
    }
    GV_ImportRequest &r = d.r;
    bool ok = true;
    switch (k.kind) {
    case K_CONTROL:
    case K_CONTROL_NO:
    case K_CONTROL_REQUIRED: {
        // An explicit control word replaces the bare or "no" default; parse_word leaves v
        // untouched when it fails.
        int v = no_form ? GV_IMP_OFF : GV_IMP_ON;
        if (kv.has_value) ok = parse_word(kControlWords, std::size(kControlWords), kv.value, &v);
        if (!ok) break;
        // collidable and collision_detect are parsed for syntax but stored nowhere. Every other
        // control field has a member in control_member.
        if (k.field == F_COLOR) r.ignore_color = invert_control(v);
        else if (k.field != F_COLLIDABLE) r.*control_member(k.field) = v;
        break;
    }
    case K_INT: {
        int v = 0;
        ok = parse_integer(kv.value, &v);
        if (!ok) break;
        // The only K_INT fields are drawing_order (also spelled sort_class) and structure_depth.
        if (k.field == F_DRAWING_ORDER) {
            r.drawing_order = v;
        } else {
            // Depths below 1 collapse to 0: structure_depth=-3 stores 0 and structure_depth=4
            // stores 4. structure is forced off only if no earlier token set it, and a later
            // structure token still overrides it.
            r.structure_depth = v < 1 ? 0 : v;
            if (r.structure == GV_IMP_UNSPECIFIED) r.structure = GV_IMP_OFF;
        }
        break;
    }
    // alpha_threshold is the only K_FLOAT keyword; on failure parse_float leaves the previous
    // value.
    case K_FLOAT: ok = parse_float(kv.value, &r.alpha_threshold); break;
    case K_VECTOR: {
        float v[3];
        ok = parse_vector(kv.value, v);
        if (!ok) break;
        // The target is chosen by field: scale/scaling, then position, else attitude, the only
        // remaining K_VECTOR field.
        float *target = k.field == F_SCALE ? r.scale : k.field == F_POSITION ? r.position : r.attitude;
        // Attitude is given in degrees and stored in radians, so 90 becomes about 1.5708. Other
        // vectors are stored as written.
        double factor = k.field == F_ATTITUDE ? 0.017453292519943295 : 1.0;
        for (int c = 0; c < 3; c++) target[c] = (float)(v[c] * factor);
        break;
    }
    case K_ALPHA: {
        int v;
        // A name is tried first, then a plain number in GV_ImpAlphaMethod's range 0 to 6, so
        // alpha_method=4 equals af_bf.
        if (parse_word(kAlphaMethods, std::size(kAlphaMethods), kv.value, &v)) r.alpha_method = v;
        else if (parse_decimal(kv.value, &v) && v >= 0 && v <= 6) r.alpha_method = v;
        else ok = false;
        break;
    }
    case K_TEXT: {
        // Text values are unquoted before they are stored. Repeated keywords overwrite, so the
        // last file= wins.
        std::string text = GVI_lex_unquote(kv.value);
        if (k.field == F_FILE) {
            d.file = text;
            d.has_file = true;
        } else if (k.field == F_NAME) {
            d.name = text;
            d.has_name = true;
        } else {
            d.geometry_name = text;
            d.has_geometry_name = true;
        }
        break;
    }
    // report_ids and report_mask both set the same fixed mask, whatever value follows them.
    case K_ANY: r.report_mask = 15; break;
    }
    if (!ok) syntax_error(kv);
    return ok;
}

// The first existing file of the file specification, or a message.
bool find_file(const std::string &spec, std::string &found)
{
    char path[PATH_MAX];
    // Only the first existing file the specification expands to is taken. On failure, the message
    // also shows the specification with variables substituted, when that differs from what was
    // typed.
    if (GVU_efs_expand_first(spec.c_str(), GVU_EFS_ALL, nullptr, path, sizeof path) > 0) {
        found = path;
        return true;
    }
    std::string text = "unable to open file: " + spec + "\n";
    std::string expanded;
    if (GVU_efs_expand_variables(spec, GVU_EFS_UNDEFINED_OK, nullptr, expanded) >= 0 && expanded != spec)
        text += "    expanded file specification was: " + expanded + "\n";
    text += "    no matching file was found\n";
    G_msg(stderr, G_MSG_SEV_ERROR, 0, "%s", text.c_str());
    return false;
}

// Frees a record and the three strings duplicated for it. Callers unlink the record first, as
// pop_front does.
void free_request(GV_ImportRequest *r)
{
    G_free(r->name);
    G_free(r->file);
    G_free(r->geometry_name);
    G_free(r);
}

// Links the record at the tail, keeping oldest-first order. head is set only when the queue was
// empty, and length stays equal to the number of linked records.
void append(GV_ImportRequest *r)
{
    r->next = nullptr;
    if (imp().tail) imp().tail->next = r;
    else imp().head = r;
    imp().tail = r;
    imp().length++;
}

// Unlinks the oldest record and clears its next, so the caller gets a detached record. tail is
// reset when the last record leaves.
GV_ImportRequest *pop_front()
{
    GV_ImportRequest *r = imp().head;
    if (!r) return nullptr;
    imp().head = r->next;
    if (!imp().head) imp().tail = nullptr;
    imp().length--;
    r->next = nullptr;
    return r;
}

// "text" matches "pattern", or begins with it when the pattern ends in "*".
bool matches(const char *text, const std::string &pattern)
{
    const char *t = text ? text : "";
    // A trailing '*' turns the rest into a case-sensitive prefix: "city*" matches "city_a" and
    // "city". "*" alone matches every value, even a null name.
    if (!pattern.empty() && pattern.back() == '*') return strncmp(t, pattern.c_str(), pattern.size() - 1) == 0;
    return pattern == t;
}

// The name= and file= filters of show import and unimport.
struct Filter {
    // The has_* flags record whether a filter was given, since an empty pattern is still a filter
    // that matches only empty or null values.
    std::string name, file;
    bool has_name = false, has_file = false;
};

// Values 0 and 1 select name or file in parse_filter.
const NamedValue kFilterWords[] = {{"name", 0}, {"file", 1}};

bool parse_filter(std::span<const std::string> tokens, Filter &f)
{
    // Each token must be name= or file= with a value. A repeated keyword keeps the last value, and
    // the first bad token stops parsing with an error.
    for (const std::string &token : tokens) {
        GVI_KeywordValue kv = GVI_lex_split_keyword(token);
        int which;
        if (!parse_word(kFilterWords, std::size(kFilterWords), kv.keyword, &which)) {
            G_msg(stderr, G_MSG_SEV_ERROR, 0, "unrecognized keyword \"%s\" in command \"%s\"\n", kv.keyword.c_str(),
                  input_name());
            return false;
        }
        if (!kv.has_value) {
            G_msg(stderr, G_MSG_SEV_ERROR, 0, "error -- keyword requires value\n");
            return false;
        }
        (which ? f.file : f.name) = GVI_lex_unquote(kv.value);
        (which ? f.has_file : f.has_name) = true;
    }
    return true;
}

void print_request(const GV_ImportRequest *r)
{
    auto c = GVI_imp_control_name;
    printf("\nimport file=%s\n", r->file);
    // name and geometry_name may be null and print as <null>; file is printed as stored.
    printf("    name=%s\n", r->name ? r->name : "<null>");
    printf("    structure=%s structure_depth=%d auto_hierarchy=%s\n", c(r->structure), r->structure_depth,
           c(r->auto_hierarchy));
    printf("    retain_comments=%s\n", c(r->retain_comments));
    printf("    smooth_line=%s smooth_point=%s smooth_polygon=%s\n", c(r->smooth_line), c(r->smooth_point),
           c(r->smooth_polygon));
    printf("    scaling=(%f,%f,%f)\n", r->scale[0], r->scale[1], r->scale[2]);
    printf("    position=(%f,%f,%f)\n", r->position[0], r->position[1], r->position[2]);
    printf("    attitude=(%f,%f,%f)\n", r->attitude[0], r->attitude[1], r->attitude[2]);
    printf("    origin_offset_state=%s, tmesh=%s\n", c(r->origin_offset_state), c(r->tmesh));
    printf("    purge=%s texture=%s\n", c(r->purge), c(r->texture));
    printf("    ignore_color=%s shading=%s \n", c(r->ignore_color), c(r->shading));
    printf("    alpha_method=%s, alpha_threshold=%g\n", GVI_imp_alpha_method_name(r->alpha_method),
           r->alpha_threshold);
    printf("    lighting=%s mtl_retain=%s\n", c(r->lighting), c(r->mtl_retain));
    printf("    hlhsr=%s\n", c(r->hlhsr));
    printf("    geometry=%s\n", c(r->geometry));
    printf("    geometry_name=%s\n", r->geometry_name ? r->geometry_name : "<null>");
    printf("    drawing_order=%d\n", r->drawing_order);
    if (r->report_mask) printf("    report_mask\n");
}

} // namespace

int GV_imp_register_db_importer(const char *suffix, GV_ImpDbImporter routine)
{
    return register_importer(imp().db_importers, suffix, routine);
}

int GV_imp_register_image_importer(const char *suffix, GV_ImpImageImporter routine)
{
    return register_importer(imp().image_importers, suffix, routine);
}

int GV_imp_import_image(const GV_ImageRequest *request, GV_Image *image)
{
    // The image record is cleared and marked failed before anything else, so every early return
    // leaves status -1 and record_size set for the caller.
    if (!image) return -1;
    memset(image, 0, sizeof *image);
    image->record_size = sizeof *image;
    image->status = -1;
    if (!request || !request->file) return -1;
    GV_ImpImageImporter routine = find_importer(imp().image_importers, request->file);
    if (!routine) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "no image importer for file: %s\n", request->file);
        return -1;
    }
    // A nonzero return overrides whatever status the routine wrote. A zero return still fails if
    // the routine left status nonzero, since the record started at -1.
    if (routine(request, image) != 0) image->status = -1;
    return image->status == 0 ? 0 : -1;
}

int GVI_imp_command_import(std::span<const std::string> tokens, const std::string &statement)
{
    Draft d;
    init_draft(d);
    // Tokens apply in order, and the first bad one aborts with nothing queued. Later tokens
    // override earlier ones for the same field.
    for (const std::string &token : tokens)
        if (!apply_token(d, token)) return -1;
    // Checked after all tokens, so file= may appear anywhere. file="" is rejected the same as no
    // file.
    if (!d.has_file || d.file.empty()) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "null file name illegal in command:\n    \"%s\"\n", statement.c_str());
        return -1;
    }
    std::string found;
    // The record stores the resolved path, not the specification as typed.
    if (!find_file(d.file, found)) return -1;
    // Defaults come after the tokens, so they fill only the controls the command left unspecified.
    apply_defaults(d.r);
    GV_ImportRequest *r = (GV_ImportRequest *)G_calloc(1, sizeof(GV_ImportRequest));
    *r = d.r;
    r->file = G_strdup(found.c_str());
    r->name = d.has_name ? G_strdup(d.name.c_str()) : nullptr;
    r->geometry_name = d.has_geometry_name ? G_strdup(d.geometry_name.c_str()) : nullptr;
    append(r);
    return 0;
}

int GVI_imp_command_show(std::span<const std::string> tokens)
{
    Filter f;
    if (!parse_filter(tokens, f)) return -1;
    if (f.has_name && f.has_file)
        printf("List of data importation requests for name %s or file %s:\n", f.name.c_str(), f.file.c_str());
    else if (f.has_name) printf("List of data importation requests for name %s:\n", f.name.c_str());
    else if (f.has_file) printf("List of data importation requests for file %s:\n", f.file.c_str());
    else printf("List of data importation requests:\n");
    for (const GV_ImportRequest *r = imp().head; r; r = r->next) {
        // With no filters every record is listed. With both filters, a record is listed when
        // either its name or its file matches.
        bool shown = (!f.has_name && !f.has_file) || (f.has_name && matches(r->name, f.name)) ||
                     (f.has_file && matches(r->file, f.file));
        if (shown) print_request(r);
    }
    return 0;
}

int GVI_imp_command_unimport(std::span<const std::string> tokens)
{
    Filter f;
    if (!parse_filter(tokens, f)) return -1;
    GV_ImportRequest *kept_head = nullptr, *kept_tail = nullptr;
    int kept = 0;
    // The whole queue is drained and rebuilt from the kept records in their old order, so head,
    // tail and length are replaced together afterwards.
    while (GV_ImportRequest *r = pop_front()) {
        // Unlike show, all given filters must match here. With name and file both given, a record
        // is removed only when both match; with no filters, every record is removed.
        bool remove = (!f.has_name || matches(r->name, f.name)) && (!f.has_file || matches(r->file, f.file));
        if (remove) {
            printf("removing request for name %s, file %s\n", r->name ? r->name : "<null>", r->file);
            free_request(r);
            continue;
        }
        if (kept_tail) kept_tail->next = r;
        else kept_head = r;
        kept_tail = r;
        kept++;
    }
    imp().head = kept_head;
    imp().tail = kept_tail;
    imp().length = kept;
    return 0;
}

int GVI_imp_process_request(const GV_ImportRequest *request, GV_ImportResult *result)
{
    result->record_size = sizeof *result;
    // status starts as GV_IMP_NO_IMPORTER for the case with no routine, then becomes
    // GV_IMP_FAILURE before the call. An importer therefore has to set GV_IMP_SUCCESS itself for
    // the request to count.
    result->status = GV_IMP_NO_IMPORTER;
    result->handle = nullptr;
    GV_ImpDbImporter routine = find_importer(imp().db_importers, request->file);
    if (!routine) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "no db importer for file: %s: \n", request->file);
        return -1;
    }
    result->status = GV_IMP_FAILURE;
    // A nonzero return demotes GV_IMP_SUCCESS to failure; any other status the importer set is
    // kept.
    if (routine(request, result) != 0 && result->status == GV_IMP_SUCCESS) result->status = GV_IMP_FAILURE;
    return result->status == GV_IMP_SUCCESS ? 0 : -1;
}

int GVI_imp_process_queue(void **last_handle)
{
    int rc = 0;
    // Each request leaves the queue before its importer runs, so an importer
    // may queue and process requests of its own.
    while (GV_ImportRequest *r = pop_front()) {
        GV_ImportResult result;
        // A failure marks the whole run as -1 but does not stop later requests. *last_handle
        // changes only on success, so it ends with the last successful handle.
        if (GVI_imp_process_request(r, &result) == 0) {
            if (last_handle) *last_handle = result.handle;
        } else {
            rc = -1;
        }
        // The record is freed whatever the outcome; the result's handle survives only through
        // last_handle.
        free_request(r);
    }
    return rc;
}

const GV_ImportRequest *GVI_imp_queue_head() { return imp().head; }
int GVI_imp_queue_length() { return imp().length; }

// Frees every queued record without running any importer.
void GVI_imp_clear_queue()
{
    while (GV_ImportRequest *r = pop_front()) free_request(r);
}

// Used by print_request; values outside GV_ImpControl print as "unknown".
const char *GVI_imp_control_name(int value)
{
    switch (value) {
    case GV_IMP_UNSPECIFIED: return "unspecified";
    case GV_IMP_OFF: return "off";
    case GV_IMP_ON: return "on";
    case GV_IMP_OFF_ALWAYS: return "off_always";
    case GV_IMP_ON_ALWAYS: return "on_always";
    default: return "unknown";
    }
}

const char *GVI_imp_alpha_method_name(int value)
{
    // Searches by value, so the result does not depend on table order.
    for (const NamedValue &m : kAlphaMethods)
        if (m.value == value) return m.name;
    return "unknown";
}
