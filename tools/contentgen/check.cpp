// The checks of a generated tree, on the files as written.
#include "tools/contentgen/check.h"

#include "tools/contentgen/fields.h"
#include "tools/contentgen/gen.h"
#include "tools/contentgen/junk_textures.h"
#include "tools/contentgen/layout.h"
#include "tools/contentgen/terrain_query.h"
#include "tools/contentgen/tracks.h"

#include "formats/file.h"
#include "formats/t97.h"
#include "formats/tdf.h"
#include "formats/track.h"
#include "formats/wave.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace fs = std::filesystem;

namespace cg {

// Builds the relative path of every file the checker expects, in a fixed order. The text before
// the first slash of each path is the directory that wants() filters on.
std::vector<std::string> expected_files() {
    std::vector<std::string> f;
    char name[64];
    // Both ends of a range are included, so range("junk/fire%02d.rgb", 0, 15) adds the 16 names
    // fire00.rgb to fire15.rgb. The shared 64-character buffer truncates anything longer.
    auto range = [&](const char *fmt, int from, int to) {
        for (int k = from; k <= to; ++k) {
            std::snprintf(name, sizeof name, fmt, k);
            f.push_back(name);
        }
    };
    for (const char *s : {"starter.bin", "help.bin", "hof.dat", "junk.t97", "misl.flt", "circle.flt", "tank.flt", "f22.flt",
                          "heli.flt", "patr.flt", "patrmisl.flt", "parab.flt", "6misl.flt", "fsm.flt", "racep.flt", "burn.flt",
                          "portal.flt", "hud.flt", "gimbl.flt", "fini.flt", "fuela.flt", "slow.flt", "gv_trail.rgb",
                          "gv_smoke.rgb", "dig000.3df", "FSM000.3df", "0.trk", "1.trk", "2.trk", "6.trk", "7.trk", "8.trk",
                          "9.trk", "config.dat", "key.dat", "joy_map.dat", "joy.cfg", "joy.dat"})
        f.push_back(std::string("junk/") + s);
    range("junk/aex%03d.rgb", 0, 17);
    range("junk/fire%02d.rgb", 0, 15);
    // Each sequence adds one file per frame, named from its directory, stem and a three-digit
    // frame number. For example, frame 7 of stem dig in junk becomes junk/dig007.3df.
    for (const SoundSpec &s : kSounds) f.push_back(std::string("junk/") + s.file);
    for (const SequenceSpec &s : kSequences)
        for (int k = 0; k < s.frames; ++k) {
            std::snprintf(name, sizeof name, "%s/%s%03d.3df", s.dir, s.stem, k);
            f.push_back(name);
        }
    for (const char *s : {"prairie.t97", "prater.flt", "t.flt", "trail.flt", "lake.flt", "bldshad.flt", "blimp.flt",
                          "tower.flt", "tree.flt", "treeshad.flt", "tree015a.flt", "tree009b.flt", "radio.flt", "pratun.flt",
                          "IGNITE.3df"})
        f.push_back(std::string("prairie/") + s);
    for (const char *s : {"canter.flt", "canyon.flt", "lights.flt", "f22.flt", "helo.gvm", "cyrock1.rgb", "cyrock2.rgb",
                          "cysand.rgb", "cysalt.rgb", "cyriver.rgb", "cysky.rgb", "cylamp.rgb", "cypad.rgb", "cyhelo.rgb"})
        f.push_back(std::string("canyon/") + s);
    for (const char *s : {"watflr.flt", "water.flt", "water2.flt", "water3.flt", "water4.flt", "water5.flt", "wattop.flt",
                          "water8.flt", "water9.flt", "wtsand.rgb", "wtrock.rgb", "wtunder.rgb", "wtcaust.rgb", "wtwave.rgb",
                          "wtwave2.rgb", "wtkelp.rgb", "wtwreck.rgb", "wtshark.rgb", "wtsky.rgb", "wtsun.rgb", "wtglint.rgb",
                          "wtisle.rgb", "wtbeam.rgb", "wtlight.rgb"})
        f.push_back(std::string("water/") + s);
    range("water/coral%02d.flt", 1, 8);
    range("water/shark%03d.flt", 1, 15);
    range("water/wtcor%d.rgb", 1, 8);
    for (const char *s : {"chi.flt", "chbld.flt", "chbldlit.flt", "cgstreet.rgb", "cgpark.rgb", "cgwater.rgb", "cgroof.rgb", "cgbeacon.rgb"})
        f.push_back(std::string("chicago/") + s);
    range("chicago/cgwall%d.rgb", 1, 4);
    range("chicago/cglit%d.rgb", 1, 3);
    for (const char *s : {"tunnel.flt", "tnwall.rgb", "tnfloor.rgb", "tnceil.rgb", "tnpipe.rgb", "tnmetal.rgb", "tnscreen.rgb",
                          "tnhazard.rgb", "tnlamp.rgb", "tnbarrel.rgb", "tnsky.rgb", "tnturret.rgb"})
        f.push_back(std::string("tunnel/") + s);
    // These two single files fall under the directories track and music for the purposes of
    // wants().
    f.push_back("track/README");
    f.push_back("music/track01.wav");
    return f;
}

namespace {

// Accumulates pass and fail counts across all checks. models caches parsed FLT files by relative
// path; parse_models fills it first and model() adds to it lazily, so later checks reuse one parse
// per file.
struct Checker {
    fs::path root;
    std::set<std::string> only;
    int failures = 0, passes = 0;
    std::map<std::string, FltFile> models;

