/*
 * Expands file specifications in three stages: a leading tilde becomes HOME, variable references
 * are substituted recursively (with multi-word values turned into brace lists), and brace
 * alternatives are then enumerated into candidate names. An Expansion record is threaded through
 * every stage. It carries the options, the lookup routine, the first error and running counts, so
 * the limits on text, candidates and brace steps apply to the whole call. Each finished candidate
 * can be filtered by a non-blocking open probe, and the search can stop at the first one kept.
 * Public wrappers hand the result back as vectors, G_malloc lists or caller buffers, and the
 * texture and model searches build a specification from a search path before taking its first
 * match.
 */
#include "engine/cmd/filespec.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/cmd/lexer.h"
#include "engine/core/memory.h"
#include "engine/core/message.h"

namespace {

// Stands in the expanded text for an undefined variable under option 4; a
// candidate holding it belongs to a dropped alternative.
constexpr char kUndefined = '\x01';
// Counts brace groups resolved along one path, sequential or nested: "{a,b}{c,d}" reaches depth 2
// at each finished candidate.
constexpr int kMaxBraceDepth = 100;
// Counts calls to generate across the whole expansion, so work stays bounded even when every
// candidate is dropped.
constexpr size_t kMaxBraceSteps = 1 << 20;

// One expansion in progress.
struct Expansion {
    int options;
    GVU_EfsLookup lookup;
    std::string_view spec;  // as given, for messages
    // First error code only; fail never overwrites it while the recursion unwinds.
    int error = 0;
    // Dropped candidates count too, so an expansion made entirely of undefined alternatives still
    // hits the limit.
    size_t candidates = 0;  // produced so far, kept or not
    // Total length of all emitted candidates, dropped ones included, checked against
    // GVU_EFS_MAX_TEXT.
    size_t bytes = 0;
    size_t steps = 0;
};

// from and to are used only by the 's' kind.
struct Modifier {
    char kind;  // h t r e s
    bool global;
    std::string from, to;
};

void report(const Expansion &ex, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Formats twice, once to measure and once to write, restarting the va_list in between; the text
// then goes out through "%s" so it is not read as a format again.
void report(const Expansion &ex, const char *format, ...)
{
    if (!(ex.options & GVU_EFS_REPORT)) return;
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n < 0) return;
    std::string text((size_t)n + 1, '\0');
    va_start(ap, format);
    vsnprintf(text.data(), text.size(), format, ap);
    va_end(ap);
    text.pop_back();
    G_msg(stderr, G_MSG_SEV_ERROR, 0, "%s", text.c_str());
}

// Always returns false so callers can write "return fail(...)"; later codes are ignored once one
// is set.
bool fail(Expansion &ex, int code)
{
    if (!ex.error) ex.error = code;
    return false;
}

bool fail_memory(Expansion &ex)
{
    // Without formatting: this may run when allocation has just failed.
    if (ex.options & GVU_EFS_REPORT) G_msg(stderr, G_MSG_SEV_ERROR, 0, "efs: memory allocation failure\n");
    return fail(ex, GVU_EFS_ERR_MEMORY);
}

// An expansion larger than the limits: reported as such (a long
// specification by its start), with the code of exhausted memory that
// callers know.
bool fail_limit(Expansion &ex, const char *what, size_t limit)
{
    // Long specifications are shown by their first 200 characters followed by "...".
    constexpr size_t kShown = 200;
    bool cut = ex.spec.size() > kShown;
    report(ex, "efs: expansion of %.*s%s gives more than %zu %s\n", (int)std::min(ex.spec.size(), kShown),
           ex.spec.data(), cut ? "..." : "", limit, what);
    return fail(ex, GVU_EFS_ERR_MEMORY);
}

const char *lookup(const Expansion &ex, const std::string &name)
{
    // With no lookup routine, the process environment is read.
    return ex.lookup ? ex.lookup(name.c_str()) : getenv(name.c_str());
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_separator(char c) { return c == '/' || c == '\\'; }

// Parses the colon modifiers starting at text[j]. Unbraced references take a
// colon only when a letter follows it (so "$DIR:/x" keeps its colon).
bool parse_modifiers(Expansion &ex, std::string_view text, size_t &j, char closer, const std::string &name,
                     std::vector<Modifier> &mods)
{
    size_t n = text.size();
    // Modifiers chain and apply in the order written: "${F:t:r}" on "a/b.c" gives "b".
    while (j < n && text[j] == ':') {
        if (!closer && !(j + 1 < n && is_letter(text[j + 1]))) break;
        size_t at = j++;
        // The message shows the text from the colon up to the closer, or to the end for an
        // unbraced reference.
        auto bad = [&]() {
            size_t end = closer ? text.find(closer, at) : std::string_view::npos;
            std::string shown(text.substr(at, end == std::string_view::npos ? end : end - at));
            report(ex, "invalid colon modifier syntax: \"%s\" which follows \"%s\" within \"%.*s\"\n", shown.c_str(),
                   name.c_str(), (int)ex.spec.size(), ex.spec.data());
            return fail(ex, GVU_EFS_ERR_SYNTAX);
        };
        Modifier m{0, false, {}, {}};
        char c = j < n ? text[j] : 0;
        // "g" is valid only before "s"; ":gh" is a syntax error.
        if (c == 'g') {
            m.global = true;
            c = ++j < n ? text[j] : 0;
            if (c != 's') return bad();
        }
        if (c == 'h' || c == 't' || c == 'r' || c == 'e') {
            j++;
        } else if (c == 's') {
            if (++j >= n) return bad();
            // Any character serves as delimiter (":s|a|b|" works), with no escape, so from and to
            // cannot contain it; the closing delimiter is required.
            char delimiter = text[j++];
            size_t a = text.find(delimiter, j);
            if (a == std::string_view::npos) return bad();
            size_t b = text.find(delimiter, a + 1);
            if (b == std::string_view::npos) return bad();
            m.from = text.substr(j, a - j);
            m.to = text.substr(a + 1, b - a - 1);
            j = b + 1;
        } else {
            return bad();
        }
        m.kind = c;
        mods.push_back(std::move(m));
    }
    return true;
}

// Replaces `from` by `to` in v (the first occurrence, or all), in one pass.
// False, with v unchanged, when the result would exceed the text limit.
bool substitute(const Modifier &m, std::string &v)
{
    // First pass counts non-overlapping matches; without global, count is at most 1.
    size_t count = 0;
    for (size_t at = v.find(m.from); at != std::string::npos; at = v.find(m.from, at + m.from.size())) {
        count++;
        if (!m.global) break;
    }
    if (count == 0) return true;
    // Length without the matched parts. The division keeps the limit check free of overflow.
    // Example: "aXbXc" with :gs/X/YY/ gives count 2 and size 3, so the new length is 3+2*2=7.
    size_t size = v.size() - count * m.from.size();
    if (m.to.size() > (GVU_EFS_MAX_TEXT - std::min(size, GVU_EFS_MAX_TEXT)) / count) return false;
    std::string out;
    out.reserve(size + count * m.to.size());
    size_t done = 0;
    // Second pass finds the same positions again, because both passes resume after each match.
    for (size_t i = 0; i < count; i++) {
        size_t at = v.find(m.from, done);
        out.append(v, done, at - done);
        out += m.to;
        done = at + m.from.size();
    }
    out.append(v, done, std::string::npos);
    v = std::move(out);
    return true;
}

bool apply_modifier(const Modifier &m, std::string &v)
{
    // An extension counts only when its dot lies in the last component: ":r" leaves "a.b/c"
    // unchanged, turns "x/y.tar.gz" into "x/y.tar", and ":e" gives "gz".
    size_t sep = v.find_last_of("/\\");
    size_t leaf = sep == std::string::npos ? 0 : sep + 1;
    size_t dot = v.rfind('.');
    bool has_ext = dot != std::string::npos && dot >= leaf;
    switch (m.kind) {
    case 'h':
        // ":h" on a name without separator leaves it unchanged; ":t" on "a/b/" gives "".
        if (sep != std::string::npos) v.resize(sep);
        break;
    case 't': v.erase(0, leaf); break;
    case 'r':
        if (has_ext) v.resize(dot);
        break;
    case 'e': v = has_ext ? v.substr(dot + 1) : std::string(); break;
    // An empty from leaves the value unchanged, which keeps find("") from matching at every
    // position.
    case 's': return m.from.empty() || substitute(m, v);
    }
    return true;
}

// Modifiers apply to the text of a word; a word from a dropped alternative
// stays marked whatever the modifiers cut away. False when a substitution
// would make the word longer than the text limit.
bool apply_modifiers(const std::vector<Modifier> &mods, std::string &word)
{
    if (mods.empty()) return true;
    // The marker is taken out before the modifiers so ":t" or ":r" cannot cut it away. It is put
    // back at the front so emit still drops the word.
    bool marked = word.find(kUndefined) != std::string::npos;
    if (marked) std::erase(word, kUndefined);
    for (const Modifier &m : mods)
        if (!apply_modifier(m, word)) return false;
    if (marked) word.insert(word.begin(), kUndefined);
    return true;
}

bool expand_vars(Expansion &ex, std::string_view text, int depth, std::string &out);

// Appends the value of one reference: expanded recursively, its blank- or
// ";"-separated words turned into a brace list, modifiers applied per word.
bool substitute_variable(Expansion &ex, const std::string &name, const std::vector<Modifier> &mods, int depth,
                         std::string &out)
{
    const char *raw = lookup(ex, name);
    if (!raw) {
        // The marker alone is appended, with no modifiers applied, so the candidate containing it
        // is dropped later.
        if (ex.options & GVU_EFS_UNDEFINED_OK) {
            out += kUndefined;
            return true;
        }
        report(ex, "efs: env variable \"%s\" had no translation during expansion of %.*s\n", name.c_str(),
               (int)ex.spec.size(), ex.spec.data());
        return fail(ex, GVU_EFS_ERR_SYNTAX);
    }
    // depth counts variables whose values refer to further variables; a self-referencing variable
    // ends here with a syntax error.
    if (depth + 1 > GVU_EFS_MAX_DEPTH) {
        report(ex, "efs: maximum recursion depth exceeded\n");
        return fail(ex, GVU_EFS_ERR_SYNTAX);
    }
    std::string value(raw);
    std::string expanded;
    // The value is expanded in turn, so a variable holding "$OTHER" resolves fully before
    // splitting.
    if (!expand_vars(ex, value, depth + 1, expanded)) return false;

    std::vector<std::string> words;
    // Separators are whitespace and ";". Empty runs are skipped, so "a;;b " gives "{a,b}", and a
    // blank or empty value appends nothing.
    if (expanded.find_first_of(" \t\n\r\v\f;") == std::string::npos) {
        words.push_back(std::move(expanded));
    } else {
        size_t i = 0;
        while (i < expanded.size()) {
            size_t end = expanded.find_first_of(" \t\n\r\v\f;", i);
            if (end == std::string::npos) end = expanded.size();
            if (end > i) words.push_back(expanded.substr(i, end - i));
            i = end + 1;
        }
    }
    for (std::string &w : words)
        if (!apply_modifiers(mods, w)) return fail_limit(ex, "characters", GVU_EFS_MAX_TEXT);
    if (words.size() == 1) {
        out += words[0];
    } else if (words.size() > 1) {
        out += '{';
        for (size_t i = 0; i < words.size(); i++) {
            if (i) out += ',';
            out += words[i];
        }
        out += '}';
    }
    return true;
}

bool expand_vars(Expansion &ex, std::string_view text, int depth, std::string &out)
{
    size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        size_t dollar = text.find('$', i);
        // Text before each "$" is copied unchanged.
        out.append(text.substr(i, dollar == std::string_view::npos ? n - i : dollar - i));
        if (dollar == std::string_view::npos) break;
        size_t j = dollar + 1;
        char closer = 0;
        // "${" closes with "}" and "$(" with ")"; the closer is needed after any modifiers.
        if (j < n && (text[j] == '{' || text[j] == '(')) closer = text[j++] == '{' ? '}' : ')';
        size_t name_start = j;
        while (j < n && GVI_lex_is_name_char(text[j])) j++;
        std::string name(text.substr(name_start, j - name_start));
        if (!closer && name.empty()) {  // a dollar sign that starts no reference
            out += '$';
            i = dollar + 1;
            continue;
        }
        std::vector<Modifier> mods;
        if (!parse_modifiers(ex, text, j, closer, name, mods)) return false;
        if (closer) {
            if (j >= n || text[j] != closer) {
                report(ex, "efs: missing \"%c\" following name %s of %.*s\n", closer, name.c_str(),
                       (int)ex.spec.size(), ex.spec.data());
                return fail(ex, GVU_EFS_ERR_SYNTAX);
            }
            j++;
        }
        if (!substitute_variable(ex, name, mods, depth, out)) return false;
        // Checked after each reference so that a runaway value stops early instead of at the end.
        if (out.size() > GVU_EFS_MAX_TEXT) return fail_limit(ex, "characters", GVU_EFS_MAX_TEXT);
        i = j;
    }
    return true;
}

// A leading "~" or "~/" stands for HOME.
bool expand_tilde(Expansion &ex, std::string_view spec, std::string &out)
{
    if (spec.empty() || spec[0] != '~') {
        out.assign(spec);
        return true;
    }
    // HOME replaces only the tilde: with HOME=/h, "~/x" becomes "/h/x".
    if (spec.size() == 1 || is_separator(spec[1])) {
        const char *home = lookup(ex, "HOME");
        if (!home) {
            if (ex.options & GVU_EFS_UNDEFINED_OK) {
                // An undefined HOME under option 4 marks the whole specification, so every
                // candidate from it is dropped.
                out = kUndefined;
            } else {
                report(ex, "efs: env variable \"%s\" had no translation during expansion of %.*s\n", "HOME",
                       (int)ex.spec.size(), ex.spec.data());
                return fail(ex, GVU_EFS_ERR_SYNTAX);
            }
        } else {
            out = home;
        }
        out.append(spec.substr(1));
        return true;
    }
    // The "~user" form is rejected.
    if (GVI_lex_is_name_char(spec[1])) {
        report(ex, "efs: No support for ~ followed by name while expanding file spec %.*s\n", (int)spec.size(),
               spec.data());
        return fail(ex, GVU_EFS_ERR_SYNTAX);
    }
    // Any other tilde form, such as "~.", is reported up to its first separator.
    size_t end = spec.find_first_of("/\\");
    int len = (int)(end == std::string_view::npos ? spec.size() : end);
    report(ex, "efs: invalid syntax in tilde string: \"%.*s\"\n", len, spec.data());
    return fail(ex, GVU_EFS_ERR_SYNTAX);
}

// Detects only an unclosed "{"; a "}" with nothing open is not an error and stays in the name as
// text.
bool braces_balanced(std::string_view s)
{
    int depth = 0;
    for (char c : s) {
        if (c == '{') depth++;
        else if (c == '}' && depth > 0) depth--;
    }
    return depth == 0;
}

// Returns the index of the "}" that closes the "{" at open, or npos.
size_t matching_brace(std::string_view s, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < s.size(); i++) {
        if (s[i] == '{') depth++;
        else if (s[i] == '}' && --depth == 0) return i;
    }
    return std::string_view::npos;
}

