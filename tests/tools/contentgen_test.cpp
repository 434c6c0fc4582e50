// The generated data tree against what the game opens: the file
// checklist, fixed sizes, the generator's own checks, and the coordinate
// constraints of the worlds read back from the written terrain.
#include "tests/tools/tree_fixture.h"

#include "tools/contentgen/fields.h"
#include "tools/contentgen/terrain_query.h"

#include "formats/hof.h"
#include "formats/openflight.h"
#include "formats/track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace contentgen_test;

namespace {

// Reads the whole file as bytes; a missing file yields an empty vector because the stream fails at
// once.
std::vector<uint8_t> read_bytes(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Every file the game opens, by directory, written out here on its own.
std::map<std::string, std::set<std::string>> checklist() {
    std::map<std::string, std::set<std::string>> d;
    char b[64];
    // Adds the names formatted from fmt for each k from 'from' to 'to' inclusive, e.g. ("junk",
    // "aex%03d.rgb", 0, 17) adds aex000.rgb to aex017.rgb, 18 names.
    auto seq = [&](const std::string &dir, const char *fmt, int from, int to) {
        for (int k = from; k <= to; ++k) {
            std::snprintf(b, sizeof b, fmt, k);
            d[dir].insert(b);
        }
    };
    // Names are case-sensitive in the set, so dig000.3df and DIG000.3df, and FSM000.3df and
    // fsm000.3df, are distinct entries.
    d["junk"] = {"starter.bin", "help.bin", "hof.dat", "junk.t97", "misl.flt", "circle.flt", "tank.flt", "f22.flt",
                 "heli.flt", "patr.flt", "patrmisl.flt", "parab.flt", "6misl.flt", "fsm.flt", "racep.flt", "burn.flt",
                 "portal.flt", "hud.flt", "gimbl.flt", "fini.flt", "fuela.flt", "slow.flt", "gv_trail.rgb", "gv_smoke.rgb",
                 "dig000.3df", "FSM000.3df", "0.trk", "1.trk", "2.trk", "6.trk", "7.trk", "8.trk", "9.trk", "config.dat",
                 "key.dat", "joy_map.dat", "joy.cfg", "joy.dat", "record.wav", "helico00.wav", "barn00.wav", "train00.wav",
                 "exp09.wav", "missil05.wav", "mgun02.wav", "plane11.wav", "intel0.wav", "mmx.wav", "buoy.wav",
                 "bird03.wav", "water04.wav", "corbac.wav", "rooster.wav", "target00.wav", "thunder.wav", "exp01.wav",
                 "crash00.wav", "exp20.wav", "elec00.wav", "mission.wav", "cntdown.wav"};
    seq("junk", "aex%03d.rgb", 0, 17);
    seq("junk", "fire%02d.rgb", 0, 15);
    seq("junk", "DIG%03d.3df", 0, 9);
    seq("junk", "fsm%03d.3df", 0, 22);
    seq("junk", "SLO%03d.3df", 0, 7);
    d["prairie"] = {"prairie.t97", "prater.flt", "t.flt", "trail.flt", "lake.flt", "bldshad.flt", "blimp.flt", "tower.flt",
                    "tree.flt", "treeshad.flt", "tree015a.flt", "tree009b.flt", "radio.flt", "pratun.flt", "IGNITE.3df"};
    seq("prairie", "FIB%03d.3df", 0, 84);
    seq("prairie", "LAK%03d.3df", 0, 18);
    seq("prairie", "BIL%03d.3df", 0, 59);
    seq("prairie", "INT%03d.3df", 0, 444);
    seq("prairie", "MMX%03d.3df", 0, 475);
    seq("prairie", "IGN%03d.3df", 0, 119);
    d["canyon"] = {"canter.flt", "canyon.flt", "lights.flt", "f22.flt", "helo.gvm", "cyrock1.rgb", "cyrock2.rgb", "cysand.rgb",
                   "cysalt.rgb", "cyriver.rgb", "cysky.rgb", "cylamp.rgb", "cypad.rgb", "cyhelo.rgb"};
    seq("canyon", "FAL%03d.3df", 0, 7);
    d["water"] = {"watflr.flt", "water.flt", "water2.flt", "water3.flt", "water4.flt", "water5.flt", "wattop.flt", "water8.flt",
                  "water9.flt", "wtsand.rgb", "wtrock.rgb", "wtunder.rgb", "wtcaust.rgb", "wtwave.rgb", "wtwave2.rgb",
                  "wtkelp.rgb", "wtwreck.rgb", "wtshark.rgb", "wtsky.rgb", "wtsun.rgb", "wtglint.rgb", "wtisle.rgb",
                  "wtbeam.rgb", "wtlight.rgb"};
    // This adds coral01..08.flt, shark001..015.flt and wtcor1..8.rgb; with the 24 listed names
    // that makes 55.
    seq("water", "coral%02d.flt", 1, 8);
    seq("water", "shark%03d.flt", 1, 15);
    seq("water", "wtcor%d.rgb", 1, 8);
    d["chicago"] = {"chi.flt", "chbld.flt", "chbldlit.flt", "cgstreet.rgb", "cgpark.rgb", "cgwater.rgb", "cgroof.rgb", "cgbeacon.rgb"};
    seq("chicago", "cgwall%d.rgb", 1, 4);
    seq("chicago", "cglit%d.rgb", 1, 3);
    d["tunnel"] = {"tunnel.flt", "tnwall.rgb", "tnfloor.rgb", "tnceil.rgb", "tnpipe.rgb", "tnmetal.rgb", "tnscreen.rgb",
                   "tnhazard.rgb", "tnlamp.rgb", "tnbarrel.rgb", "tnsky.rgb", "tnturret.rgb"};
    d["track"] = {"README"};
    d["music"] = {"track01.wav"};
    // bin must exist but stay empty; the checklist test fails on any file found there.
    d["bin"] = {};
    return d;
}

// Each test gets the shared generated tree and stops early if it could not be produced.
class Tree : public ::testing::Test {
protected:
    void SetUp() override {
        root = generated_tree();
        ASSERT_FALSE(root.empty()) << "the generator failed to write the tree";
    }
    fs::path root;
};

TEST_F(Tree, EveryFileOfTheChecklistAndNothingElse) {
    // The expected counts cross-check the checklist itself, e.g. junk's 61 listed names plus 18
    // aex, 16 fire, 10 DIG, 23 fsm and 8 SLO give 136.
    const std::map<std::string, size_t> counts = {{"junk", 136}, {"prairie", 1220}, {"canyon", 22}, {"water", 55},
                                                  {"chicago", 15}, {"tunnel", 12}, {"track", 1}, {"music", 1}, {"bin", 0}};
    // For each folder, every listed name must be present and every present name listed, so both
    // missing and extra files fail.
    for (const auto &[dir, names] : checklist()) {
        ASSERT_TRUE(fs::is_directory(root / dir)) << dir;
        std::set<std::string> found;
        // directory_iterator does not recurse, so only the direct entries of each folder are
        // compared.
        for (const auto &e : fs::directory_iterator(root / dir)) found.insert(e.path().filename().string());
        for (const std::string &n : names) EXPECT_TRUE(found.count(n)) << "missing " << dir << "/" << n;
        for (const std::string &n : found) EXPECT_TRUE(names.count(n)) << "unexpected " << dir << "/" << n;
        EXPECT_EQ(names.size(), counts.at(dir)) << dir;
    }
    // MANIFEST.txt lies at the root, outside every checklisted folder.
    EXPECT_TRUE(fs::exists(root / "MANIFEST.txt"));
}

TEST_F(Tree, FixedSizes) {
    // Sizes are exact byte counts, so any change in the written layout fails here.
    for (const char *t : {"0", "1", "2", "6", "7", "8", "9"}) EXPECT_EQ(fs::file_size(root / "junk" / (std::string(t) + ".trk")), 65656u) << t;
    EXPECT_EQ(fs::file_size(root / "junk/hof.dat"), 24360u);
    EXPECT_EQ(fs::file_size(root / "junk/starter.bin"), 614418u);
    EXPECT_EQ(fs::file_size(root / "junk/help.bin"), 614418u);
}

TEST_F(Tree, GeneratorChecksPass) {
    // The shell appends exit=$? after the run, so the generator's exit status can be checked in
    // the same captured text as its output.
    std::string out = capture(contentgen_binary() + " --check " + root.string() + " 2>&1; echo exit=$?");
    EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
}

TEST_F(Tree, WritingAgainChangesNothingAndKeepsTheHallOfFame) {
    // a played hall of fame survives regeneration; unchanged files are not rewritten
    fs::path hof = root / "junk/hof.dat";
    // 24360 bytes of 7s matches the seeded table's size but not its contents, so a rewrite would
    // be visible.
    std::vector<uint8_t> played(24360, 7);
    std::ofstream(hof, std::ios::binary).write(reinterpret_cast<const char *>(played.data()), std::streamsize(played.size()));
    // Taken before regeneration, so the model's write time can show whether it was written again.
    auto before = fs::last_write_time(root / "prairie/prater.flt");
    // Even with --force, the run must report 0 written, keep the played table byte for byte and
    // leave the model's time unchanged.
    std::string out = capture(contentgen_binary() + " --force " + root.string());
    EXPECT_NE(out.find("0 written"), std::string::npos) << out;
    EXPECT_EQ(read_bytes(hof), played);
    EXPECT_EQ(fs::last_write_time(root / "prairie/prater.flt"), before);
    // the hall of fame seed is restored for the other tests
    fs::remove(hof);
    // Regenerating only junk writes the removed table again; HallOfFameSeed reads the same tree
    // and expects the seed.
    EXPECT_EQ(run(contentgen_binary() + " --only junk " + root.string() + " >/dev/null"), 0);
    ASSERT_EQ(fs::file_size(hof), 24360u);
}

// A directory where a file belongs: writing and checking say so and fail;
// neither ends with an uncaught exception.
TEST(Generator, DirectoryInPlaceOfAFileIsReported) {
    TempDir dir("dir_in_place");
    fs::path t = dir.path() / "t";
    // A directory is created at the model's own path, so writing that file must fail.
    fs::create_directories(t / "canyon/canter.flt");
    std::string err = (dir.path() / "err.txt").string();
    EXPECT_EQ(run(contentgen_binary() + " --only canyon " + t.string() + " >/dev/null 2>" + err), 1);
    std::vector<uint8_t> bytes = read_bytes(err);
    std::string text(bytes.begin(), bytes.end());
    // The message names the full path and the system's error text.
    EXPECT_NE(text.find("contentgen: cannot write " + (t / "canyon/canter.flt").string() + ": Is a directory"),
              std::string::npos)
        << text;
    // No temporary file is left after the failed write.
    EXPECT_FALSE(fs::exists(t / "canyon/canter.flt.tmp"));
    // echo status $? puts the check's exit code into the same capture as its report.
    std::string out = capture(contentgen_binary() + " --check --only canyon " + t.string() + " 2>&1; echo status $?");
    EXPECT_NE(out.find("FAIL canyon/canter.flt is not a regular file\n"), std::string::npos) << out;
    EXPECT_NE(out.find("status 1\n"), std::string::npos) << out;
}

TEST_F(Tree, HallOfFameSeed) {
    std::vector<uint8_t> b = read_bytes(root / "junk/hof.dat");
    HofTable t;
    ASSERT_EQ(hof_read(b, "hof.dat", &t, nullptr), 0);
    for (int w = 0; w < 5; ++w) {
        // Each of blocks 0 to 4 starts at 180000, ends with 0 at entry 998 and never rises from
        // one entry to the next.
        EXPECT_EQ(t.scores[w][0], 180000);
        EXPECT_EQ(t.scores[w][998], 0) << "any positive score qualifies";
        for (int i = 1; i < 999; ++i) ASSERT_LE(t.scores[w][i], t.scores[w][i - 1]) << "block " << w << " entry " << i;
        // Slots 0 to 7 of these blocks each carry a three-character name.
        for (int s = 0; s < 8; ++s) EXPECT_EQ(hof_name(t, w, s).size(), 3u);
    }
    EXPECT_EQ(hof_name(t, 0, 0), "JET");
    EXPECT_EQ(hof_name(t, 1, 0), "SKY");
    // Block 5 differs from the first five: its first name is seven dashes and its first score is
    // 0.
    EXPECT_EQ(hof_name(t, 5, 0), "-------");
    EXPECT_EQ(t.scores[5][0], 0);
}

// ---------------------------------------------------------------- constraints

struct Ground {
    // Merges the faces of the given model files into one height query, built once after all of
    // them are added.
    cg::TerrainQuery q;
    explicit Ground(const std::vector<fs::path> &files) {
        for (const fs::path &p : files) {
            FltFile f;
            std::string err;
            EXPECT_TRUE(cg::read_flt_file(p.string(), &f, &err)) << err;
            q.add(f);
        }
        q.build();
    }
    // Gives the height under (x, z); a point with no ground records a failure and returns NaN,
    // which then also fails every range check.
    double at(double x, double z) const {
        double y = NAN;
        EXPECT_TRUE(q.height(x, z, &y)) << "no ground at " << x << ", " << z;
        return y;
    }
};

// A named point whose ground height must lie in [lo, hi]; kNone on one side leaves that side open.
struct Case {
    const char *what;
    double x, z, lo, hi;
};
// 1e9 is far beyond any coordinate used here, so ±kNone sets no bound.
constexpr double kNone = 1e9;

void expect_cases(const Ground &g, const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        double y = g.at(c.x, c.z);
        EXPECT_GE(y, c.lo) << c.what << " at (" << c.x << ", " << c.z << ")";
        EXPECT_LE(y, c.hi) << c.what << " at (" << c.x << ", " << c.z << ")";
    }
}

TEST_F(Tree, PrairieFixedPositions) {
    Ground g({root / "prairie/prater.flt"});
    // required ground ranges of the prairie's fixed positions (exact pads +- 5)
    expect_cases(g, {
        {"start below the observer", 30400, 1195, -kNone, -819},
        {"buoy 1 reachable with 300 clearance", 2793, -20224, -kNone, -1722},
        {"buoy 2 over the lake bed", 29224, -21836, -kNone, -1560},
        {"buoy 3 on the gorge floor", 24152, 1179, -kNone, -3744},
        {"buoy 4", 20434, 5299, -kNone, -1092},
        {"buoy 5", -9166, 685, -kNone, -2112},
        {"portal ring clear", 22401, 7520, -kNone, -750},
        {"radio 1 mast base", 25665, -9855, -405, -395},
        {"radio 2 mast base", 10166, -25621, -155, -145},
        {"radio 3 mast base", -6698, -1965, -369, -359},
        {"FINI base", 236, -21860, -1705, -1695},
        {"barn", 2103, -19696, -1755, -1745},
        {"church", 4181, -21360, -1755, -1745},
        {"farm house", 4400, -18000, -1755, -1745},
        {"ambush column", 4079, -18396, -1780, -1720},
        {"farm 2", 16185, -24497, -1155, -1145},
        {"billboard", 17641, -17649, -1355, -1345},
        {"hey figure", 32900, -22845, -1305, -1295},
        {"town", 11500, 3200, -1005, -995},
        {"railway tunnel portal", 34000, 2900, -1010, -990},
        {"hill over the railway tunnel", 34500, 2900, -215, kNone},
        {"helicopter 1 waypoint", -174, 9091, -kNone, -500},
        {"helicopter 1 start", -15000, 15000, -kNone, 1050},
        {"helicopter 2", -9236, 1770, -kNone, -600},
        {"helicopter 3", 29278, -25613, -kNone, -600},
    });
    // the mom house's chimney top stands 413 above the ground
    EXPECT_NEAR(-1337 - g.at(4490, -17940), 413, 5);
    // every ambient sound is above the ground
    const double sounds[][3] = {{9538, -1060, -4238}, {-8690, -1847, 1607}, {17506, -1213, 2081}, {28676, -1176, -24246},
                                {16185, -1052, -24497}, {4190, -1378, -18560}, {17641, -1272, -17649}, {29986, -794, 1210}};
    // Each row is x, y, z, and the sound's y must exceed the ground height under its x and z.
    for (auto &s : sounds) EXPECT_LT(g.at(s[0], s[2]), s[1]) << "sound at " << s[0] << ", " << s[2];
    // the rails at -1000 on both sides of the bridge
    for (double x = 9000; x <= 34000; x += 500)
        if (x < 22300 || x > 25300) {
            // Samples every 500 units along z = 2900 and skips x 22300 to 25300; e.g. 22000 and
            // 25500 are checked, 22500 is not.
            EXPECT_NEAR(g.at(x, 2900), -1000, 10) << "rails at x " << x;
        }
    // the whole playing field within the ground-following range
    for (double x = -10000; x <= 32000; x += 2000)
        for (double z = -29000; z <= 10000; z += 2000) {
            // A 2000-unit grid over x -10000..32000 and z -29000..10000 gives 22 by 20 points,
            // each within -3850..-150.
            double y = g.at(x, z);
            EXPECT_GE(y, -3850);
            EXPECT_LE(y, -150);
        }
    // the lake: bed below -1560 inside, rim above the water outside
    for (int a = 0; a < 8; ++a) {
        // Eight directions 45 degrees apart around (28800, -23400): radius 1800 probes the bed,
        // radius 3300 the rim.
        double t = a * M_PI / 4;
        EXPECT_LE(g.at(28800 + 1800 * std::cos(t), -23400 + 1800 * std::sin(t)), -1560);
        EXPECT_GT(g.at(28800 + 3300 * std::cos(t), -23400 + 3300 * std::sin(t)), -1480);
    }
    // the blimp's circle stays above the ground with its hull
    for (int a = 0; a < 36; ++a) {
        // 36 points 10 degrees apart on a radius of 8000 around (10354, -12305).
        double t = a * M_PI / 18;
        EXPECT_LE(g.at(10354 + 8000 * std::cos(t), -12305 + 8000 * std::sin(t)), -900);
    }
}

TEST_F(Tree, PrairieTankRoutesStayOnTheirPlateaus) {
    Ground g({root / "prairie/prater.flt"});
    // A closed route: the points p, with the last joined back to the first, a ground band lo..hi,
    // and the largest rise allowed per unit of run.
    struct Route { std::vector<std::pair<double, double>> p; double lo, hi, slope; };
    const Route routes[] = {
        {{{8985, -19820}, {7059, -20959}, {5485, -22080}, {4093, -22219}, {1221, -22039}, {-703, -19686}, {-679, -18049},
          {-598, -17717}, {-153, -17062}, {382, -16680}, {2448, -16335}, {8047, -17077}}, -1763, -1700, 0.16},
        {{{-10000, -122}, {-8956, -6726}, {-8363, -7380}, {-7437, -6459}, {-10000, -3075}}, -2285, -2095, 0.64},
    };
    for (const Route &r : routes)
        for (size_t i = 0; i < r.p.size(); ++i) {
            auto [ax, az] = r.p[i];
            // The modulo closes the loop, so the last point's segment ends at the first.
            auto [bx, bz] = r.p[(i + 1) % r.p.size()];
            double len = std::hypot(bx - ax, bz - az), prev = 0;
            // Sampled every 50 units, the rise between samples over 50 must not exceed slope, e.g.
            // a 5-unit rise gives 0.1; the segment's end is sampled only when len is a multiple of
            // 50.
            for (double s = 0; s <= len; s += 50) {
                double y = g.at(ax + (bx - ax) * s / len, az + (bz - az) * s / len);
                EXPECT_GE(y, r.lo);
                EXPECT_LE(y, r.hi);
                if (s > 0) {
                    EXPECT_LE(std::fabs(y - prev) / 50, r.slope);
                }
                prev = y;
            }
        }
}

TEST_F(Tree, CanyonWaterTunnelFixedPositions) {
    Ground canyon({root / "canyon/canter.flt"});
    expect_cases(canyon, {{"helipad", 0, 0, -1, 1}, {"helipad edge", 0, 4500, -1, 1}, {"start floor", 28480, 10202, -kNone, 3064},
                          {"arch 1 floor", 38000, -500, 2300, 2400}, {"arch 2 floor", 46000, -9800, 2650, 2750},
                          {"head pool", 52000, -16000, 2950, 3050}});
    Ground water({root / "water/watflr.flt"});
    expect_cases(water, {{"start", -98155, -2362, -kNone, 4824}, {"shark", -99700, -4300, -kNone, 3800},
                         {"coral row", -103000, -11500, 3200, 3400}, {"trench", -125000, 30000, 600, 1000},
                         {"island A peak", -70000, 30000, 7250, 7550}, {"island B peak", -150000, -45000, 6650, 6950},
                         {"open sea below the surface", -60000, -60000, 1600, 5412}});
    Ground tunnel({root / "tunnel/tunnel.flt"});
    expect_cases(tunnel, {{"start floor", 41974, -67000, 695, 705}, {"hall", 45000, -74000, 595, 605},
                          {"spotlight 1 post", 46972, -72961, 595, 605}, {"exit chamber", 44000, -85000, 395, 405},
                          {"end chamber", 43000, -137000, 595, 605}});
    // the z range the program clamps to is all tunnel floor along the centreline
    for (double z = -67000; z >= -138559; z -= 500) {
        double x = cg::tunnel_centre(z).x, y;
        EXPECT_TRUE(tunnel.q.height(x, z, &y)) << "no floor at z " << z;
    }
    // the sea surface: WATER's top layer at 5912, seen from below
    FltFile w;
    std::string err;
    ASSERT_TRUE(cg::read_flt_file((root / "water/water.flt").string(), &w, &err)) << err;
    bool found = false;
    // Every vertex of every face directly under a node named watertop must have file z of 5912
    // within 0.01; found makes a missing node fail.
    for (const FltNode &n : w.nodes)
        if (n.name == "watertop")
            for (const FltNode &f : n.children)
                if (f.kind() == FLT_FACE)
                    for (uint32_t v : f.face().vertices) {
                        EXPECT_NEAR(w.vertices[v].xyz[2], 5912, 0.01);
                        found = true;
                    }
    EXPECT_TRUE(found);
}

TEST_F(Tree, TrainStandsOnTheRailsAndHidesInTheHill) {
    FltFile t;
    std::string err;
    ASSERT_TRUE(cg::read_flt_file((root / "prairie/t.flt").string(), &t, &err)) << err;
    // Each name is measured over all faces below the nodes with that name, walked recursively.
    for (const char *part : {"tra", "tralit"}) {
        double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30, z0 = 1e30, z1 = -1e30;
        // std::function lets the lambda call itself for the children.
        std::function<void(const FltNode &)> walk = [&](const FltNode &n) {
            if (n.kind() == FLT_FACE)
                for (uint32_t v : n.face().vertices) {
                    // file (x, y, z) is engine (x, z, -y)
                    const FltVertex &p = t.vertices[v];
                    x0 = std::min(x0, p.xyz[0]); x1 = std::max(x1, p.xyz[0]);
                    y0 = std::min(y0, p.xyz[2]); y1 = std::max(y1, p.xyz[2]);
                    z0 = std::min(z0, -p.xyz[1]); z1 = std::max(z1, -p.xyz[1]);
                }
            for (const FltNode &c : n.children) walk(c);
        };
        for (const FltNode &n : t.nodes)
            if (n.name == part) walk(n);
        // x 19200..21000 at offset 0: moved 100 a frame it reaches 3500
        // exactly, and at offset 15000 its tail (34200) is inside the hill
        EXPECT_GE(x0, 19200) << part;
        EXPECT_LE(x1, 21000) << part;
        EXPECT_GE(y0, -1000) << part;
        EXPECT_LE(y1, -600) << part;
        // The engine z stays within 100 of the rails at z = 2900, and the height stays between
        // -1000 and -600.
        EXPECT_GE(z0, 2900 - 100) << part;
        EXPECT_LE(z1, 2900 + 100) << part;
    }
}

TEST_F(Tree, AttractTrackVisitsBuoysAndFliesThroughThePortal) {
    std::vector<uint8_t> b = read_bytes(root / "junk/0.trk");
    CameraTrack t;
    // Read back through the game's track reader; the number of used samples must be over 100 and
    // within the 1024 slots.
    ASSERT_EQ(camera_track_read(b, "0.trk", &t, nullptr), 0);
    ASSERT_GT(t.count, 100);
    ASSERT_LE(t.count, 1024);
    auto nearest = [&](double x, double y, double z) {
        double best = 1e30;
        for (int i = 0; i < t.count; ++i) {
            // played positions: the loader adds 70 to slot 0
            const auto &s = t.samples[size_t(i)];
            // Straight-line distance to the nearest played sample, so the track passes if a point
            // comes within 700 of each buoy or 250 of the ring.
            best = std::min(best, std::hypot(s.position[0] - x, s.position[1] + 70 - y, s.position[2] - z));
        }
        return best;
    };
    const double buoys[5][3] = {{2793, -1422, -20224}, {29224, -1125, -21836}, {24152, -3444, 1179}, {20434, -792, 5299}, {-9166, -1812, 685}};
    for (auto &bu : buoys) EXPECT_LT(nearest(bu[0], bu[1], bu[2]), 700) << "buoy at " << bu[0] << ", " << bu[2];
    EXPECT_LT(nearest(22401, -210, 7520), 250) << "through the portal ring";
    // unused samples stay zero
    for (int i = t.count; i < 1024; ++i) ASSERT_EQ(t.samples[size_t(i)].position[0], 0.0f);
}

} // namespace
