/*
 * Parses the "#" directives found in OpenFlight node comments into an FltDirectives record, and
 * writes the "#dof_articulate" text for a degree-of-freedom record. split cuts the comment into
 * named directives, Scanner walks each directive's argument text, and one handler per directive
 * name fills its part of the record, printing a warning and counting an error on bad input.
 * flt_dof_directive writes only keywords that articulate accepts, so its text can be fed back
 * through flt_parse_directives.
 */
#include "engine/readers/directives.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/cmd/import.h"
#include "engine/core/message.h"
#include "formats/openflight.h"

namespace {

// One directive: its name, including the leading "#", and the rest of its line plus any
// continuation lines, each joined on with a space.
struct Directive {
    std::string name;  // "#articulate"
    std::string args;
};

// Lines beginning with "#" start directives; without nl_break the lines
// after one that do not begin with "#" continue it.
std::vector<Directive> split(const std::string &text, bool nl_break)
{
    std::vector<Directive> out;
    // Says whether a following plain line may still extend the last directive; it stays false
    // until the first directive, so text before that is dropped.
    bool open = false;
    size_t pos = 0;
    while (pos <= text.size()) {
        // Both "\r" and "\n" end a line, so a "\r\n" pair yields an empty line between them, which
        // is skipped like any blank line.
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t b = line.find_first_not_of(" \t");
        if (b != std::string::npos && line[b] == '#') {
            size_t e = line.find_first_of(" \t", b);
            Directive d;
            d.name = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
            if (e != std::string::npos) d.args = line.substr(e);
            out.push_back(std::move(d));
            open = !nl_break;
        } else if (open && b != std::string::npos) {
            out.back().args += " " + line;
        }
        // Stopping once a line ends at the text's end reads a last line without a break exactly
        // once.
        if (end == text.size()) break;
    }
    return out;
}

// A cursor over a directive's argument text; it holds a reference, so the string must outlive it.
// Every reader skips leading white space first and leaves `i` just after what it consumed.
struct Scanner {
    const std::string &s;
    size_t i = 0;