// Commas inside nested groups stay in their alternative: "a,{b,c},d" gives "a", "{b,c}", "d".
// Empty alternatives are kept, so "{,x}" yields "" and "x".
std::vector<std::string_view> split_alternatives(std::string_view inside)
{
    std::vector<std::string_view> alts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < inside.size(); i++) {
        if (inside[i] == '{') depth++;
        else if (inside[i] == '}' && depth > 0) depth--;
        else if (inside[i] == ',' && depth == 0) {
            alts.push_back(inside.substr(start, i - start));
            start = i + 1;
        }
    }
    alts.push_back(inside.substr(start));
    return alts;
}

// One finished candidate: dropped, tested, kept. Returns false to stop.
bool emit(Expansion &ex, const std::string &candidate, std::vector<std::string> &out)
{
    // Counted before any dropping, so the limits bound every candidate produced.
    ex.bytes += candidate.size();
    if (++ex.candidates > GVU_EFS_MAX_CANDIDATES) return fail_limit(ex, "file names", GVU_EFS_MAX_CANDIDATES);
    if (ex.bytes > GVU_EFS_MAX_TEXT) return fail_limit(ex, "characters of file names", GVU_EFS_MAX_TEXT);
    // Candidates from undefined alternatives are dropped silently.
    if (candidate.find(kUndefined) != std::string::npos) return true;
    if (ex.options & GVU_EFS_EXISTS) {
        std::string native = GVU_efs_native_path(candidate);
        int err = GVU_efs_probe(native.c_str());
        // A missing file is not an error. Any other failure, including EISDIR from GVU_efs_probe,
        // is reported and the candidate skipped.
        if (err == ENOENT || err == ENOTDIR) return true;  // no such file
        if (err) {
            report(ex, "efs: file %s: %s\n", candidate.c_str(), strerror(err));
            return true;
        }
        // The kept form uses "/" separators.
        out.push_back(std::move(native));
    } else {
        out.push_back(candidate);
    }
    // Returning false under option 2 stops generate without setting an error, so expand_all
    // returns 1.
    return !(ex.options & GVU_EFS_FIRST);
}

