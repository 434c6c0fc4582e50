// The craft against the world: the probe's contact with the ground and
// objects, the segment test behind it, damage, energy, the hit shake, the
// death sequence and its fog flash.
#include <cmath>
#include <cstring>

#include "craft_fixture.h"
#include "game/flight/fog_flash.h"
#include "game/flight/object_state.h"
#include "game/flight/segment_hit.h"

namespace {

// A slab whose top face is the plane y = 0 over x and z -1000..1000.
class Contact : public CraftTest {
protected:
    void SetUp() override
    {
        CraftTest::SetUp();
        make_ground();
    }
    void TearDown() override
    {
        GV_obi_free(ground);
        CraftTest::TearDown();
    }
    void make_ground()
    {
        static const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        static GV_Obd *slab = test_box_definition("SLAB", 1000.0f, grey);
        ground = test_instance(slab, 0.0f, -1000.0f, 0.0f);
        GV_scn_add_object(game.view.scene, ground);
    }
    // A contact step after the first (which only remembers the pose).
    static void contact(float dt = kFrame)
    {
        if (Craft().previousAngles[0] == kNoPreviousPitch) CraftContact();
        tick(dt);
        CraftContact();
    }
    GV_Obi *ground = nullptr;
};

using Energy = CraftTest;

} // namespace

// Nose down into the ground: the craft is pushed out along the ground's
// normal until the lower probe end is just above it, bounces with the
// vertical speed damped, shakes, and the scrape is asked for at most every
// 0.2 s.
TEST_F(Contact, PushOutBounceAndScrape)
{
    place(0, 20, 0, -0.2f, 0);
    Observer &o = game.observer;
    o.velocity[0] = 0.0f, o.velocity[1] = -30.0f, o.velocity[2] = -50.0f;
    o.fallSpeed = -5.0f;
    CraftContact();
    EXPECT_EQ(o.position[1], 20.0f) << "the first step only remembers the pose";
    std::string out = details([&] { contact(); });
    float lowEnd = 20.0f + std::sin(-0.2f) * 300.0f - 30.0f;
    EXPECT_NEAR(o.position[1], 20.0f - lowEnd + 1.0f, 1e-3f);
    EXPECT_NEAR(o.velocity[1], 30.0f / 2.7f, 1e-4f);
    EXPECT_EQ(o.velocity[2], -50.0f);
    EXPECT_EQ(o.fallSpeed, 0.0f);
    EXPECT_EQ(o.effectState, kEffectShake);
    EXPECT_EQ(Craft().contactFlags, kContactTouched) << "the slab has no catalogue record";
    EXPECT_EQ(count(out, "GV: sound 18 once on VEHICLEA\n"), 1) << out;

    // Pressed back in at once: another bounce, but the scrape waits 0.2 s.
    int scrapes = 0;
    for (int n = 1; n <= 8; n++) {
        o.position[1] = 20.0f;
        o.velocity[1] = -30.0f;
        scrapes += count(details([&] { contact(0.07f); }), "GV: sound 18");
        EXPECT_GT(o.velocity[1], 0.0f);
    }
    EXPECT_EQ(scrapes, 2) << "at 0.21 and 0.42 s";
    // Clear of the ground nothing happens.
    place(0, 500, 0, -0.2f, 0);
    o.velocity[1] = -30.0f;
    contact();
    EXPECT_EQ(Craft().contactFlags, 0u);
    EXPECT_EQ(o.velocity[1], -30.0f);
}