    // An empty filter means every directory is checked; otherwise only the top-level directory
    // names listed in only are checked.
    bool wants(const std::string &dir) const { return only.empty() || only.count(dir); }
    // The format attribute names argument 2 because the implicit this pointer is argument 1. Each
    // call prints one line starting with FAIL to stdout and counts one failure.
    void fail(const char *fmt, ...) __attribute__((format(printf, 2, 3))) {
        va_list ap;
        va_start(ap, fmt);
        std::fprintf(stdout, "FAIL ");
        std::vfprintf(stdout, fmt, ap);
        std::fprintf(stdout, "\n");
        va_end(ap);
        ++failures;
    }
    void pass() { ++passes; }

    // Succeeds only when fmt_read_file returns 0. The path is taken relative to root.
    bool read(const std::string &rel, std::vector<uint8_t> *out) { return fmt_read_file((root / rel).c_str(), out) == 0; }
    // Returns the cached parse if there is one. On a parse error it returns nullptr without
    // recording a failure and caches nothing, so a later call parses again.
    const FltFile *model(const std::string &rel) {
        auto it = models.find(rel);
        if (it != models.end()) return &it->second;
        FltFile f;
        std::string err;
        if (!read_flt_file((root / rel).string(), &f, &err)) return nullptr;
        // The iterator returned by emplace points at the stored copy. Pointers into a std::map
        // stay valid when other entries are added later.
        return &models.emplace(rel, std::move(f)).first->second;
    }

    // ------------------------------------------------------------ files
    void files() {
        for (const std::string &p : expected_files()) {
            std::string dir = p.substr(0, p.find('/'));
            if (!wants(dir)) continue;
            std::error_code ec;
            // exact name and case: the directory listing must hold it
            bool present = false;
            // The name is matched against the directory listing rather than tested with exists(),
            // so a name that differs only in letter case is reported missing even on a
            // case-insensitive file system. If the directory cannot be opened, ec is set, the loop
            // sees nothing and the file counts as missing.
            for (auto &e : fs::directory_iterator(root / dir, ec))
                if (e.path().filename() == fs::path(p).filename()) present = true;
            if (!present) {
                fail("missing file %s", p.c_str());
                continue;
            }
            if (!fs::is_regular_file(root / p, ec)) {
                fail("%s is not a regular file", p.c_str());
                continue;
            }
            uintmax_t size = fs::file_size(root / p, ec);
            auto ends = [&](const char *s) { return p.size() >= strlen(s) && p.compare(p.size() - strlen(s), strlen(s), s) == 0; };
            // Only track files, hof.dat and the two .bin files have a required size. Every other
            // file passes once it is present and is a regular file.
            if (ends(".trk") && size != 65656) fail("%s is %ju bytes, not 65656", p.c_str(), size);
            else if (ends("hof.dat") && size != 24360) fail("%s is %ju bytes, not 24360", p.c_str(), size);
            else if (ends(".bin") && size != 614418) fail("%s is %ju bytes, not 614418", p.c_str(), size);
            else pass();
        }
        // bin is not in the expected list, so its presence is checked on its own and only when bin
        // is selected.
        if (wants("bin") && !fs::is_directory(root / "bin")) fail("directory bin/ is missing");
    }

    // ------------------------------------------------------------ banks
    void bank(const std::string &rel, size_t expected) {
        std::vector<uint8_t> b;
        // An unreadable bank returns quietly, because files() has already reported it as missing.
        if (!read(rel, &b)) return;
        T97Bank bank;
        FmtMessages msgs;
        if (t97_read(b, rel, &bank, &msgs) != 0) {
            fail("%s does not read: %s", rel.c_str(), msgs.empty() ? "" : msgs[0].text.c_str());
            return;
        }
        // The first little-endian 32-bit word must divide by 4 to the record count, which fits one
        // 4-byte word per record ahead of the data. With 64 records the word must be 256 to 259.
        uint32_t first = b.size() >= 4 ? uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24) : 0;
        if (first / 4 != bank.records.size() || bank.records.size() != expected)
            fail("%s: %zu records, first offset %u (expected %zu records)", rel.c_str(), bank.records.size(), first, expected);
        for (const T97Record &r : bank.records) {
            if (r.name.size() > 13) fail("%s: record name %s longer than 13 characters", rel.c_str(), r.name.c_str());
            // The pixel buffer must hold exactly width * height * components bytes. The size_t
            // cast makes the product in size_t arithmetic rather than int.
            if (size_t(r.width) * r.height * r.components != r.pixels.size()) fail("%s: record %s sizes do not add up", rel.c_str(), r.name.c_str());
        }
        pass();
    }