// Produces every combination of the brace groups in `pieces` (processed from
// the back), in the order written with the leftmost group varying slowest.
bool generate(Expansion &ex, std::vector<std::string_view> pieces, std::string &prefix, int depth,
              std::vector<std::string> &out)
{
    if (depth > kMaxBraceDepth) {
        report(ex, "efs: maximum recursion depth exceeded\n");
        return fail(ex, GVU_EFS_ERR_SYNTAX);
    }
    if (++ex.steps > kMaxBraceSteps) return fail_limit(ex, "brace combinations", kMaxBraceSteps);
    // prefix is shared across the recursion and cut back to this length on every return, so
    // sibling alternatives start from the same text.
    size_t saved = prefix.size();
    // pieces is a stack with the next piece at the back. For "x{a,b}y": "x" is appended and "y"
    // pushed, then "a" is pushed on a copy, giving "xay", then "xby".
    while (!pieces.empty()) {
        std::string_view piece = pieces.back();
        pieces.pop_back();
        size_t open = piece.find('{');
        if (open == std::string_view::npos) {
            prefix.append(piece);
            continue;
        }
        prefix.append(piece.substr(0, open));
        size_t close = matching_brace(piece, open);
        if (close == std::string_view::npos) {
            report(ex, "\"{\" without matching \"}\"\n");
            prefix.resize(saved);
            return fail(ex, GVU_EFS_ERR_SYNTAX);
        }
        std::string_view rest = piece.substr(close + 1);
        // The rest is pushed before the alternative, so the alternative is processed first and
        // written order is kept.
        if (!rest.empty()) pieces.push_back(rest);
        for (std::string_view alt : split_alternatives(piece.substr(open + 1, close - open - 1))) {
            // Each alternative gets its own copy of the remaining stack.
            std::vector<std::string_view> next = pieces;
            next.push_back(alt);
            if (!generate(ex, std::move(next), prefix, depth + 1, out)) {
                prefix.resize(saved);
                return false;
            }
        }
        prefix.resize(saved);
        return true;
    }
    // Stack empty: prefix is one finished candidate.
    bool go = emit(ex, prefix, out);
    prefix.resize(saved);
    return go;
}

