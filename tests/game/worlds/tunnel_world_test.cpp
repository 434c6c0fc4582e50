// The tunnel's world: the spotlight beams and their sweep, the haze
// brightening towards the exit, and the floor-following with its sideways
// search and the ends' clamp, which is also the tunnel's contact hook.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/obd.h"
#include "engine/run/loop.h"
#include "engine/scene/geometry.h"
#include "game/worlds/tunnel.h"
#include "game/worlds/world_positions.h"
#include "tests/game/worlds/world_fixture.h"
#include "tests/tools/tree_fixture.h"

namespace {

// The engine started once, before any test makes its objects.
class Engine : public testing::Environment {
public:
    void SetUp() override { GV_sys_init(); }
};
const testing::Environment *const kEngine = testing::AddGlobalTestEnvironment(new Engine);

class Tunnel : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        game.options.world = kTunnel;
    }
    static std::vector<float> haze()
    {
        float c[4] = {}, far = 0;
        GV_fog_inq_color(game.view.fog, c);
        GV_fog_inq_far(game.view.fog, &far);
        return {c[0], c[1], c[2], c[3], far};
    }
};

// The generated tunnel loaded: its model and the beam definition.
class TunnelLoaded : public Tunnel {
protected:
    void SetUp() override
    {
        Tunnel::SetUp();
        const std::filesystem::path &tree = contentgen_test::generated_tree();
        ASSERT_FALSE(tree.empty());
        std::filesystem::path old = std::filesystem::current_path();
        std::filesystem::current_path(tree / "bin");
        testing::internal::CaptureStdout();
        LoadTunnel();
        testing::internal::GetCapturedStdout();
        std::filesystem::current_path(old);
    }
    void TearDown() override
    {
        Tunnel::TearDown();
        UnloadTunnel();
    }
    static std::vector<GV_Obi *> beams()
    {
        std::vector<GV_Obi *> found;
        GV_Obi *obi = nullptr;
        for (GV_scn_inq_first_object(game.view.scene, &obi); obi;
             GV_scn_inq_next_object(game.view.scene, obi, &obi)) {
            char name[256];
            GV_obi_inq_name(obi, name);
            if (!strcmp(name, "MYSPOT")) found.push_back(obi);
        }
        return found;
    }
};

// A spotlight's draw data: its rest and its target (x and y angles).
struct Sweep {
    double tag;
    float base[2], target[2];
};

} // namespace

// The beam is one nearly transparent triangle, 3000 long and 200 wide at
// its far end along -z, orange fading to yellow at the lamp, unlit and seen
// from both sides.
TEST_F(TunnelLoaded, BeamDefinition)
{
    GV_Obd *beam = nullptr;
    GV_obd_inq_by_name("MYSPOT", &beam);
    ASSERT_NE(beam, nullptr);
    const GV_Geometry *geo = GVI_obd_geometry(beam);
    ASSERT_NE(geo, nullptr);
    ASSERT_EQ(geo->vertices.size(), 3u);
    ASSERT_EQ(geo->batches.size(), 1u);
    const GV_GeoState &s = geo->batches[0].state;
    EXPECT_EQ(s.lit, 0);
    EXPECT_EQ(s.two_sided, 1);
    EXPECT_EQ(s.blend, 1);
    const float corners[3][3] = {{0, 100, -3000}, {0, -100, -3000}, {0, 0, 0}};
    const float colours[3][4] = {{1, 0.5f, 0, 0.1f}, {1, 0.5f, 0, 0.1f}, {1, 0.8f, 0, 0.1f}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(memcmp(geo->vertices[i].pos, corners[i], sizeof corners[i]), 0) << i;
        EXPECT_EQ(memcmp(geo->vertices[i].color, colours[i], sizeof colours[i]), 0) << i;
    }
}