    void glyphs() {
        std::vector<uint8_t> b;
        if (!read("junk/junk.t97", &b)) return;
        T97Bank bank;
        // A read failure here is silent because bank() reports it.
        if (t97_read(b, "junk.t97", &bank, nullptr) != 0) return;
        for (char ch : glyph_characters()) {
            std::string name = glyph_record_name(ch);
            const T97Record *r = nullptr;
            for (const T97Record &q : bank.records)
                if (q.name == name) r = &q;
            if (!r) {
                fail("junk.t97 has no glyph %s", name.c_str());
                continue;
            }
            // Each glyph must be 64 by 64 with two bytes per pixel; the failure message names this
            // layout LA.
            if (r->width != 64 || r->height != 64 || r->components != 2) {
                fail("glyph %s is not 64 x 64 LA", name.c_str());
                continue;
            }
            int limit = glyph_ink_limit(ch), ink = 0;
            bool bad = false;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    // The alpha value is the second byte of each two-byte pixel, at index (y * 64
                    // + x) * 2 + 1.
                    uint8_t a = r->pixels[size_t(y * 64 + x) * 2 + 1];
                    if (a) ++ink;
                    // Ink is allowed only in columns 2 through the character's limit, inclusive.
                    if (a && (x < 2 || x > limit)) bad = true;
                }
            // A glyph that stays within its columns but has fewer than 30 inked pixels is reported
            // as empty.
            if (bad) fail("glyph %s has ink outside columns 2..%d", name.c_str(), limit);
            else if (ink < 30) fail("glyph %s is empty", name.c_str());
            else pass();
        }
    }

    // ------------------------------------------------------------ models
    void parse_models() {
        for (const std::string &p : expected_files()) {
            // find matches ".flt" or ".gvm" anywhere in the path, not only as a suffix.
            if (p.find(".flt") == std::string::npos && p.find(".gvm") == std::string::npos) continue;
            if (!wants(p.substr(0, p.find('/')))) continue;
            FltFile f;
            std::string err;
            if (!read_flt_file((root / p).string(), &f, &err)) {
                fail("%s", err.c_str());
                continue;
            }
            bool ok = true;
            // The lambda is held in a std::function so it can call itself on each child.
            std::function<void(const FltNode &)> walk = [&](const FltNode &n) {
                if (n.kind() == FLT_FACE) {
                    const FltFace &fc = n.face();
                    // A face's texture index must be below the palette size, every vertex index
                    // must be inside the vertex list, and it must have at least three vertices.
                    if (fc.texture >= int(f.textures.size())) ok = false;
                    for (uint32_t v : fc.vertices)
                        if (v >= f.vertices.size()) ok = false;
                    if (fc.vertices.size() < 3) ok = false;
                }
                if (!n.matrix.empty()) ok = false;   // parts carry no transforms
                for (const FltNode &c : n.children) walk(c);
            };
            for (const FltNode &n : f.nodes) walk(n);
            if (!ok) fail("%s: a face refers outside the palettes, has fewer than 3 vertices, or a node has a matrix", p.c_str());
            else pass();
            // A model is cached even when these checks fail, so part, height, texture and budget
            // checks still run on it. Files that do not parse are not cached.
            models.emplace(p, std::move(f));
        }
    }

    // Looks only at immediate children; faces further down do not count.
    static bool faces_directly(const FltNode &n) {
        for (const FltNode &c : n.children)
            if (c.kind() == FLT_FACE) return true;
        return false;
    }

    // A searched or animated part: a group directly under the top level,
    // its faces directly in it, nothing nested.
    void animated(const std::string &rel, const std::string &part) {
        const FltFile *f = model(rel);
        if (!f) return;
        int found = 0;
        for (const FltNode &n : f->nodes)
            if (n.name == part) {
                ++found;
                bool nested = false;
                // Any child that is not a face, such as a nested group or object, marks the part
                // as nested.
                for (const FltNode &c : n.children) nested |= c.kind() != FLT_FACE;
                if (n.kind() != FLT_GROUP || !faces_directly(n) || nested)
                    fail("%s: part %s must be a group of faces directly under the top level", rel.c_str(), part.c_str());
                else pass();
            }
        // Only top-level nodes are searched. A duplicate both runs the structure check once per
        // copy and fails here.
        if (found != 1) fail("%s: part %s found %d times at the top level (expected once)", rel.c_str(), part.c_str(), found);
    }

    // A catalogue part matched by its parent's name: group(s) named `part`
    // directly under the top, each holding objects (other names, not "__")
    // that hold the faces, and no faces of its own.
    void catalogue_parent(const std::string &rel, const std::string &part, int count) {
        const FltFile *f = model(rel);
        if (!f) return;
        int found = 0;
        for (const FltNode &n : f->nodes) {
            if (n.name != part) continue;
            ++found;
            // The parent must be a group with at least one child and no faces of its own.
            bool ok = n.kind() == FLT_GROUP && !faces_directly(n) && !n.children.empty();
            for (const FltNode &c : n.children) {
                // The rfind test at position 0 rejects child names starting with "__". Each child
                // must be an object with another name whose direct children include a face and, by
                // the next loop, are all faces.
                ok &= c.kind() == FLT_OBJECT && c.name != part && c.name.rfind("__", 0) != 0 && faces_directly(c);
                for (const FltNode &g : c.children) ok &= g.kind() == FLT_FACE;
            }
            if (!ok) fail("%s: catalogue part %s must be a group of named objects holding the faces", rel.c_str(), part.c_str());
        }
        // Only the count decides the pass; structure failures above are already counted
        // separately.
        if (found != count) fail("%s: catalogue part %s found %d times (expected %d)", rel.c_str(), part.c_str(), found, count);
        else pass();
    }

    void top_faces(const std::string &rel) {
        const FltFile *f = model(rel);
        if (!f) return;
        bool any = false;
        // Only nodes directly under the header count, not faces inside groups.
        for (const FltNode &n : f->nodes) any |= n.kind() == FLT_FACE;
        if (!any) fail("%s: no faces directly under the header (own-name hits)", rel.c_str());
        else pass();
    }