int expand_all(std::string_view spec, int options, GVU_EfsLookup lookup_routine, std::vector<std::string> &out)
{
    out.clear();
    Expansion ex{options, lookup_routine, spec};
    try {
        std::string text, vars;
        if (!expand_tilde(ex, spec, text)) return ex.error;
        if (!expand_vars(ex, text, 0, vars)) return ex.error;
        // Checked on the whole text first, so an unclosed "{" fails before any candidate is
        // probed.
        if (!braces_balanced(vars)) {
            report(ex, "\"{\" without matching \"}\"\n");
            return GVU_EFS_ERR_SYNTAX;
        }
        std::string prefix;
        // The result is ignored: false means either a stop at the first match or an error already
        // stored in ex.error.
        generate(ex, {std::string_view(vars)}, prefix, 0, out);
    } catch (const std::bad_alloc &) {
        fail_memory(ex);
    }
    if (ex.error) {
        out.clear();
        return ex.error;
    }
    return (int)out.size();
}

// Variables (and, for file specifications, the tilde) with undefined
// variables expanding to nothing.
int expand_text(std::string_view text, int options, GVU_EfsLookup lookup_routine, bool tilde, std::string &out)
{
    // Braces stay as written here, but a multi-word value still becomes "{a,b}" text.
    out.clear();
    Expansion ex{options, lookup_routine, text};
    try {
        std::string after_tilde;
        if (tilde) {
            if (!expand_tilde(ex, text, after_tilde)) return ex.error;
            // text now views after_tilde, which lives until the end of the try block.
            text = after_tilde;
        }
        if (!expand_vars(ex, text, 0, out)) {
            out.clear();
            return ex.error;
        }
        // Markers exist only under option 4, since without it an undefined variable fails; erasing
        // them makes such variables expand to nothing.
        std::erase(out, kUndefined);
    } catch (const std::bad_alloc &) {
        out.clear();
        fail_memory(ex);
        return ex.error;
    }
    return (int)out.size();
}

