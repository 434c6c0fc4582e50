// Effects: the explosions' drawing order and its wrap, the debris a burn
// throws by complexity, and the portal's box.
#include "combat_fixture.h"
#include "game/flight/destruction.h"
#include "game/flight/portal.h"
#include "game/worlds/world_positions.h"

namespace {

using Effects = CombatTest;

int priority_of(GV_Obi *obi) { return GVI_obi_priority(obi); }

} // namespace

// Each explosion draws after the one before (a lower priority, from 50000
// down); once the count has passed 30000 it starts again, so the 30002nd
// explosion has 50000 again.
TEST_F(Effects, ExplosionPriorityWraps)
{
    const float at[3] = {0, 0, 0};
    // Run the process-wide count to its start.
    while (NextExplosionPriority() != 50000) GV_obi_free(Explosion(at, 100.0f, -1));
    struct Case {
        int n, priority;
    } cases[] = {{1, 50000}, {2, 49999}, {30000, 20001}, {30001, 20000}, {30002, 50000}, {30003, 49999}};
    int made = 0;
    for (const Case &c : cases) {
        GV_Obi *obi = nullptr;
        while (made < c.n) {
            if (obi) GV_obi_free(obi);
            obi = Explosion(at, 100.0f, -1);
            made++;
        }
        EXPECT_EQ(priority_of(obi), c.priority) << c.n;
        GV_obi_free(obi);
    }
}

// A burn throws its pieces and one sinking piece; with a blast it adds
// (complexity + 1) x blast / 2 burning pieces of debris, each with its
// trail. The burnt object is gone.
TEST_F(Effects, BurnThrowsDebrisByComplexity)
{
    struct Case {
        int complexity, pieces, blast, debris;
    } cases[] = {{1, 5, 12, 12}, {5, 5, 12, 36}, {3, 1, 3, 6}, {1, 5, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.complexity);
        SCOPED_TRACE(c.blast);
        ClearWorld();
        game.options.complexity = c.complexity;
        GV_Obi *tank = CreateTank(0, 0.0f);
        InstanceRef burnt = RefTo(tank);
        Burn(tank, c.pieces, c.blast);
        EXPECT_FALSE(Live(burnt));
        EXPECT_EQ(roots_named("BURN", 0.6f), c.debris);
        EXPECT_EQ(roots_named("BURN", 0.1f), 1);
        EXPECT_EQ(roots_named("BURN"), c.pieces + 1 + c.debris);
        EXPECT_EQ(roots_named("TRAIL_R"), c.debris);
        EXPECT_EQ(roots_named("ANIM_EXP"), c.blast ? 1 : 0);
    }
}

// The craft reaches the portal only strictly inside its box: on an edge it
// does not. Reaching it is taken once, and the portal goes.
TEST_F(Effects, PortalBoxEdges)
{
    const positions::Box &b = positions::kPortalBox;
    const float lo[3] = {(float)b.lo.x, (float)b.lo.y, (float)b.lo.z};
    const float hi[3] = {(float)b.hi.x, (float)b.hi.y, (float)b.hi.z};
    const float mid[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    GV_obi_set_name(game.observer.instance, "VEHICLEA");
    OpenPortal(kPrairie);
    GV_Obi *portal = nullptr;
    GV_obi_inq_by_name("PORTAL", &portal);
    ASSERT_NE(portal, nullptr);
    InstanceRef opened = RefTo(portal);
    for (int axis = 0; axis < 3; axis++)
        for (const float *edge : {lo, hi}) {
            float p[3] = {mid[0], mid[1], mid[2]};
            p[axis] = edge[axis];
            place(p[0], p[1], p[2], 0, 0);
            PortalStep(portal, nullptr);
            EXPECT_EQ(TakePortalReached(), 0) << axis;
        }
    place(lo[0] + 1, hi[1] - 1, mid[2], 0, 0);
    PortalStep(portal, nullptr);
    EXPECT_EQ(TakePortalReached(), 1);
    EXPECT_EQ(TakePortalReached(), 0);
    PortalAfterStep();
    EXPECT_FALSE(Live(opened));
}