// What the probe touched: catalogued objects are remembered, those that ram
// the craft damage it by their state block's damage value, and a world hook
// that reports contact silences the scrape.
TEST_F(Contact, CataloguedObjectsAndTheWorldHook)
{
    // A helicopter (a record that rams): the craft takes its collision
    // damage (none without a state block) and the helicopter burns away,
    // scoring nothing.
    struct Case {
        const char *name;
        bool withBlock;
        uint32_t flags;
        int energy;
        bool burns;
    } cases[] = {
        {"SLAB", false, kContactTouched, kMaxEnergy, false},
        {"PRATER", false, kContactTouched | kContactCatalogued, kMaxEnergy, false},
        {"HELI", false, kContactTouched | kContactCatalogued, kMaxEnergy, true},
        {"HELI", true, kContactTouched | kContactCatalogued, kMaxEnergy - 1000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GV_obi_set_name(ground, c.name);
        if (c.withBlock) {
            ObjectState *s = NewObjectState();
            s->damage = 1000;
            GV_obi_set_sim_data(ground, (int)kObjectStateBytes, s);
        }
        game.observer.energy = kMaxEnergy;
        game.observer.effectState = kEffectNone;
        game.run.score = 0;
        place(0, 20, 0, -0.2f, 0);
        contact();
        EXPECT_EQ(Craft().contactFlags, c.flags);
        EXPECT_EQ(game.observer.energy, c.energy);
        if (c.flags & kContactCatalogued) {
            EXPECT_STREQ(Craft().lastContact.name, c.name);
        }
        int valid = 0;
        GV_obi_inq_valid(ground, &valid);
        EXPECT_EQ(valid, !c.burns);
        EXPECT_EQ(game.run.score, 0);
        if (!valid) make_ground();
    }
    GV_obi_set_name(ground, "PRATER");

    // A hook that lifted a probe end: its flags join, and no scrape sound.
    WorldRow(kPrairie).Contact = [](float *, float *) { return (int)kContactGroundEnd1; };
    place(0, 20, 0, -0.2f, 0);
    game.now += 1.0f;
    std::string out = details([&] { contact(); });
    EXPECT_EQ(Craft().contactFlags, kContactGroundEnd1 | kContactTouched | kContactCatalogued);
    EXPECT_EQ(count(out, "GV: sound 18"), 0) << out;
    EXPECT_EQ(game.observer.effectState, kEffectShake) << "the bounce still shakes";
}

// A part of a model counts for the model: the lookup climbs from the part
// hit to the first ancestor with a record. Instances with mask bit 1 and the
// hidden shooter are passed through; a hit on a placed object has a point.
TEST_F(Contact, SegmentHitFindsTheModelOfAPart)
{
    static const float red[4] = {1, 0, 0, 1};
    static GV_Obd *small = test_box_definition("small", 1.0f, red);
    static GV_Obd *part = test_box_definition("turret", 100.0f, red);
    // TANK > hull > turret: only the turret is big enough to be hit first.
    GV_Obi *tank = test_instance(small, 0.0f, 500.0f, -3000.0f);
    GV_obi_set_name(tank, "TANK");
    GV_Obi *hull = test_instance(small, 0.0f, 0.0f, 0.0f);
    GV_obi_set_name(hull, "hull");
    GV_Obi *turret = test_instance(part, 0.0f, 0.0f, 0.0f);
    GV_obi_attach(tank, hull);
    GV_obi_attach(hull, turret);
    GV_scn_add_object(game.view.scene, tank);
    const float from[3] = {0, 500, 0}, to[3] = {0, 500, -6000};
    HitResult hit;
    // The craft sits on the segment: hidden, it is not hit.
    place(0, 500, -1000, 0, 0);
    SyncCraftInstance();
    const CatalogueRecord *rec = SegmentHit(&hit, from, to, game.observer.instance, 0, 1);
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(rec->name, "TANK");
    EXPECT_EQ(hit.object, tank);
    EXPECT_EQ(hit.hit, turret);
    EXPECT_EQ(hit.parent, hull);
    EXPECT_EQ(hit.hasPoint, 1);
    EXPECT_NEAR(hit.point[2], -2900.0f, 0.5f);
    EXPECT_NEAR(hit.distance, 2900.0f, 0.5f);
    EXPECT_NEAR(hit.plane[2], 1.0f, 1e-5f);
    // Not hidden, the craft is hit first: that counts as nothing.
    EXPECT_EQ(SegmentHit(&hit, from, to, game.observer.instance, 1, 0), nullptr);
    EXPECT_EQ(hit.hit, nullptr);
    // Pass-through instances are not hit; without a record and without
    // anyName nothing counts; fixed world geometry has no point.
    GV_obi_set_isect_mask(tank, 1);
    const float down[3] = {0, 500, -3000}, below[3] = {0, -500, -3000};
    rec = SegmentHit(&hit, down, below, game.observer.instance, 0, 1);
    EXPECT_EQ(rec, nullptr);
    EXPECT_EQ(hit.hit, nullptr) << "the slab has no record";
    GV_obi_set_name(ground, "PRATER");
    const float origin[3] = {0, 0, 0};
    GV_obi_set_position(ground, origin);
    const float high[3] = {0, 1500, 0}, low[3] = {0, 500, 0};
    rec = SegmentHit(&hit, high, low, game.observer.instance, 0, 1);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(hit.hit, ground);
    EXPECT_EQ(hit.hasPoint, 0);
    GV_obi_free(tank);
}

// Damage takes energy and shakes the craft; god mode and disabled controls
// take nothing; energy never goes below 0.
TEST_F(Energy, Damage)
{
    struct Case {
        int god, controls, energy, amount, after, state;
    } cases[] = {
        {0, 1, 2500, 500, 2000, kEffectShake},
        {0, 1, 300, 500, 0, kEffectShake},
        {1, 1, 2500, 500, 2500, kEffectNone},
        {0, 0, 2500, 500, 2500, kEffectNone},
    };
    for (const Case &c : cases) {
        game.options.godMode = c.god;
        Observer &o = game.observer;
        o.controlsEnabled = c.controls;
        o.energy = c.energy;
        o.effectState = kEffectNone;
        DamageCraft(&o, c.amount);
        EXPECT_EQ(o.energy, c.after) << c.god << c.controls << c.energy;
        EXPECT_EQ(o.effectState, c.state);
    }
    // Regeneration: 2 a frame, up to 2500.
    game.observer.energy = 2499;
    UpdateCraftEnergy();
    EXPECT_EQ(game.observer.energy, 2500);
    game.observer.energy = 100;
    UpdateCraftEnergy();
    EXPECT_EQ(game.observer.energy, 102);
}

// The hit shake swings the pitch by its amplitude each half period, damped,
// and ends after 0.4 s.
TEST_F(Energy, HitShake)
{
    StartHitShake(0.4f, 0.01f, 0.03f);
    Observer &o = game.observer;
    float before = o.angles[0];
    tick(0.01f);
    UpdateCraftEffects();
    EXPECT_NEAR(o.angles[0] - before, 0.01f, 1e-7f);
    tick(0.03f);
    UpdateCraftEffects();
    EXPECT_NEAR(o.angles[0] - before, 0.01f - 0.01f / 1.033f, 1e-6f);
    EXPECT_NEAR(o.shakePeriod, 0.03f * 1.023f * 1.023f, 1e-7f);
    tick(0.35f);
    UpdateCraftEffects();
    EXPECT_EQ(o.effectState, kEffectShake);
    tick(0.02f);
    UpdateCraftEffects();
    EXPECT_EQ(o.effectState, kEffectNone);
}

// Running out of energy starts the death: controls off, the fall, the death
// sound, a "-10" notice, the fog flash; 3 s later the craft is back with full
// energy and the clock has lost 10 s. A hit shake running at the time is
// replaced; hits while dying do nothing.
TEST_F(Energy, DeathSequence)
{
    game.run.remainingTime = 60.0f;
    game.run.timeBonus = 5.0f;
    Observer &o = game.observer;
    StartHitShake(0.4f, 0.01f, 0.03f);
    o.energy = 0;
    std::string out = details([] { UpdateCraftEnergy(); });
    EXPECT_EQ(count(out, "GV: sound 20 once on VEHICLEA\n"), 1) << out;
    EXPECT_EQ(o.effectState, kEffectDeath);
    EXPECT_EQ(o.controlsEnabled, 0);
    EXPECT_EQ(o.fallSpeed, -1.0f);
    EXPECT_EQ(o.deathTime, game.now);
    EXPECT_EQ(game.run.timeNotice, (30u << 16) | 0x8000u | 10u);
    EXPECT_EQ(FogFlashActive(), 1);

    float y = o.position[1], z = o.position[2];
    int energy = -1;
    bool rising = true;
    for (int n = 0; n < 89; n++) {
        tick();
        UpdateCraftEffects();
        UpdateCraftEnergy();
        rising = rising && o.energy > energy;
        energy = o.energy;
        DamageCraft(&o, 100);           // ignored while dying
        StartHitShake(0.4f, 0.01f, 0.03f);
        EXPECT_EQ(o.effectState, kEffectDeath);
    }
    EXPECT_TRUE(rising) << "energy refills over the sequence";
    EXPECT_EQ(o.controlsEnabled, 0);
    EXPECT_LT(o.position[1], y - 8000.0f) << "the craft sinks 100 a frame";
    EXPECT_NEAR(o.position[2], z + 600.0f * (1.0f - std::pow(0.91f, 89.0f)) / 0.09f, 1.0f);
    tick(0.1f);
    UpdateCraftEffects();
    EXPECT_EQ(o.effectState, kEffectNone);
    EXPECT_EQ(o.energy, kMaxEnergy);
    EXPECT_EQ(o.controlsEnabled, 1);
    EXPECT_EQ(o.fallSpeed, 0.0f);
    EXPECT_NEAR(game.run.timeBonus, -5.0f, 1e-4f);
    EXPECT_NEAR(game.run.remainingTime, 50.0f, 1e-4f);
}

// At frame times so short that the dying craft's energy still reads 0 in
// its second frame, the death is not started over.
TEST_F(Energy, DeathAtHighFrameRates)
{
    Observer &o = game.observer;
    o.energy = 0;
    UpdateCraftEnergy();
    float start = o.effectStart;
    std::string out = details([] {
        for (int n = 0; n < 5; n++) {
            tick(0.0002f);
            UpdateCraftEffects();
            UpdateCraftEnergy();
        }
    });
    EXPECT_EQ(o.effectStart, start);
    EXPECT_EQ(count(out, "GV: sound 20"), 0) << out;
}

// The fog flashes between black and pale blue: at odd segment ends it is
// the second colour, at even ones the first; after 1.3 s it is back.
TEST_F(Energy, FogFlashSegmentsAndReturn)
{
    GV_Fog *fog = game.view.fog;
    const float before[4] = {0.9f, 0.8f, 0.7f, 1.0f};
    GV_fog_set_color(fog, before);
    GV_fog_set_far(fog, 225000.0f);
    game.observer.energy = 0;
    UpdateCraftEnergy();
    float start = game.now, colour[4], range;
    struct Case {
        float t;
        float r, far;
    } cases[] = {
        {1.0f / 7.0f * 0.999f, 0.5f, 5000.0f},  // end of segment 1: B
        {2.0f / 7.0f * 0.999f, 0.0f, 0.0f},     // end of segment 2: A
        {5.0f / 7.0f * 0.999f, 0.5f, 5000.0f},
        {0.5f / 7.0f, 0.25f, 2500.0f},
        {1.31f, 0.9f, 225000.0f},                 // back
    };
    for (const Case &c : cases) {
        game.now = start + c.t;
        FogFlashStep();
        GV_fog_inq_color(fog, colour);
        GV_fog_inq_far(fog, &range);
        EXPECT_NEAR(colour[0], c.r, 0.005f) << c.t;
        EXPECT_NEAR(range, c.far, 50.0f) << c.t;
    }
    EXPECT_EQ(FogFlashActive(), 0);
    EXPECT_FLOAT_EQ(colour[2], 0.7f);
}