    void named_objects(const std::string &rel, const std::string &name, int at_least) {
        const FltFile *f = model(rel);
        if (!f) return;
        int found = 0;
        for (const FltNode &n : f->nodes)
            if (n.kind() == FLT_OBJECT && n.name == name && faces_directly(n)) ++found;
        if (found < at_least) fail("%s: %d objects named %s with faces (expected at least %d)", rel.c_str(), found, name.c_str(), at_least);
        else pass();
    }

    void parts() {
        if (wants("junk")) {
            // These checks go through model(), so they also work when a file was not cached by
            // parse_models.
            for (const char *p : {"trt", "barrel"}) animated("junk/tank.flt", p);
            animated("junk/heli.flt", "hblade");
            for (const char *p : {"lit", "glow", "dark"}) animated("junk/fuela.flt", p);
            for (const char *p : {"rot1", "rot2"}) animated("junk/portal.flt", p);
            for (const char *p : {"vid", "fuel5", "fuel01", "fuel02", "fuel03", "fuel04", "port"}) animated("junk/hud.flt", p);
            for (const char *p : {"pt2anten", "pt2dish2", "pt2dish", "pt1grill", "pt1back"}) animated("junk/parab.flt", p);
            for (const char *p : {"topbase", "top", "topholes"}) animated("junk/6misl.flt", p);
            for (const char *p : {"junk/tank.flt", "junk/heli.flt", "junk/f22.flt", "junk/patr.flt", "junk/parab.flt",
                                  "junk/6misl.flt", "junk/racep.flt"})
                top_faces(p);
            named_objects("junk/patrmisl.flt", "pm_body", 1);
        }
        if (wants("prairie")) {
            for (const char *p : {"lit", "lit4"}) animated("prairie/radio.flt", p);
            for (const char *p : {"cloud", "hey", "tra", "tralit"}) animated("prairie/t.flt", p);
            for (const char *p : {"mom", "br1", "chu", "ho1", "ho2", "ho3", "br2", "br3", "mo2", "sk1", "sk2", "sg1", "sg2", "bil", "wat"})
                catalogue_parent("prairie/t.flt", p, 1);
            named_objects("prairie/t.flt", "T", 1);
            // prater.flt must have at least 73 top-level PRATER objects carrying faces.
            named_objects("prairie/prater.flt", "PRATER", 73);
            for (const char *p : {"prairie/radio.flt", "prairie/blimp.flt", "prairie/tower.flt", "prairie/tree.flt",
                                  "prairie/tree015a.flt", "prairie/tree009b.flt", "prairie/pratun.flt"})
                top_faces(p);
        }
        if (wants("water")) {
            for (const char *p : {"seaup02", "sea02", "uhilite0", "usun"}) animated("water/wattop.flt", p);
            for (const char *p : {"watertop", "water01"}) animated("water/water.flt", p);
            char name[64];
            for (int i = 1; i <= 15; ++i) {
                std::snprintf(name, sizeof name, "water/shark%03d.flt", i);
                top_faces(name);
            }
        }
        if (wants("tunnel")) {
            // Each tunnel catalogue name must occur as a top-level parent exactly this many times,
            // for example 24 pip groups.
            const std::pair<const char *, int> counts[] = {{"pip", 24}, {"pil", 12}, {"trt", 8}, {"scn", 10}, {"bar", 20}, {"brgltin2", 1}, {"brgrtin2", 1}};
            for (auto &[p, n] : counts) catalogue_parent("tunnel/tunnel.flt", p, n);
        }
        // catalogue names (the ones the game's object catalogue looks up)
        // appear only in the models listed for them
        static const char *catalogue[] = {"pip", "pil", "trt", "scn", "bar", "brgltin2", "brgrtin2", "chu", "ho1", "ho2", "ho3",
                                          "br1", "br2", "br3", "mom", "mo2", "sk1", "sk2", "sg1", "sg2", "bil", "wat", "PATRMISL",
                                          "PATRIOT", "HELI", "TANK", "F22", "RADIO", "BLIMP", "PARABOLA", "TREE015A", "TREE009B",
                                          "TREE", "TOWER", "PRATER", "T", "VEHICLEA", "STALINE", "PRATUN"};
        // Maps a model to the catalogue names it may use. Any model not listed here may use none
        // of them.
        const std::map<std::string, std::set<std::string>> allowed = {
            {"junk/tank.flt", {"trt"}},
            {"tunnel/tunnel.flt", {"pip", "pil", "trt", "scn", "bar", "brgltin2", "brgrtin2"}},
            {"prairie/t.flt", {"chu", "ho1", "ho2", "ho3", "br1", "br2", "br3", "mom", "mo2", "sk1", "sk2", "sg1", "sg2", "bil", "wat", "T"}},
            {"prairie/prater.flt", {"PRATER"}},
        };
        // Walks every cached model, whether it came from parse_models or from a later model()
        // call.
        for (auto &model : models) {
            const std::string &rel = model.first;  // a named reference: lambdas cannot capture structured bindings in C++20
            std::function<void(const FltNode &)> walk = [&](const FltNode &n) {
                // Face names are ignored. Each offending node fails on its own, so a name repeated
                // in one model fails once per node.
                if (n.kind() != FLT_FACE)
                    for (const char *c : catalogue)
                        if (n.name == c) {
                            auto it = allowed.find(rel);
                            if (it == allowed.end() || !it->second.count(c)) fail("%s: catalogue name %s used outside its place", rel.c_str(), c);
                        }
                for (const FltNode &ch : n.children) walk(ch);
            };
            for (const FltNode &n : model.second.nodes) walk(n);
        }
    }

