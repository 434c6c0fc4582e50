// Wavefront .obj and .mtl parsing: line statements (backslash continuation,
// CR LF, comments), vertex references in all four forms including negative
// ones, and material libraries with their map options.
#include "formats/obj.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Splits the text into logical lines (continuations joined) and calls
// `fn(line, number)` for each, with the number of its first physical line.
template <class Fn> void each_line(std::string_view text, Fn fn)
{
    std::string line;
    size_t pos = 0;
    int physical = 0, first = 1;
    while (pos < text.size()) {
        physical++;
        if (line.empty()) first = physical;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(pos, end - pos);
        // The CR is stripped before the backslash test, so continuations also work with CR LF line
        // endings.
        if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
        pos = end + 1;
        if (!part.empty() && part.back() == '\\') {
            line.append(part.substr(0, part.size() - 1));
            // The backslash becomes a blank, so tokens on either side of the break stay separate.
            line.push_back(' ');
            continue;
        }
        line.append(part);
        fn(line, first);
        line.clear();
    }
    // A continuation on the final line of the text would otherwise be lost, so it is delivered
    // here.
    if (!line.empty()) fn(line, first);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Whitespace-separated tokens of a line, without its comment.
std::vector<std::string> tokens(const std::string &line)
{
    std::vector<std::string> out;
    // Everything from the first '#' on is a comment, even inside a token. For example, "usemtl
    // a#b" gives the tokens usemtl and a.
    size_t i = 0, n = line.find('#');
    if (n == std::string::npos) n = line.size();
    while (i < n) {
        while (i < n && is_blank(line[i])) i++;
        size_t start = i;
        while (i < n && !is_blank(line[i])) i++;
        if (i > start) out.emplace_back(line, start, i - start);
    }
    return out;
}

// The text after the keyword, trimmed (names may contain blanks).
std::string rest_after_keyword(const std::string &line)
{
    size_t n = line.find('#');
    std::string s = line.substr(0, n);
    // Skips leading blanks, the keyword and the blanks after it. Inner blanks are kept and only
    // trailing ones are trimmed, so "  o  my part  " gives "my part".
    size_t i = 0;
    while (i < s.size() && is_blank(s[i])) i++;
    while (i < s.size() && !is_blank(s[i])) i++;
    while (i < s.size() && is_blank(s[i])) i++;
    size_t e = s.size();
    while (e > i && is_blank(s[e - 1])) e--;
    return s.substr(i, e - i);
}

bool to_float(const std::string &s, float *v)
{
    const char *p = s.c_str();
    char *end;
    float x = strtof(p, &end);
    // The whole token must be a number, so "1.5x" fails. On failure *v keeps its old value, and
    // callers rely on that value as the default.
    if (end == p || *end) return false;
    *v = x;
    return true;
}

bool to_int(const std::string &s, long *v)
{
    const char *p = s.c_str();
    char *end;
    long x = strtol(p, &end, 10);
    if (end == p) return false;
    *v = x;
    // Text after the digits is accepted only when it starts with '/', so "3/4" reads 3. For "3x"
    // the result is false, but *v has already been set to 3.
    return *end == 0 || *end == '/';
}

// Keywords in this list are reported as unsupported; any other unknown keyword gets the
// "unrecognized" warning.
const char *const UNSUPPORTED[] = {"bevel", "bmat", "c_interp", "cstype", "ctech", "curv", "curv2",
                                   "d_interp", "hole", "maplib", "param", "scrv", "shadow_obj", "stech",
                                   "step", "surf", "trace_obj", "trim", "usemap"};

// Resolves one index of a reference: 1-based, negative relative to `count`.
bool resolve(long idx, size_t count, int *out)
{
    // With count 4, index 1 gives 0 and 4 gives 3, while -1 gives 3 (the latest vertex) and -4
    // gives 0. The values 0, 5 and -5 fail. Because count covers only lines already read, forward
    // references fail.
    if (idx > 0 && size_t(idx) <= count) {
        *out = int(idx - 1);
        return true;
    }
    if (idx < 0 && size_t(-idx) <= count) {
        *out = int(long(count) + idx);
        return true;
    }
    return false;
}

} // namespace