// Absolute means a leading separator or a drive form such as "C:/" or "c:\".
bool is_absolute(std::string_view name)
{
    if (!name.empty() && is_separator(name[0])) return true;
    return name.size() >= 3 && is_letter(name[0]) && name[1] == ':' && is_separator(name[2]);
}

// "dig000.3df" -> "dig000.{3df,3df_e}": the extension as written, then with "_e".
std::string with_extension_alternatives(std::string_view name)
{
    size_t sep = name.find_last_of("/\\");
    size_t leaf = sep == std::string_view::npos ? 0 : sep + 1;
    size_t dot = name.rfind('.');
    // Unchanged when the last component has no dot or ends in one: "dir.x/file" and "file." stay
    // as given.
    if (dot == std::string_view::npos || dot < leaf || dot + 1 == name.size()) return std::string(name);
    std::string_view ext = name.substr(dot + 1);
    std::string out(name.substr(0, dot + 1));
    out += '{';
    out.append(ext);
    out += ',';
    out.append(ext);
    out += "_e}";
    return out;
}

// "./a" and "././/a" become "a"; "../a" is unchanged.
std::string_view drop_leading_dot_slash(std::string_view name)
{
    while (name.size() >= 2 && name[0] == '.' && is_separator(name[1])) {
        name.remove_prefix(2);
        while (!name.empty() && is_separator(name[0])) name.remove_prefix(1);
    }
    return name;
}