    // ------------------------------------------------------------ heights
    // The ground of a world and, with `standing`, the upward faces of the
    // models standing on it (buildings, rocks, wrecks) for track clearance.
    bool query_of(World w, TerrainQuery *q, bool standing = false) {
        std::vector<std::string> files;
        bool upward = false;
        if (standing) {
            const char *extra = w == World::Prairie ? "prairie/t.flt" : w == World::Canyon ? "canyon/canyon.flt"
                              : w == World::Water ? "water/water2.flt" : nullptr;
            if (extra) {
                // Standing models are added with the upward flag set. Water adds both water2 and
                // water4, while Tunnel and Chicago have no standing models.
                if (const FltFile *m = model(extra)) q->add(*m, true);
                if (w == World::Water)
                    if (const FltFile *m = model("water/water4.flt")) q->add(*m, true);
            }
        }
        switch (w) {
        case World::Prairie: files = {"prairie/prater.flt"}; break;
        case World::Canyon: files = {"canyon/canter.flt"}; break;
        case World::Water: files = {"water/watflr.flt"}; break;
        case World::Tunnel: files = {"tunnel/tunnel.flt"}; break;
        // Chicago's street and building models are the only ground added with the upward flag set.
        case World::Chicago: files = {"chicago/chi.flt", "chicago/chbld.flt"}; upward = true; break;
        }
        for (const std::string &f : files) {
            const FltFile *m = model(f);
            if (!m) return false;
            q->add(*m, upward);
        }
        // build runs after every add, before any height query is made.
        q->build();
        return q->triangles() > 0;
    }

    static const char *world_dir(World w) {
        switch (w) {
        case World::Prairie: return "prairie";
        case World::Canyon: return "canyon";
        case World::Water: return "water";
        case World::Tunnel: return "tunnel";
        // Every world not named above, which here is only Chicago, maps to chicago.
        default: return "chicago";
        }
    }

    void heights() {
        for (World w : {World::Prairie, World::Canyon, World::Water, World::Tunnel, World::Chicago}) {
            if (!wants(world_dir(w))) continue;
            TerrainQuery q;
            // Each world gets a fresh query without standing models; tracks() builds its own
            // queries with them.
            if (!query_of(w, &q)) {
                fail("%s: no ground surface to query", world_dir(w));
                continue;
            }
            int bad = 0;
            // Every rule point out of range fails on its own, and the world gets a single pass
            // only when no point fails.
            for (const HeightRule &r : height_rules(w)) {
                double y;
                if (!q.height(r.x, r.z, &y)) {
                    fail("%s: %s (%g, %g) has no ground", world_dir(w), r.what, r.x, r.z);
                    ++bad;
                } else if (y < r.lo || y > r.hi) {
                    fail("%s: %s (%g, %g) ground %.1f not in [%g, %g]", world_dir(w), r.what, r.x, r.z, y, r.lo, r.hi);
                    ++bad;
                }
            }
            if (!bad) pass();
            // Flatness and route rules exist only for the prairie.
            if (w != World::Prairie) continue;
            for (const FlatRule &f : flat_rules()) {
                double lo = 1e30, hi = -1e30, y;
                // Samples a 50-unit grid clipped to the circle of radius r. For r = 100, the
                // offsets -100 to 100 keep the 3 by 3 inner points plus the 4 axis ends, 13 in
                // all; the 8 points with one offset 100 and the other 50 or 100 are dropped.
                for (double dx = -f.r; dx <= f.r; dx += 50)
                    for (double dz = -f.r; dz <= f.r; dz += 50)
                        if (dx * dx + dz * dz <= f.r * f.r && q.height(f.x + dx, f.z + dz, &y)) {
                            lo = std::min(lo, y);
                            hi = std::max(hi, y);
                        }
                if (hi - lo > f.tolerance) fail("prairie: %s not flat within r %g (%.1f)", f.what, f.r, hi - lo);
                else pass();
            }
            for (const RouteRule &r : route_rules()) {
                double lo = 1e30, hi = -1e30, slope = 0;
                size_t n = r.points.size();
                // Vec2's y holds the z coordinate here. Closed routes include the segment from the
                // last point back to the first, while open routes have n - 1 segments.
                for (size_t i = 0; i < (r.closed ? n : n - 1); ++i) {
                    Vec2 a = r.points[i], c = r.points[(i + 1) % n];
                    double len = std::hypot(c.x - a.x, c.y - a.y), prev = 0, y;
                    // Samples every 25 units along each segment, restarting at each segment's
                    // start point.
                    for (double s = 0; s <= len; s += 25) {
                        double t = s / len;
                        if (!q.height(a.x + (c.x - a.x) * t, a.y + (c.y - a.y) * t, &y)) continue;
                        lo = std::min(lo, y);
                        hi = std::max(hi, y);
                        // Slope is the height change per unit of horizontal distance; a 5-unit
                        // rise between samples gives 5 / 25 = 0.2.
                        if (s > 0) slope = std::max(slope, std::fabs(y - prev) / 25);
                        prev = y;
                    }
                }
                if (lo < r.lo || hi > r.hi || slope > r.max_slope)
                    fail("prairie: %s ground %.1f..%.1f slope %.2f (wanted %g..%g, slope <= %g)", r.what, lo, hi, slope, r.lo, r.hi, r.max_slope);
                else pass();
            }
        }
    }