int obj_parse(std::string_view text, std::string_view name_view, ObjMesh *out, FmtMessages *messages)
{
    std::string name(name_view);
    *out = ObjMesh{};
    // Group 0 exists from the start, so elements that come before any "g" still have a valid
    // group.
    out->groups.push_back({"default"});
    int group = 0, object = -1, material = -1, smoothing = 0;
    // Name lookups, so that files with many groups stay linear.
    std::map<std::vector<std::string>, int> group_index{{{"default"}, 0}};
    std::map<std::string, int> object_index, material_index;
    // Returns the index already recorded for a key, or appends the key to the mesh's list and
    // records its position. The map and the list must stay in step.
    auto index_of = [](auto &index, auto &list, const auto &key) {
        auto [it, added] = index.emplace(key, int(list.size()));
        if (added) list.push_back(key);
        return it->second;
    };
    bool has_colors = false;
    each_line(text, [&](const std::string &line, int line_no) {
        std::vector<std::string> t = tokens(line);
        if (t.empty()) return;
        const std::string &key = t[0];
        if (key == "v") {
            float xyz[3] = {0, 0, 0}, rgb[3] = {1, 1, 1};
            for (size_t i = 0; i < 3 && i + 1 < t.size(); i++) to_float(t[i + 1], &xyz[i]);
            bool colored = t.size() >= 7;
            if (colored)
                for (size_t i = 0; i < 3; i++) to_float(t[i + 4], &rgb[i]);
            // The first coloured vertex gives every earlier vertex white (1,1,1), so colors stays
            // parallel to positions at 3 floats per vertex. After that, uncoloured vertices get
            // white too.
            if (colored && !has_colors) {
                has_colors = true;
                out->colors.assign(out->positions.size(), 1.0f);
            }
            out->positions.insert(out->positions.end(), xyz, xyz + 3);
            if (has_colors) out->colors.insert(out->colors.end(), rgb, rgb + 3);
        } else if (key == "vt") {
            float uvw[3] = {0, 0, 0};
            for (size_t i = 0; i < 3 && i + 1 < t.size(); i++) to_float(t[i + 1], &uvw[i]);
            out->texcoords.insert(out->texcoords.end(), uvw, uvw + 3);
        } else if (key == "vn") {
            float n[3] = {0, 0, 0};
            for (size_t i = 0; i < 3 && i + 1 < t.size(); i++) to_float(t[i + 1], &n[i]);
            out->normals.insert(out->normals.end(), n, n + 3);
        } else if (key == "f" || key == "l" || key == "p") {
            // A statement needs at least 3 corners for a face, 2 for a line and 1 for a point;
            // with fewer tokens it is invalid.
            size_t min = key == "f" ? 3 : key == "l" ? 2 : 1;
            ObjElement e;
            e.kind = uint8_t(key[0]);
            e.first = uint32_t(out->refs.size());
            e.group = group;
            e.object = object;
            e.material = material;
            e.smoothing = smoothing;
            bool ok = t.size() >= min + 1;
            for (size_t i = 1; i < t.size() && ok; i++) {
                // v, v/vt, v//vn or v/vt/vn
                ObjRef r;
                const std::string &s = t[i];
                size_t a = s.find('/');
                long idx;
                // Indices resolve against the array sizes at this point, divided by 3 to count
                // vertices.
                ok = to_int(s.substr(0, a), &idx) && resolve(idx, out->positions.size() / 3, &r.v);
                if (ok && a != std::string::npos) {
                    size_t b = s.find('/', a + 1);
                    // vt is the text between the first and second slash. For "v//vn" it is empty,
                    // so r.vt stays -1.
                    std::string vt = s.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
                    if (!vt.empty()) ok = to_int(vt, &idx) && resolve(idx, out->texcoords.size() / 3, &r.vt);
                    if (ok && b != std::string::npos)
                        ok = to_int(s.substr(b + 1), &idx) && resolve(idx, out->normals.size() / 3, &r.vn);
                }
                if (ok) out->refs.push_back(r);
            }
            if (!ok) {
                // Cutting refs back to e.first discards the corners already added by this
                // statement. One bad corner therefore drops the whole element and leaves refs as
                // it was.
                out->refs.resize(e.first);
                fmt_message(messages, FMT_WARNING, "%s: line %d: invalid \"%s\" statement dropped\n", name.c_str(),
                            line_no, key.c_str());
                return;
            }
            e.count = uint32_t(out->refs.size() - e.first);
            out->elements.push_back(e);
        } else if (key == "g") {
            std::vector<std::string> names(t.begin() + 1, t.end());
            if (names.empty()) names.push_back("default");
            // A group is keyed by its whole name list in order, so "g a b" and "g b a" are
            // different groups. A bare "g" returns to group 0.
            group = index_of(group_index, out->groups, names);
        } else if (key == "o") {
            object = index_of(object_index, out->objects, rest_after_keyword(line));
        } else if (key == "s") {
            long s = 0;
            // "s off", "s 0", a missing value or an unparsable one all give 0.
            smoothing = t.size() > 1 && t[1] != "off" && to_int(t[1], &s) ? int(s) : 0;
        } else if (key == "usemtl") {
            material = index_of(material_index, out->materials, rest_after_keyword(line));
        } else if (key == "mtllib") {
            // Library names are split at blanks, unlike object and material names.
            out->libraries.insert(out->libraries.end(), t.begin() + 1, t.end());
        } else if (std::find_if(std::begin(UNSUPPORTED), std::end(UNSUPPORTED),
                                [&](const char *k) { return key == k; }) != std::end(UNSUPPORTED)) {
            fmt_message(messages, FMT_WARNING, "%s unsupported Wavefront obj attribute: %s\n", name.c_str(),
                        key.c_str());
        } else {
            fmt_message(messages, FMT_WARNING, "%s Warning: unrecognized Wavefront obj attribute: %s\n",
                        name.c_str(), key.c_str());
        }
    });
    // Vertices alone do not count: without a valid f, l or p statement the result is -1, even
    // though out holds everything that was read.
    return out->elements.empty() ? -1 : 0;
}