// Populated: the tunnel, the two beams at their lamps drawn after the
// tunnel, the craft at its start in the tunnel's dark haze. Each beam then
// swings a fifteenth of the way to its target every time it is drawn, and
// picks a new target within 0.3 of its rest when nearly there: it keeps
// sweeping, never beyond that reach.
TEST_F(TunnelLoaded, PopulatedSpotlightsSweepAroundTheirRest)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(PopulateTunnel(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "INIT TUNNEL-----------------------------------------------------\n");
    EXPECT_EQ(in_scene("TUNNEL"), 1);
    expect_craft_at(positions::kTunnelStart);
    EXPECT_EQ(haze(), (std::vector<float>{0.01f, 0.03f, 0.055f, 1.0f, 12000.0f}));

    std::vector<GV_Obi *> lamps = beams();
    ASSERT_EQ(lamps.size(), 2u);
    srand(7);
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        GV_Obi *beam = lamps[i];
        const positions::Pose &lamp = positions::kSpotlights[i];
        float p[3], r[3];
        GV_obi_inq_position(beam, p);
        GV_obi_inq_rotation(beam, r);
        EXPECT_EQ(p[0], (float)lamp.position.x);
        EXPECT_EQ(p[2], (float)lamp.position.z);
        EXPECT_EQ(r[0], (float)lamp.angles.x);
        EXPECT_EQ(r[1], (float)lamp.angles.y);
        EXPECT_EQ(GVI_obi_priority(beam), 20000);
        int size = 0;
        void *data = nullptr;
        GV_obi_inq_draw_data(beam, &size, &data);
        ASSERT_EQ(size, 24);
        const Sweep *sweep = (const Sweep *)data;
        EXPECT_EQ(sweep->tag, 1e21);
        EXPECT_EQ(sweep->base[0], r[0]);
        EXPECT_EQ(sweep->base[1], r[1]);
        GV_ObiRoutine draw = GVI_obi_predraw_routine(beam);
        ASSERT_NE(draw, nullptr);

        float lo[2] = {r[0], r[1]}, hi[2] = {r[0], r[1]};
        int targets = 0;
        for (int frame = 0; frame < 900; frame++) {
            float before[3], after[3], target[2] = {sweep->target[0], sweep->target[1]};
            GV_obi_inq_rotation(beam, before);
            draw(beam, data);
            GV_obi_inq_rotation(beam, after);
            for (int k = 0; k < 2; k++) {
                EXPECT_NEAR(after[k], before[k] + (target[k] - before[k]) / 15.0f, 1e-5f) << frame;
                EXPECT_GE(sweep->target[k], sweep->base[k] - 0.3f - 1e-5f);
                EXPECT_LE(sweep->target[k], sweep->base[k] + 0.29f + 1e-5f);
                lo[k] = std::min(lo[k], after[k]), hi[k] = std::max(hi[k], after[k]);
            }
            EXPECT_EQ(after[2], before[2]);
            targets += sweep->target[0] != target[0];
        }
        EXPECT_GT(targets, 10);
        for (int k = 0; k < 2; k++) EXPECT_GT(hi[k] - lo[k], 0.2f) << k;
    }
}

// Within 2000 of the exit (either side) the haze blends from the exit's
// bright light to the tunnel's dark; up to 2100 it is set to the tunnel's;
// farther away it is left alone.
TEST_F(Tunnel, ExitHaze)
{
    const std::vector<float> kept = {0.5f, 0.25f, 0.125f, 1.0f, 777.0f};
    const std::vector<float> exitLight = {1.0f, 0.92f, 0.68f, 1.0f, 3000.0f};
    const std::vector<float> dark = {0.01f, 0.03f, 0.055f, 1.0f, 12000.0f};
    std::vector<float> half(5);
    for (int k = 0; k < 5; k++) half[k] = (exitLight[k] + dark[k]) / 2;
    struct Case {
        float distance;
        std::vector<float> haze;
    } cases[] = {
        {0, exitLight}, {1000, half}, {2000, dark}, {2000.5f, dark}, {2050, dark},
        {2100, dark},   {2100.5f, kept}, {5000, kept}, {20000, kept},
    };
    for (const Case &c : cases) {
        for (float side : {1.0f, -1.0f}) {
            SCOPED_TRACE(std::to_string(c.distance * side));
            GV_fog_set_color(game.view.fog, kept.data());
            GV_fog_set_far(game.view.fog, kept[4]);
            game.observer.position[2] = (float)positions::kTunnelExitZ + side * c.distance;
            UpdateTunnel();
            std::vector<float> got = haze();
            for (int k = 0; k < 5; k++) EXPECT_NEAR(got[k], c.haze[k], 1e-6f * std::max(1.0f, c.haze[k])) << k;
        }
    }
}

// On the floor the craft is kept 30 above it. Off it, the floor is looked
// for sideways, at x + k before x - k, k in steps of 10 up to 990; the craft
// is moved there and kept above that floor. Nothing within reach: x stays,
// the floor counts as 0. z is held between the tunnel's ends.
TEST_F(Tunnel, FloorFollowingAndSidewaysSearch)
{
    // Two floors along the tunnel with a gap between them (the floor cells
    // the tunnel remembers are forgotten when it is unloaded).
    UnloadTunnel();
    ground("TUNNEL", {{0, 995, -140000, -60000, 600}, {1205, 2000, -140000, -60000, 700}});
    struct Case {
        float x, y, z;
        float x1, y1, z1;
    } cases[] = {
        {500, 1000, -70000, 500, 1000, -70000},
        {500, 610, -70000, 500, 630, -70000},
        {-5, 0, -70000, 5, 630, -70000},
        {1003, 800, -70000, 993, 800, -70000},    // a step of 10, not to the edge
        {1100, 0, -70000, 1210, 730, -70000},     // both found at 110: +x first
        {-985, 0, -70000, 5, 630, -70000},        // found at 990
        {2985, 0, -70000, 1995, 730, -70000},
        {-1000, 0, -70000, -1000, 30, -70000},    // nothing within 990
        {500, 1000, -60000, 500, 1000, -67000},
        {500, 1000, -139000, 500, 1000, -138559},
        {500, 1000, -150000, 500, 1000, -138559}, // beyond the floor too
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
        place_craft(c.x, c.y, c.z);
        FollowTunnelGround();
        const float *p = game.observer.position;
        EXPECT_EQ(p[0], c.x1);
        EXPECT_EQ(p[1], c.y1);
        EXPECT_EQ(p[2], c.z1);
    }
    // The contact hook is the same, reporting nothing.
    place_craft(-5, 0, -65000);
    float e1[3] = {}, e2[3] = {};
    EXPECT_EQ(CurrentWorldContact(e1, e2), 0);
    EXPECT_EQ(std::vector<float>(game.observer.position, game.observer.position + 3),
              (std::vector<float>{5, 630, -67000}));
}