    void blanks()
    {
        while (i < s.size() && isspace((unsigned char)s[i])) i++;
    }
    bool at_end()
    {
        blanks();
        return i >= s.size();
    }
    // Letters, digits and underscores; returns an empty string, without moving past anything but
    // white space, when the next character is none of these.
    std::string word()
    {
        blanks();
        size_t b = i;
        while (i < s.size() && (isalnum((unsigned char)s[i]) || s[i] == '_')) i++;
        return s.substr(b, i - b);
    }
    // The rest of a token that is not a word (for messages).
    std::string token()
    {
        blanks();
        size_t b = i;
        while (i < s.size() && !isspace((unsigned char)s[i])) i++;
        return s.substr(b, i - b);
    }
    // Reads one float, allowing one comma before it, so "1, 2, 3" scans as three numbers; fails
    // without consuming a number on text strtod cannot read and on infinities and NaNs.
    bool number(double *v)
    {
        blanks();
        if (i < s.size() && s[i] == ',') {
            i++;
            blanks();
        }
        const char *start = s.c_str() + i;
        char *end = nullptr;
        double d = strtod(start, &end);
        if (end == start || !std::isfinite(d)) return false;
        i += size_t(end - start);
        *v = d;
        return true;
    }
    // "=(x, y, z)", "(x, y, z)", "= x y z" or "x, y, z".
    bool triple(double v[3])
    {
        blanks();
        if (i < s.size() && s[i] == '=') i++;
        blanks();
        bool paren = i < s.size() && s[i] == '(';
        if (paren) i++;
        for (int k = 0; k < 3; k++)
            if (!number(&v[k])) return false;
        // The closing ")" is demanded only when "(" was seen, so "(1 2 3" fails, while "1 2 3)"
        // leaves the ")" for the next keyword, which then reports it as invalid.
        if (paren) {
            blanks();
            if (i >= s.size() || s[i] != ')') return false;
            i++;
        }
        return true;
    }
};

// Reads keyword–triple pairs until the text ends, storing each triple and setting the keyword's
// flag. It stops at the first unknown keyword or bad triple with one warning and returns 1; values
// read before that stay in `a`, and `present` is set in every case.
int articulate(const Directive &d, const std::string &node, FltDirectiveArticulation &a)
{
    Scanner sc{d.args};
    a.present = true;
    while (!sc.at_end()) {
        size_t at = sc.i;
        std::string key = sc.word();
        double v[3];
        struct Target {
            const char *name;
            double *dest;
            bool *flag;
        };
        // The minmax keywords land here first; only their first two values are copied into rot_min
        // and rot_max.
        double rot_pair[3];
        Target targets[] = {
            {"position", a.position, &a.has_position}, {"xaxis", a.axis[0], &a.has_axes},
            {"yaxis", a.axis[1], &a.has_axes},         {"zaxis", a.axis[2], &a.has_axes},
            {"pos_min", a.pos_min, &a.has_pos_min},    {"pos_max", a.pos_max, &a.has_pos_max},
            {"pos_init", a.pos_init, nullptr},         {"pos_inc", a.pos_inc, nullptr},
            {"rotx_minmax", rot_pair, &a.has_rot[0]},  {"roty_minmax", rot_pair, &a.has_rot[1]},
            {"rotz_minmax", rot_pair, &a.has_rot[2]},  {"rot_init", a.rot_init, nullptr},
            {"rot_inc", a.rot_inc, nullptr},           {"scale_min", a.scale_min, &a.has_scale_min},
            {"scale_max", a.scale_max, &a.has_scale_max}, {"scale_init", a.scale_init, nullptr},
            {"scale_inc", a.scale_inc, nullptr},
        };
        const Target *t = nullptr;
        for (const Target &c : targets)
            if (key == c.name) t = &c;
        if (!t) {
            // Rewinding lets a non-word such as ")" or "=5" be reported whole through token().
            sc.i = at;
            std::string bad = key.empty() ? sc.token() : key;
            G_msg(stderr, G_MSG_SEV_WARNING, 0, "mgl_link: %s: invalid keyword: %s\n", node.c_str(), bad.c_str());
            return 1;
        }
        if (!sc.triple(v)) {
            G_msg(stderr, G_MSG_SEV_WARNING, 0, "mgl_link: %s: %s %s: Illegal floating point triple\n", node.c_str(),
                  d.name.c_str(), key.c_str());
            return 1;
        }
        // Every target holds three doubles, matching sizeof v.
        memcpy(t->dest, v, sizeof v);
        if (t->flag) *t->flag = true;
        if (t->dest == rot_pair) {
            // rotx_minmax sits at index 8 of targets, so roty_minmax (index 9) gives axis 1.
            int axis = int(t - targets) - 8;  // rotx, roty, rotz follow in order
            a.rot_min[axis] = v[0];
            a.rot_max[axis] = v[1];
        }
    }
    return 0;
}

// Accepts "method", an optional "=", then either a name from `names` in any case or its index
// 0..6; the position of the name is the value stored, so "method=AF_BF" and "method 4" both give
// 4. A later "method" overrides an earlier one; any other keyword or value warns and returns 1.
int alpha_method(const Directive &d, const std::string &node, int *method)
{
    static const char *const names[] = {"unset", "none", "af", "bf", "af_bf", "msalpha", "af_msalpha"};
    Scanner sc{d.args};
    while (!sc.at_end()) {
        std::string key = sc.word();
        if (key != "method") {
            G_msg(stderr, G_MSG_SEV_WARNING, 0, "mgl_link: %s: invalid keyword: %s\n", node.c_str(),
                  key.empty() ? sc.token().c_str() : key.c_str());
            return 1;
        }
        sc.blanks();
        if (sc.i < sc.s.size() && sc.s[sc.i] == '=') sc.i++;
        std::string value = sc.token();
        int found = -1;
        for (int k = 0; k < 7; k++)
            if (!strcasecmp(value.c_str(), names[k])) found = k;
        if (found < 0) {
            char *end = nullptr;
            long n = strtol(value.c_str(), &end, 10);
            // *end rejects trailing text such as "4x"; the empty check is needed because strtol on
            // "" leaves end at a terminating zero.
            if (value.empty() || *end || n < 0 || n > 6) {
                G_msg(stderr, G_MSG_SEV_WARNING, 0, "mgl_link: %s: Illegal integer value\n", node.c_str());
                return 1;
            }
            found = int(n);
        }
        *method = found;
    }
    return 0;
}

// Pulse lists: floats (durations); light points are drawn steady, so they
// are only checked.
int pulses(const Directive &d, const std::string &node)
{
    Scanner sc{d.args};
    while (!sc.at_end()) {
        double v;
        // Returns 1 at the first token that is not a finite float.
        if (!sc.number(&v)) {
            G_msg(stderr, G_MSG_SEV_WARNING, 0, "mgl_link: %s: Illegal floating point value\n", node.c_str());
            return 1;
        }
    }
    return 0;
}

// Builds a right-handed orthonormal frame from the record's origin, a point on its x axis and a
// point in its xy plane: x is the normalised direction to the x point, z is x × (plane point −
// origin) normalised, and y is z × x. Example: origin (0,0,0), x point (2,0,0), plane point
// (0,3,0) give the file axes. When either point is all -1e8 or a direction has near-zero length,
// `axis` keeps what the caller put there.
void frame_axes(const FltDof &dof, double axis[3][3])
{
    const double *o = dof.origin, *px = dof.x_axis_point, *pxy = dof.xy_plane_point;
    auto unset = [](const double *p) { return p[0] == -1e8 && p[1] == -1e8 && p[2] == -1e8; };
    double x[3], xy[3], z[3], y[3];
    for (int k = 0; k < 3; k++) x[k] = px[k] - o[k], xy[k] = pxy[k] - o[k];
    auto norm = [](double *v) {
        double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l < 1e-12) return false;
        for (int k = 0; k < 3; k++) v[k] /= l;
        return true;
    };
    auto cross = [](const double *a, const double *b, double *out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    if (unset(px) || unset(pxy) || !norm(x)) return;  // identity frame
    cross(x, xy, z);
    if (!norm(z)) return;
    cross(z, x, y);
    for (int k = 0; k < 3; k++) axis[0][k] = x[k], axis[1][k] = y[k], axis[2][k] = z[k];
}

} // namespace