bool has_top_level_comma(std::string_view s)
{
    int depth = 0;
    for (char c : s) {
        if (c == '{') depth++;
        else if (c == '}' && depth > 0) depth--;
        else if (c == ',' && depth == 0) return true;
    }
    return false;
}

} // namespace

int GVU_efs_expand(std::string_view spec, int options, GVU_EfsLookup lookup_routine, std::vector<std::string> &out)
{
    return expand_all(spec, options, lookup_routine, out);
}

int GVU_efs_expand(const char *spec, int options, GVU_EfsLookup lookup_routine, char ***list)
{
    // Set first so every error return leaves *list null.
    if (list) *list = nullptr;
    std::vector<std::string> found;
    // A null spec is treated as "", which produces one empty candidate unless option 1 drops it.
    int rc = expand_all(spec ? spec : "", options, lookup_routine, found);
    if (rc < 0 || !list) return rc;
    char **result = (char **)G_malloc((found.size() + 1) * sizeof(char *));
    // Strings are copied into G_malloc memory; the null entry ends the list for GVU_efs_free_list.
    for (size_t i = 0; i < found.size(); i++) result[i] = G_strdup(found[i].c_str());
    result[found.size()] = nullptr;
    *list = result;
    return rc;
}

void GVU_efs_free_list(char **list)
{
    if (!list) return;
    for (char **p = list; *p; p++) G_free(*p);
    G_free(list);
}

int GVU_efs_expand_first(const char *spec, int options, GVU_EfsLookup lookup_routine, char *found, size_t size)
{
    if (found && size) found[0] = '\0';
    std::vector<std::string> candidates;
    // Option 2 is forced, so expansion stops after the first kept candidate.
    int rc = expand_all(spec ? spec : "", options | GVU_EFS_FIRST, lookup_routine, candidates);
    if (rc <= 0) return rc;
    // size must include the terminating NUL: a 5-character path needs 6.
    if (!found || candidates[0].size() + 1 > size) {
        if (options & GVU_EFS_REPORT) G_msg(stderr, G_MSG_SEV_ERROR, 0, "efs: buffer too small\n");
        return GVU_EFS_ERR_BUFFER;
    }
    memcpy(found, candidates[0].c_str(), candidates[0].size() + 1);
    return 1;
}

int GVU_efs_expand_variables(std::string_view text, int options, GVU_EfsLookup lookup_routine, std::string &out)
{
    return expand_text(text, options, lookup_routine, true, out);
}

