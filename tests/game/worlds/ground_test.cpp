// The ground height query: the current world's surface, and the fallback
// height where there is none.
#include <gtest/gtest.h>

#include "engine/core/surface.h"
#include "game/shell/game_state.h"
#include "game/worlds/ground.h"
#include "game/worlds/world_table.h"

TEST(Ground, HeightOfTheCurrentWorldsSurface)
{
    // A slope over x 0..1000, z 0..1000: y = -1000 + x / 10.
    const float triangles[] = {0, -1000, 0, 1000, -900, 0, 1000, -900, 1000,
                               0, -1000, 0, 1000, -900, 1000, 0, -1000, 1000};
    GV_Sur *sur = nullptr;
    ASSERT_EQ(GVI_sur_create("PRATER", triangles, 2, &sur), 0);
    FillWorldTable();
    WorldRow(kPrairie).ground = sur;
    struct Case {
        int world;
        float x, z, y;
    } cases[] = {
        {kPrairie, 500, 500, -950},
        {kPrairie, 1000, 10, -900},
        {kPrairie, 1000.5f, 500, kNoGroundHeight},  // off the surface
        {kPrairie, -1, -1, kNoGroundHeight},
        {kCanyon, 500, 500, kNoGroundHeight},       // a world without a surface
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.world) + " " + std::to_string(c.x) + " " + std::to_string(c.z));
        game.options.world = c.world;
        float p[3] = {c.x, 123456.0f, c.z};
        GroundHeight(p);
        EXPECT_NEAR(p[1], c.y, 0.01f);
        EXPECT_EQ(p[0], c.x);
        EXPECT_EQ(p[2], c.z);
    }
    WorldRow(kPrairie).ground = nullptr;
    GVI_sur_free(sur);
}