long obj_triangle_count(const ObjMesh &mesh)
{
    long n = 0;
    for (const ObjElement &e : mesh.elements)
        if (e.kind == OBJ_FACE && e.count >= 3) n += long(e.count) - 2;
    return n;
}

namespace {

// Reads map options and the file name from tokens t[1..].
ObjTextureMap parse_map(const std::vector<std::string> &t)
{
    ObjTextureMap m;
    size_t i = 1;
    // The flag is on only when the next token is "on"; any other value, or none, turns it off.
    auto on = [&](size_t k) { return k < t.size() && t[k] == "on"; };
    auto numbers = [&](float *dst, size_t max) {
        size_t n = 0;
        float v;
        while (n < max && i < t.size() && to_float(t[i], &v)) dst[n++] = v, i++;
    };
    while (i < t.size() && t[i].size() > 1 && t[i][0] == '-') {
        const std::string &o = t[i++];
        if (o == "-blendu") m.blendu = on(i++);
        else if (o == "-blendv") m.blendv = on(i++);
        else if (o == "-clamp") m.clamp = on(i++);
        else if (o == "-cc") i++;
        else if (o == "-texres") { long r = 0; if (i < t.size() && to_int(t[i], &r)) m.texres = int(r); i++; }
        else if (o == "-imfchan") { if (i < t.size()) m.imfchan = t[i][0]; i++; }
        else if (o == "-mm") i += 2;
        else if (o == "-o") numbers(m.offset, 3);
        else if (o == "-s") numbers(m.scale, 3);
        else if (o == "-t") { float turb[3]; numbers(turb, 3); }
        else if (o == "-bm" || o == "-boost") i++;
        else if (o == "-type") { if (i < t.size()) m.type = t[i]; i++; }
        else break;
    }
    // The file name is the rest of the line (names with blanks occur).
    for (; i < t.size(); i++) m.file += (m.file.empty() ? "" : " ") + t[i];
    return m;
}

} // namespace