    // ------------------------------------------------------------ sequences
    void sequences() {
        // Reads and parses a 3DF header, returning true only when tdf_read returns 0; its messages
        // are discarded.
        auto header = [&](const std::string &rel, TdfTexture *t) {
            std::vector<uint8_t> b;
            if (!read(rel, &b)) return false;
            FmtMessages m;
            return tdf_read(b, rel, t, &m) == 0;
        };
        // Compares only format, level-of-detail range and aspect, not the pixel data.
        auto same = [](const TdfTexture &a, const TdfTexture &b) {
            return a.format == b.format && a.small_lod == b.small_lod && a.large_lod == b.large_lod && a.aspect_w == b.aspect_w &&
                   a.aspect_h == b.aspect_h;
        };
        char name[64];
        for (const SequenceSpec &s : kSequences) {
            if (!wants(s.dir)) continue;
            std::snprintf(name, sizeof name, "%s/%s000.3df", s.dir, s.stem);
            TdfTexture first;
            if (!header(name, &first)) {
                fail("%s does not read", name);
                continue;
            }
            int w, h;
            tdf_level_size(first, 0, &w, &h);
            // The first frame's top level must have the spec's size, be the only level, and match
            // the spec's format.
            bool ok = w == s.width && h == s.height && tdf_level_count(first) == 1 && first.format == tdf_format_from_name(s.format);
            for (int k = 1; k < s.frames; ++k) {
                // the program's rule: characters 4 to 6 of the first name replaced by the frame number
                std::string frame = std::string(name);
                char num[16];
                std::snprintf(num, sizeof num, "%03d", k % 1000);
                // The name ends in three digits followed by ".3df", so the digits start seven
                // characters from the end. For example, junk/dig000.3df with k = 12 becomes
                // junk/dig012.3df, and k % 1000 keeps the number at three digits.
                frame.replace(frame.size() - 7, 3, num);
                TdfTexture t;
                if (!header(frame, &t) || !same(first, t)) {
                    ok = false;
                    fail("%s missing or not like its first frame", frame.c_str());
                }
            }
            // Any bad frame also makes this sequence-level failure, even when the first frame
            // itself is correct.
            if (ok) pass();
            else fail("sequence %s%s: first frame not %dx%d %s single level", s.dir, s.stem, s.width, s.height, s.format);
        }
        const std::pair<const char *, const char *> bases[] = {
            {"prairie/IGNITE.3df", "prairie/IGN000.3df"}, {"junk/FSM000.3df", "junk/fsm000.3df"}, {"junk/dig000.3df", "junk/DIG000.3df"}};
        for (auto &[base, first] : bases) {
            if (!wants(std::string(base).substr(0, std::string(base).find('/')))) continue;
            std::vector<uint8_t> a, b;
            // Failing to read either file counts as not being a copy.
            if (!read(base, &a) || !read(first, &b) || a != b) fail("%s is not a copy of %s", base, first);
            else pass();
        }
    }

    // ------------------------------------------------------------ tracks
    void tracks() {
        if (!wants("junk")) return;
        // Holds one query per world, built with standing models on first use and shared by every
        // track plan of that world.
        std::map<World, TerrainQuery> queries;
        for (const TrackPlan &plan : track_plans()) {
            char name[32];
            // Each plan's file is named by its slot number, for example junk/7.trk.
            std::snprintf(name, sizeof name, "junk/%d.trk", plan.slot);
            std::vector<uint8_t> b;
            if (!read(name, &b)) continue;
            CameraTrack t;
            if (camera_track_read(b, name, &t, nullptr) != 0) {
                fail("%s does not read", name);
                continue;
            }
            // A track must have between 2 and 1024 samples.
            if (t.count < 2 || t.count > 1024) {
                fail("%s: %d samples", name, t.count);
                continue;
            }
            if (!wants(world_dir(plan.world))) continue;
            // operator[] creates an empty query, which query_of then fills.
            if (!queries.count(plan.world) && !query_of(plan.world, &queries[plan.world], true)) continue;
            const TerrainQuery &q = queries[plan.world];
            double offset = plan.slot == 0 ? 70 : 0;   // the loader adds 70 to slot 0
            double worst = 1e30;
            int bad = 0;
            for (int i = 0; i < t.count; ++i) {
                const CameraTrackSample &a = t.samples[size_t(i)];
                // Closed tracks pair the last sample with the first. Open tracks pair it with
                // itself, so its four points coincide.
                const CameraTrackSample &c = t.samples[size_t(plan.closed ? (i + 1) % t.count : std::min(i + 1, t.count - 1))];
                // Four points per pair at t = 0, 0.25, 0.5 and 0.75; t = 1 is covered by the next
                // pair's start.
                for (int k = 0; k < 4; ++k) {
                    double x = lerp(a.position[0], c.position[0], k / 4.0), y = lerp(a.position[1], c.position[1], k / 4.0) + offset,
                           z = lerp(a.position[2], c.position[2], k / 4.0);
                    double g;
                    // The required gap is 300 in the tunnel, 200 in Chicago, and the world's
                    // track_clearance elsewhere.
                    double need = plan.world == World::Tunnel ? 300 : plan.world == World::Chicago ? 200 : track_clearance(plan.world);
                    // surfaces more than 1000 above the track are flown under
                    // (the railway bridge, the rock arches)
                    double window = plan.world == World::Tunnel ? 0 : plan.world == World::Chicago ? 1e30 : 1000;
                    // The fourth argument passes y + window. The tunnel's window of 0 keeps only
                    // surfaces up to the camera height, while Chicago's 1e30 keeps every surface.
                    if (!q.height(x, z, &g, y + window)) continue;
                    worst = std::min(worst, y - g);
                    // Allows 0.5 of slack: with need 300, a gap of 299.6 passes and 299.4 fails.
                    if (y - g < need - 0.5) ++bad;
                    if (plan.world == World::Tunnel) {
                        double floor;
                        // In the tunnel the camera must also stay 300 below floor plus
                        // tunnel_ceiling. With a floor of 0 and a ceiling of 1000, a height above
                        // 700.5 counts as bad.
                        if (tunnel_floor(x, z, &floor) && y > floor + tunnel_ceiling(x, z) - 300 + 0.5) ++bad;
                    }
                }
            }
            // bad counts sampled points, four per track sample, and in the tunnel one point can
            // add two.
            if (bad) fail("%s: %d frames closer than the clearance (minimum %.0f)", name, bad, worst);
            else pass();
        }
    }