// Each directive adds at most one error. "#geometry" and "#outline" only set flags, "#real3d",
// "#composition" and "#text" are accepted and ignored, and any other name counts as an error.
// Fields of `out` that no directive in the comment sets keep their values.
int flt_parse_directives(const std::string &comment, const std::string &node, bool nl_break, FltDirectives *out)
{
    int errors = 0;
    for (const Directive &d : split(comment, nl_break)) {
        const std::string &n = d.name;
        if (n == "#articulate" || n == "#dof_articulate") errors += articulate(d, node, out->articulation);
        else if (n == "#alpha_method") errors += alpha_method(d, node, &out->alpha_method);
        else if (n == "#geometry") out->geometry = true;
        else if (n == "#outline") out->outline = true;
        else if (n == "#lts_pulses") errors += pulses(d, node);
        else if (n == "#real3d" || n == "#composition" || n == "#text") continue;
        else {
            G_msg(stderr, G_MSG_SEV_WARNING, 0, "mgl_link: Illegal Multigen directive: %s in %s\n", n.c_str(),
                  node.c_str());
            errors++;
        }
    }
    return errors;
}

std::string flt_dof_directive(const FltDof &dof)
{
    // Identity default, kept when frame_axes cannot build a frame.
    double axis[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    frame_axes(dof, axis);
    std::string s = "#dof_articulate";
    char buf[160];
    auto put = [&](const char *key, double a, double b, double c) {
        snprintf(buf, sizeof buf, " %s=(%.9g, %.9g, %.9g)", key, a, b, c);
        s += buf;
    };
    put("position", dof.origin[0], dof.origin[1], dof.origin[2]);
    put("xaxis", axis[0][0], axis[0][1], axis[0][2]);
    put("yaxis", axis[1][0], axis[1][1], axis[1][2]);
    put("zaxis", axis[2][0], axis[2][1], axis[2][2]);
    const uint32_t f = dof.flags;
    // An axis without its limit flag is free: very wide limits.
    const double free_limit = 1e30;
    // Bits 0x80000000, 0x40000000 and 0x20000000 mark x, y and z translation limits; when none is
    // set, pos_min and pos_max are omitted, so the parsed articulation keeps has_pos_min and
    // has_pos_max false.
    bool pos_limited = f & 0xE0000000u;
    auto limited = [&](uint32_t bit) { return (f & bit) != 0; };
    put("pos_init", dof.translate[0].current, dof.translate[1].current, dof.translate[2].current);
    if (pos_limited) {
        const uint32_t bits[3] = {0x80000000u, 0x40000000u, 0x20000000u};
        double lo[3], hi[3];
        for (int k = 0; k < 3; k++) {
            // A limited axis's range is widened to contain the current value (min 0, max 10,
            // current 12 gives 0..12); an unlimited axis beside a limited one gets ±1e30.
            lo[k] = limited(bits[k]) ? std::min(dof.translate[k].min, dof.translate[k].current) : -free_limit;
            hi[k] = limited(bits[k]) ? std::max(dof.translate[k].max, dof.translate[k].current) : free_limit;
        }
        put("pos_min", lo[0], lo[1], lo[2]);
        put("pos_max", hi[0], hi[1], hi[2]);
    }
    put("pos_inc", dof.translate[0].increment, dof.translate[1].increment, dof.translate[2].increment);
    const char *rot_keys[3] = {"rotx_minmax", "roty_minmax", "rotz_minmax"};
    const uint32_t rot_bits[3] = {0x10000000u, 0x08000000u, 0x04000000u};
    // Written only for limited axes; the trailing 0 fills the unused third value of the minmax
    // triple.
    for (int k = 0; k < 3; k++)
        if (limited(rot_bits[k]))
            put(rot_keys[k], std::min(dof.rotate[k].min, dof.rotate[k].current),
                std::max(dof.rotate[k].max, dof.rotate[k].current), 0);
    put("rot_init", dof.rotate[0].current, dof.rotate[1].current, dof.rotate[2].current);
    put("rot_inc", dof.rotate[0].increment, dof.rotate[1].increment, dof.rotate[2].increment);
    // Scales of 0 (never set) mean 1.
    auto sc = [](double v) { return v == 0 ? 1.0 : v; };
    put("scale_init", sc(dof.scale[0].current), sc(dof.scale[1].current), sc(dof.scale[2].current));
    // Same scheme as translation with the scale bits; the current value goes through sc before
    // widening, so an unset scale of 0 counts as 1.
    if (f & 0x03800000u) {
        const uint32_t bits[3] = {0x02000000u, 0x01000000u, 0x00800000u};
        double lo[3], hi[3];
        for (int k = 0; k < 3; k++) {
            lo[k] = limited(bits[k]) ? std::min(dof.scale[k].min, sc(dof.scale[k].current)) : -free_limit;
            hi[k] = limited(bits[k]) ? std::max(dof.scale[k].max, sc(dof.scale[k].current)) : free_limit;
        }
        put("scale_min", lo[0], lo[1], lo[2]);
        put("scale_max", hi[0], hi[1], hi[2]);
    }
    put("scale_inc", dof.scale[0].increment, dof.scale[1].increment, dof.scale[2].increment);
    return s;
}
