// Removing instances with their state: the clean-up by block tags, and the
// world clear by instance names. Run under the sanitizers, a block freed
// twice, or freed and then used, fails here.
#include <gtest/gtest.h>

#include <cstring>

#include "devices/sound.h"
#include "engine/core/memory.h"
#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/media/smoke.h"
#include "engine/media/trail.h"
#include "game/worlds/behaviour_records.h"
#include "game/worlds/instance_removal.h"
#include "game/worlds/timed_events.h"
#include "game/worlds/world_table.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/test_sound.h"

namespace {

class CleanUp : public testing::Test {
protected:
    void SetUp() override
    {
        static const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        if (!box) box = test_box_definition("CLEANBOX", 10.0f, grey);
        BehaviourClear();
        TimedEventClear();
    }
    GV_Obi *instance(const char *name, int mask = 0)
    {
        GV_Obi *obi = test_instance(box, 0, 0, 0);
        GV_obi_set_name(obi, name);
        GV_obi_set_isect_mask(obi, mask);
        return obi;
    }
    static bool alive(GV_Obi *obi)
    {
        int valid = 0;
        GV_obi_inq_valid(obi, &valid);
        return valid;
    }
    static inline GV_Obd *box = nullptr;
};

int g_released = 0;
int count_release(BehaviourRecord *record, int index)
{
    g_released++;
    return BehaviourRemoveAt(index);
}

} // namespace

TEST_F(CleanUp, ObjectStateReleasesWhatItNames)
{
    GV_Obi *tank = instance("TANK");
    GV_Obi *child = instance("TURRET"), *loose = instance("LOOSE");
    GV_obi_attach(tank, child);
    GV_Obi *smoke = nullptr, *trail = nullptr;
    GVU_smk_create(&smoke);
    GVU_trail_create(&trail);
    auto *state = (ObjectStateHeader *)NewStateBlock(5760, kObjectStateTag);
    state->smoke = smoke;
    state->children[0] = child;
    state->children[2] = loose;
    state->trails[1] = trail;
    GV_obi_set_sim_data(tank, 5760, state);
    // An effect block as draw data, freed without looking inside.
    GV_obi_set_draw_data(tank, 48, NewStateBlock(48, kEffectStateTag));
    BehaviourAdd(tank, "TANK_ONE", count_release);
    g_released = 0;
    RemoveInstance(tank);
    EXPECT_EQ(g_released, 1);
    EXPECT_EQ(BehaviourCount(), 0);
    for (GV_Obi *obi : {tank, child, loose, smoke, trail}) EXPECT_FALSE(alive(obi));
}

// The sounds following a removed instance stop with it; others play on.
TEST_F(CleanUp, SoundsFollowingTheInstanceStopWithIt)
{
    ASSERT_TRUE(test_sound_start());
    GV_Obi *tank = instance("TANK"), *heli = instance("HELI");
    int engine = PlayLoopOn(kTestTone, tank), shot = PlayOn(kTestClick, tank), rotor = PlayLoopOn(kTestTone, heli);
    RemoveInstance(tank);
    EXPECT_EQ(SoundChannelAt(engine).state, kChannelFree);
    EXPECT_EQ(SoundChannelAt(shot).state, kChannelFree);
    EXPECT_EQ(SoundChannelAt(rotor).state, kChannelPlaying);
    SoundRelease();
    GV_obi_free(heli);
}

TEST_F(CleanUp, UntaggedAndEngineBlocksAreNotFreedByTheGame)
{
    // A block of the game's without a tag stays its owner's.
    GV_Obi *plain = instance("PLAIN");
    char *mine = (char *)G_calloc(1, 64);
    GV_obi_set_sim_data(plain, 64, mine);
    GV_obi_set_draw_data(plain, 64, mine);
    RemoveInstance(plain);
    strcpy(mine, "still mine");
    G_free(mine);
    // A tagged block the engine copied from a definition's template is the
    // engine's to free with the instance.
    GV_Obd *templ = nullptr;
    GV_obd_open("TAGGED_TEMPLATE", &templ);
    GV_obd_close(templ);
    static double effect[6] = {kEffectStateTag};
    GV_obd_set_draw_data(templ, sizeof effect, effect);
    GV_Obi *copy = nullptr;
    GV_obi_create(templ, &copy);
    RemoveInstance(copy);
    EXPECT_FALSE(alive(copy));
    GV_obd_free(templ);
}

TEST_F(CleanUp, ClearKeepsMaskTwoAndFreesTheRestByName)
{
    GV_Obi *kept = instance("VEHICLEA", 2), *kept_too = instance("ANY", 3);
    GV_Obi *plain = instance("HOUSE"), *explosion = instance("ANIM_EXP"), *fire = instance("FIRE");
    GV_Obi *smoke = nullptr, *trail_l = nullptr, *trail_r = nullptr;
    GVU_smk_create(&smoke);
    GV_obi_set_name(smoke, "SMOKE");
    GVU_trail_create(&trail_l);
    GV_obi_set_name(trail_l, "TRAIL_L");
    GVU_trail_create(&trail_r);
    GV_obi_set_name(trail_r, "TRAIL_R");
    // Handed-in blocks of an ordinary instance are freed whatever they hold;
    // the explosion's tagged block through the clean-up.
    void *block = G_calloc(1, 32);
    GV_obi_set_sim_data(plain, 32, block);
    GV_obi_set_draw_data(plain, 32, block);
    GV_obi_set_sim_data(explosion, 48, NewStateBlock(48, kEffectStateTag));
    // A block the engine made from a definition's template is left to the
    // engine (freeing it here too would free it twice).
    GV_Obd *templ = nullptr;
    GV_obd_open("CLEAR_TEMPLATE", &templ);
    GV_obd_close(templ);
    GV_obd_set_sim_data(templ, 64, nullptr);
    GV_Obi *from_template = nullptr;
    GV_obi_create(templ, &from_template);
    BehaviourAdd(plain, "HOUSE", nullptr);
    TimedEventAdd(TimedEvent{});
    ClearWorld();
    GV_obd_free(templ);
    EXPECT_EQ(BehaviourCount(), 0);
    EXPECT_EQ(TimedEventCount(), 0);
    EXPECT_TRUE(alive(kept));
    EXPECT_TRUE(alive(kept_too));
    for (GV_Obi *obi : {plain, explosion, fire, smoke, trail_l, trail_r, from_template}) EXPECT_FALSE(alive(obi));
    GV_obi_free(kept);
    GV_obi_free(kept_too);
}