    // ------------------------------------------------------------ sounds
    void sounds() {
        auto one = [&](const std::string &rel, int channels, bool loop) {
            std::vector<uint8_t> b;
            if (!read(rel, &b)) return;
            WaveSound w;
            FmtMessages m;
            if (wave_read(b, rel, &w, &m) != 0) {
                fail("%s does not read", rel.c_str());
                return;
            }
            // Format 1 is uncompressed PCM in the WAVE format, required here at 22050 Hz with 16
            // bits per sample.
            if (w.format != 1 || w.sample_rate != 22050 || w.bits_per_sample != 16 || w.channels != channels) {
                fail("%s: format %d, %d Hz, %d bits, %d channels", rel.c_str(), w.format, w.sample_rate, w.bits_per_sample, w.channels);
                return;
            }
            if (loop) {
                // the step from the last sample to the first must not stand
                // out from the steps around it (a click), nor exceed 1 %
                // of full scale where the signal around it is smooth
                std::vector<int16_t> s = wave_samples16(w);
                size_t n = s.size();
                int near = 0;
                // near is the largest step among the first and last 200 samples: pairs (i - 1, i)
                // at the start and (n - i - 1, n - i) at the end.
                for (size_t i = 1; i < 200 && i < n; ++i) {
                    near = std::max(near, std::abs(s[i] - s[i - 1]));
                    near = std::max(near, std::abs(s[n - i] - s[n - i - 1]));
                }
                int seam = n ? std::abs(s.front() - s.back()) : 0;
                // 327 is about 1 % of 32767, and the limit is the larger of that and 1.5 times
                // near. With near = 1000 the seam may reach 1500.
                if (seam > std::max(327, near * 3 / 2)) fail("%s: loop seam step %d (steps around it up to %d)", rel.c_str(), seam, near);
                else pass();
            } else {
                pass();
            }
        };
        // Effects are checked as mono, looping as their spec says; the music track is checked as
        // stereo and not as a loop.
        if (wants("junk"))
            for (const SoundSpec &s : kSounds) one(std::string("junk/") + s.file, 1, s.loop);
        if (wants("music")) one("music/track01.wav", 2, false);
    }

    // ------------------------------------------------------------ texture names
    void textures() {
        // names of every texture the program can create: bank records, loose images
        std::map<std::string, std::string> where;   // name -> first file
        // Texture names found in each bank, used below to resolve model palettes.
        std::set<std::string> junk_bank, prairie_bank;
        auto add = [&](const std::string &name, const std::string &file) {
            auto it = where.find(name);
            // Only a name reused by a different file fails. emplace keeps the first file recorded
            // for a name.
            if (it != where.end() && it->second != file) fail("texture name %s twice: %s and %s", name.c_str(), it->second.c_str(), file.c_str());
            where.emplace(name, file);
            // Single-character names, COLON and PLUS are reserved for glyph records in junk.t97.
            bool glyph = name.size() == 1 || name == "COLON" || name == "PLUS";
            if (glyph && file != "junk/junk.t97") fail("texture %s (%s) uses a glyph's name", name.c_str(), file.c_str());
        };
        // Pairs each bank path with the set it fills. A bank that cannot be read or parsed is
        // skipped without a failure.
        for (auto [rel, set] : {std::pair{std::string("junk/junk.t97"), &junk_bank}, std::pair{std::string("prairie/prairie.t97"), &prairie_bank}}) {
            std::vector<uint8_t> b;
            T97Bank bank;
            if (!read(rel, &b) || t97_read(b, rel, &bank, nullptr) != 0) continue;
            for (const T97Record &r : bank.records) {
                add(t97_texture_name(r.name), rel);
                set->insert(t97_texture_name(r.name));
            }
        }
        // Loose images are named by file stem, so canyon/cyrock1.rgb adds cyrock1.
        for (const std::string &p : expected_files())
            if (p.size() > 4 && p.compare(p.size() - 4, 4, ".rgb") == 0) add(fs::path(p).stem().string(), p);
        // every palette entry resolves: a bank texture of its world, or a file beside the model
        for (auto &[rel, f] : models) {
            std::string dir = rel.substr(0, rel.find('/'));
            for (const FltTexture &t : f.textures) {
                std::string rootname = fs::path(t.file).stem().string();
                // junk bank names resolve in any world and prairie bank names only for prairie
                // models. Otherwise a file of that name must exist in the model's own directory.
                bool ok = junk_bank.count(rootname) || (dir == "prairie" && prairie_bank.count(rootname));
                std::error_code ec;
                if (!ok) ok = fs::exists(root / dir / t.file, ec);
                if (!ok) fail("%s: texture %s found in no bank and no file", rel.c_str(), t.file.c_str());
            }
        }
        // A single pass is counted for the whole texture check, whatever failed above.
        pass();
    }