int mtl_parse(std::string_view text, std::string_view name_view, std::vector<ObjMaterial> *out, FmtMessages *messages)
{
    std::string name(name_view);
    out->clear();
    bool have_d = false;
    each_line(text, [&](const std::string &line, int line_no) {
        std::vector<std::string> t = tokens(line);
        if (t.empty()) return;
        const std::string &key = t[0];
        if (key == "newmtl") {
            out->emplace_back();
            out->back().name = rest_after_keyword(line);
            // have_d is reset for each material, so a "d" in an earlier material does not block a
            // later "Tr".
            have_d = false;
            return;
        }
        // Statements before the first "newmtl" have no material to apply to, so they are only
        // reported.
        if (out->empty()) {
            fmt_message(messages, FMT_WARNING, "%s: line %d: \"%s\" before any \"newmtl\"\n", name.c_str(), line_no,
                        key.c_str());
            return;
        }
        ObjMaterial &m = out->back();
        auto color = [&](float *c) {
            if (t.size() > 1 && (t[1] == "spectral" || t[1] == "xyz")) return;
            float v;
            // One number sets all three components, and further numbers override green and blue.
            // For example, "Kd 0.5 0.2" gives (0.5, 0.2, 0.5).
            if (t.size() > 1 && to_float(t[1], &v)) c[0] = c[1] = c[2] = v;
            for (size_t i = 2; i < 4 && i < t.size(); i++)
                if (to_float(t[i], &v)) c[i - 1] = v;
        };
        auto scalar = [&](float *v) {
            // The last token is used, so "d -halo 0.5" reads 0.5.
            if (t.size() > 1) to_float(t[t.size() - 1], v);
        };
        if (key == "Ka") color(m.ka);
        else if (key == "Kd") color(m.kd);
        else if (key == "Ks") color(m.ks);
        else if (key == "Ke") color(m.ke);
        else if (key == "Tf") color(m.tf);
        else if (key == "Ns") scalar(&m.ns);
        else if (key == "Ni") scalar(&m.ni);
        else if (key == "d") { scalar(&m.d); have_d = true; }
        else if (key == "Tr") { float tr = 0; scalar(&tr); if (!have_d) m.d = 1 - tr; }
        else if (key == "illum") { long v = 0; if (t.size() > 1 && to_int(t[1], &v)) m.illum = int(v); }
        else if (key == "sharpness") scalar(&m.sharpness);
        else if (key == "map_aat") m.map_aat = t.size() > 1 && t[1] == "on";
        else if (key == "map_Kd") m.map_kd = parse_map(t);
        else if (key == "map_Ka") m.map_ka = parse_map(t);
        else if (key == "map_Ks") m.map_ks = parse_map(t);
        else if (key == "map_d") m.map_d = parse_map(t);
        else if (key == "map_Ns") m.map_ns = parse_map(t);
        else if (key == "decal") m.decal = parse_map(t);
        else if (key == "disp") m.disp = parse_map(t);
        else if (key == "bump" || key == "map_bump" || key == "map_Bump") m.bump = parse_map(t);
        else if (key == "refl") m.refl = parse_map(t);
        else
            fmt_message(messages, FMT_DETAIL, "%s: line %d: material keyword \"%s\" ignored\n", name.c_str(), line_no,
                        key.c_str());
    });
    // Materials that have only a name are counted too.
    return int(out->size());
}