int GVU_efs_expand_variables(const char *text, int options, GVU_EfsLookup lookup_routine, char *out, size_t size)
{
    if (out && size) out[0] = '\0';
    std::string expanded;
    int rc = expand_text(text ? text : "", options, lookup_routine, true, expanded);
    if (rc < 0) return rc;
    // As above, the length plus its NUL must fit.
    if (!out || expanded.size() + 1 > size) {
        if (options & GVU_EFS_REPORT) G_msg(stderr, G_MSG_SEV_ERROR, 0, "efs: buffer length exceeded\n");
        return GVU_EFS_ERR_BUFFER;
    }
    memcpy(out, expanded.c_str(), expanded.size() + 1);
    // rc is the expanded length.
    return rc;
}

int GVU_efs_substitute(std::string_view text, int options, GVU_EfsLookup lookup_routine, std::string &out)
{
    return expand_text(text, options, lookup_routine, false, out);
}

std::string GVU_efs_native_path(std::string_view path)
{
    std::string native(path);
    for (char &c : native)
        if (c == '\\') c = '/';
    return native;
}

int GVU_efs_probe(const char *path)
{
    std::string native = GVU_efs_native_path(path ? path : "");
    // Non-blocking so that a FIFO or a terminal cannot stall the search.
    int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // The errno of the failed open is returned directly, e.g. ENOENT.
    if (fd < 0) return errno;
    struct stat st;
    int err = 0;
    // Opening a directory read-only succeeds, so fstat tells it apart and it is reported as
    // EISDIR.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) err = EISDIR;
    close(fd);
    return err;
}

int GVU_efs_texture_spec(const char *path, const char *name, std::string &spec)
{
    std::string_view plain = drop_leading_dot_slash(name ? name : "");
    if (is_absolute(plain)) {
        // Absolute names get no directories, only the extension alternatives.
        spec = with_extension_alternatives(plain);
        return 0;
    }
    std::string dirs;
    if (path) {
        dirs = path;
    } else {
        const char *txtpath = getenv("TXTPATH");
        // TXTPATH is referenced rather than copied, so it expands during the search: a value "a b"
        // gives "{a,b}/".
        dirs = txtpath && *txtpath ? "${TXTPATH}/" : GVU_EFS_TEXTURE_PATH;
    }
    std::string expanded;
    // Expanded only to measure; spec keeps the unexpanded text. When the expansion fails, the
    // check is skipped and the spec is still built.
    if (GVU_efs_expand_variables(dirs, GVU_EFS_UNDEFINED_OK, nullptr, expanded) >= 0 &&
        expanded.size() >= GVU_EFS_TEXTURE_PATH_MAX) {
        G_msg(stderr, G_MSG_SEV_ERROR, 0, "expansion of file path too long: %s from %.*s\n", dirs.c_str(),
              (int)plain.size(), plain.data());
        spec.clear();
        return GVU_EFS_ERR_BUFFER;
    }
    size_t sep = plain.find_last_of("/\\");
    if (sep != std::string_view::npos) {
        // With dirs "{.,x}/", "sub/t.rgb" gives "{sub/t.{rgb,rgb_e},{.,x}/t.{rgb,rgb_e}}".
        spec = "{" + with_extension_alternatives(plain) + "," + dirs +
               with_extension_alternatives(plain.substr(sep + 1)) + "}";
    } else {
        spec = dirs + with_extension_alternatives(plain);
    }
    return 0;
}

int GVU_efs_find_texture_in(const char *path, const char *name, char *found, size_t size)
{
    if (found && size) found[0] = '\0';
    // A name that is empty, or holds only "./" parts, finds nothing.
    if (!name || drop_leading_dot_slash(name).empty()) return 0;
    std::string spec;
    int rc = GVU_efs_texture_spec(path, name, spec);
    if (rc < 0) return rc;
    // Under GVU_EFS_ALL an undefined variable drops its directory instead of failing the search.
    return GVU_efs_expand_first(spec.c_str(), GVU_EFS_ALL, nullptr, found, size);
}

int GVU_efs_find_texture(const char *name, char *found, size_t size)
{
    return GVU_efs_find_texture_in(nullptr, name, found, size);
}

int GVU_efs_find_in_path(const char *path, const char *name, char *found, size_t size)
{
    if (found && size) found[0] = '\0';
    if (!name || !*name) return 0;
    std::string spec;
    // Absolute names, and any name without a path, are tried as given.
    if (is_absolute(name) || !path) spec = name;
    else if (has_top_level_comma(path)) spec = std::string("{") + path + "}" + name;
    else spec = std::string(path) + name;
    return GVU_efs_expand_first(spec.c_str(), GVU_EFS_ALL, nullptr, found, size);
}