    // ------------------------------------------------------------ budgets
    void budgets() {
        struct B { const char *file; long tris; };
        static const B table[] = {
            {"junk/misl.flt", 40}, {"junk/circle.flt", 48}, {"junk/tank.flt", 320}, {"junk/f22.flt", 220}, {"junk/heli.flt", 360},
            {"junk/patr.flt", 220}, {"junk/patrmisl.flt", 50}, {"junk/parab.flt", 260}, {"junk/6misl.flt", 230}, {"junk/fsm.flt", 2},
            {"junk/racep.flt", 260}, {"junk/burn.flt", 20}, {"junk/portal.flt", 270}, {"junk/hud.flt", 150}, {"junk/gimbl.flt", 230},
            {"junk/fini.flt", 50}, {"junk/fuela.flt", 180}, {"junk/slow.flt", 64},
            {"prairie/prater.flt", 23100}, {"prairie/t.flt", 4200}, {"prairie/trail.flt", 950}, {"prairie/lake.flt", 72},
            {"prairie/bldshad.flt", 120}, {"prairie/blimp.flt", 280}, {"prairie/tower.flt", 24}, {"prairie/tree.flt", 2},
            {"prairie/treeshad.flt", 2}, {"prairie/tree015a.flt", 2}, {"prairie/tree009b.flt", 2}, {"prairie/radio.flt", 70},
            {"prairie/pratun.flt", 170},
            {"canyon/canter.flt", 25000}, {"canyon/canyon.flt", 6200}, {"canyon/lights.flt", 450}, {"canyon/helo.gvm", 420},
            {"tunnel/tunnel.flt", 3800},
            {"water/watflr.flt", 20402}, {"water/water.flt", 400}, {"water/water2.flt", 3000}, {"water/water3.flt", 800},
            {"water/water4.flt", 1000}, {"water/water5.flt", 160}, {"water/wattop.flt", 270}, {"water/water8.flt", 290},
            {"water/water9.flt", 700},
            {"chicago/chi.flt", 2400}, {"chicago/chbld.flt", 5200}, {"chicago/chbldlit.flt", 3000},
        };
        for (const B &b : table) {
            auto it = models.find(b.file);
            // Budgets apply only to models in the cache; a model filtered out or unparsed is
            // skipped.
            if (it == models.end()) continue;
            // The integer limit rounds down: a budget of 40 allows 46 triangles and a budget of 2
            // allows 2.
            long n = flt_count(it->second).triangles;
            // budgets are design figures: 15 % above is a fault
            if (n > b.tris * 115 / 100) fail("%s: %ld triangles, budget %ld", b.file, n, b.tris);
            else pass();
        }
    }

    // ------------------------------------------------------------ determinism
    void regenerate() {
        // Regenerates the whole tree in memory with the same directory filter, then compares every
        // produced file byte for byte with the disk.
        Tree t;
        t.only = only;
        generate_all(t);
        for (const std::string &e : t.errors) fail("regeneration: %s", e.c_str());
        int differ = 0;
        for (auto &[path, bytes] : t.files) {
            if (path == "junk/hof.dat") continue;   // the program's save file
            std::vector<uint8_t> disk;
            if (!read(path, &disk) || disk != bytes) {
                // The first five differing files are named individually, and a summary line covers
                // the rest.
                if (++differ <= 5) fail("%s differs from a fresh generation", path.c_str());
            }
        }
        if (differ > 5) fail("... %d files in all differ from a fresh generation", differ);
        // Generation errors do not prevent this pass; they are counted as failures above.
        if (!differ) pass();
    }
};

} // namespace

// Runs every check in a fixed order and prints the totals, returning true only with zero failures.
// parse_models must run before parts, heights, textures and budgets, which read the models cache
// it fills.
bool check_tree(const std::string &root, const std::set<std::string> &only) {
    Checker c;
    c.root = root;
    c.only = only;
    // A missing root prints one FAIL line and returns before any check runs or is counted.
    if (!fs::is_directory(root)) {
        std::printf("FAIL %s is not a directory\n", root.c_str());
        return false;
    }
    c.files();
    // Bank record counts are fixed at 64 for junk and 36 for prairie. Glyphs are checked only with
    // junk selected.
    if (c.wants("junk")) {
        c.bank("junk/junk.t97", 64);
        c.glyphs();
    }
    if (c.wants("prairie")) c.bank("prairie/prairie.t97", 36);
    c.parse_models();
    c.parts();
    c.heights();
    c.sequences();
    c.tracks();
    c.sounds();
    c.textures();
    c.budgets();
    c.regenerate();
    std::printf("contentgen --check: %d checks passed, %d failed\n", c.passes, c.failures);
    return c.failures == 0;
}

} // namespace cg
