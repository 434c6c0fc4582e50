// Instances: instantiation, copies, freeing, attach and detach, scene
// membership through the hooks, data blocks and handle checks.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "objects_fixture.h"
#include "tests/support/capture.h"

namespace {

using Instances = ObjectsTest;

// Collects the root instances in list order by following GV_obi_inq_first and then GV_obi_inq_next
// until a null next. Tests compare the vector directly, so both membership and order of the root
// list are checked.
std::vector<GV_Obi *> roots()
{
    std::vector<GV_Obi *> list;
    GV_Obi *obi = nullptr;
    for (GV_obi_inq_first(&obi); obi; GV_obi_inq_next(obi, &obi)) list.push_back(obi);
    return list;
}

// The creation result is ignored. Callers rely on the handle instead, which starts null so that it
// stays null if creation never writes it.
GV_Obi *instance_of(const char *tree)
{
    GV_Obi *obi = nullptr;
    GV_obi_create(definition_tree(tree), &obi);
    return obi;
}

TEST_F(Instances, ThreeLevelDefinitionGivesIndependentTreesOfTheSameShape)
{
    GV_Obd *obd = definition_tree("TANK(body(trt(barrel) hatch) wheels)");
    GV_Obi *a = nullptr, *b = nullptr;
    ASSERT_EQ(GV_obi_create(obd, &a), 0);
    ASSERT_EQ(GV_obi_create(obd, &b), 0);
    EXPECT_EQ(tree_shape(a), "TANK(body(trt(barrel) hatch) wheels)");
    EXPECT_EQ(tree_shape(b), tree_shape(a));
    // Each new top-level instance is appended to the root list, so creation order is root order.
    EXPECT_EQ(roots(), (std::vector<GV_Obi *>{a, b}));

    GV_Obi *barrel_a = nullptr, *barrel_b = nullptr;
    // ".../barrel" matches a barrel at any depth, which reaches the grandchild without naming body
    // and trt.
    GV_obi_inq_by_path(a, ".../barrel", &barrel_a);
    GV_obi_inq_by_path(b, ".../barrel", &barrel_b);
    ASSERT_NE(barrel_a, nullptr);
    // The two barrels must be separate records; otherwise the changes below would show up in b.
    ASSERT_NE(barrel_a, barrel_b);
    float turned[3] = {0.5f, 0, 0};
    GV_obi_set_rotation(barrel_a, turned);
    GV_obi_set_name(barrel_a, "bent");
    float r[3];
    // Rotation and name were changed only on a's barrel, so b's barrel must still read the
    // definition default of 0 and keep its old name.
    GV_obi_inq_rotation(barrel_b, r);
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_EQ(tree_shape(b), "TANK(body(trt(barrel) hatch) wheels)");
    // Separate instance records still point at one shared definition node.
    EXPECT_EQ(GVI_obi_definition(barrel_a), GVI_obi_definition(barrel_b));
    // Only the tops are roots; children are not in the root list.
    GV_Obi *next = (GV_Obi *)0x1;
    // next is preset to a non-null sentinel, so the check proves GV_obi_inq_next wrote null for a
    // child rather than leaving the value untouched.
    GV_obi_inq_next(barrel_a, &next);
    EXPECT_EQ(next, nullptr);
}

// Two routines with separate definitions let the predraw and postdraw slots be told apart by
// address after copying.
int noop_routine(GV_Obi *, void *) { return 0; }
int other_routine(GV_Obi *, void *) { return 0; }
int noop_freed(GV_Obi *) { return 0; }

// Every setting made on the definition must appear on a fresh instance. Active is never set on the
// definition, yet it reads 1.
TEST_F(Instances, InstantiationCopiesTheDefinitionDefaults)
{
    GV_Obd *obd = leaf_definition("FULL");
    float pos[3] = {1, 2, 3}, rot[3] = {0.1f, 0.2f, 0.3f}, scale[3] = {2, 2, 2}, limits[6] = {-1, -1, -1, 1, 1, 1};
    GV_obd_set_position(obd, pos);
    GV_obd_set_rotation(obd, rot);
    GV_obd_set_scaling(obd, scale);
    GV_obd_set_limits(obd, GV_LIMIT_POSITION, limits);
    GV_obd_set_limit_mask(obd, 0x3F);
    GV_obd_set_priority(obd, 5);
    GV_obd_set_view_slot(obd, GV_VIEW_SCREEN);
    GV_obd_set_visible(obd, 0);
    GV_obd_set_isect_mask(obd, 6);
    GV_obd_set_sim_routine(obd, noop_routine);
    GV_obd_set_predraw_routine(obd, noop_routine);
    GV_obd_set_postdraw_routine(obd, other_routine);
    GV_obd_set_freed_hook(obd, noop_freed);
    GV_obd_set_statistic(obd, 9, 321);
    // Only the material field is set, so the lighting value checked later is the engine's default
    // rather than a copied one.
    GVI_obd_material(obd)->material = 4;

    GV_Obi *obi = nullptr;
    ASSERT_EQ(GV_obi_create(obd, &obi), 0);
    float p[3], r[3], s[3];
    GV_obi_inq_position(obi, p);
    GV_obi_inq_rotation(obi, r);
    GV_obi_inq_scaling(obi, s);
    EXPECT_EQ(p[2], 3.0f);
    EXPECT_EQ(r[1], 0.2f);
    EXPECT_EQ(s[0], 2.0f);
    EXPECT_EQ(GVI_obi_priority(obi), 5);
    EXPECT_EQ(GVI_obi_view_slot(obi), 2);
    EXPECT_EQ(GVI_obi_visible(obi), 0);
    // Active was never set on the definition, yet the instance starts active.
    EXPECT_EQ(GVI_obi_active(obi), 1);
    EXPECT_EQ(GVI_obi_isect_mask(obi), 6);
    EXPECT_EQ(GVI_obi_sim_routine(obi), &noop_routine);
    EXPECT_EQ(GVI_obi_predraw_routine(obi), &noop_routine);
    EXPECT_EQ(GVI_obi_postdraw_routine(obi), &other_routine);
    EXPECT_EQ(GVI_obi_statistics(obi)[9], 321);
    EXPECT_EQ(GVI_obi_material(obi)->material, 4);
    EXPECT_EQ(GVI_obi_material(obi)->lighting, 1);
    // A sim routine was copied, so creation also places the instance on the sim list.
    EXPECT_EQ(sim_list(), std::vector<GV_Obi *>{obi});
    float far[3] = {5, 5, 5};
    // The copied position limits run from -1 to 1, so the requested x of 5 is clamped to the upper
    // bound of 1.
    GV_obi_set_position(obi, far);  // the copied limits apply
    GV_obi_inq_position(obi, p);
    EXPECT_EQ(p[0], 1.0f);
}

// The log is a global because the made and freed hooks are plain functions with no context
// argument. Each test that uses it clears it first.
struct HookLog {
    std::vector<std::string> events;
} g_hooks;

// Records the definition name, whether the new instance already has children, and how many roots
// exist when the hook runs. This exposes when the hook fires relative to building children and to
// appending the root.
int record_made(GV_Obd *obd, GV_Obi *obi)
{
    int roots_now = (int)roots().size();
    g_hooks.events.push_back(std::string("made ") + GVI_obd_name(obd) + " children=" +
                             std::to_string(GVI_obi_first_child(obi) ? 1 : 0) + " roots=" + std::to_string(roots_now));
    return 0;
}

int record_freed(GV_Obi *obi)
{
    g_hooks.events.push_back(std::string("freed ") + GVI_obi_name(obi));
    return 0;
}

// The expected log shows leaf-first order, children already built, and roots=0 even for TOP. The
// top instance therefore joins the root list only after its own made hook returns.
TEST_F(Instances, MadeHooksRunAfterEachSubtreeAndBeforeTheRootListAppend)
{
    // g_hooks persists between tests, so earlier entries must be dropped.
    g_hooks.events.clear();
    GV_Obd *top = definition_tree("TOP(MID(LEAF))");
    // A hook is set on each of the three levels so that every level reports.
    GV_obd_set_made_hook(top, record_made);
    GV_obd_set_made_hook(GVI_obd_first_child(top), record_made);
    GV_obd_set_made_hook(GVI_obd_first_child(GVI_obd_first_child(top)), record_made);
    GV_Obi *obi = nullptr;
    ASSERT_EQ(GV_obi_create(top, &obi), 0);
    std::vector<std::string> expected = {"made LEAF children=0 roots=0", "made MID children=1 roots=0",
                                         "made TOP children=1 roots=0"};
    EXPECT_EQ(g_hooks.events, expected);
    EXPECT_EQ(roots(), std::vector<GV_Obi *>{obi});
}

// Frees the instance from inside its own made hook and passes on the free's result.
int free_self_when_made(GV_Obd *, GV_Obi *obi) { return GV_obi_free(obi); }

TEST_F(Instances, AHookFreeingTheNewInstanceFailsTheCreation)
{
    GV_Obd *obd = leaf_definition("GONE");
    GV_obd_set_made_hook(obd, free_self_when_made);
    // The sentinel shows that a failed creation writes null to the output.
    GV_Obi *obi = (GV_Obi *)0x1;
    // capture_errors collects the engine's error text printed while the lambda runs.
    std::string said = capture_errors([&] {
        EXPECT_EQ(GV_obi_create(obd, &obi), -1);
        // Not yet a root, not a child: the free reports the odd links and goes on.
    });
    EXPECT_EQ(said, "obi_free_down_next: inconsistent parenting\n");
    EXPECT_EQ(obi, nullptr);
    // Even though the free found inconsistent links, nothing is left on the root list.
    EXPECT_TRUE(roots().empty());
}

// A copy gets its own engine-owned blocks with the same contents, but keeps pointing at buffers
// the caller supplied.
TEST_F(Instances, CopyDuplicatesOwnedDataAndSharesBorrowedBuffers)
{
    GV_Obi *orig = instance_of("ORIG(PART(SUB))");
    char borrowed[4] = "abc";
    // A size of 16 with a null buffer makes the engine allocate its own 16-byte block, which is
    // written through the returned pointer below.
    GV_obi_set_sim_data(orig, 16, nullptr);
    // A caller buffer is borrowed, not copied; the engine records the pointer only.
    GV_obi_set_draw_data(orig, 4, borrowed);
    void *sim = nullptr;
    // The size output may be null when only the pointer is wanted.
    GV_obi_inq_sim_data(orig, nullptr, &sim);
    strcpy((char *)sim, "owned");
    GV_obi_set_sim_routine(orig, noop_routine);
    float pos[3] = {1, 2, 3};
    // Setting a position on the child checks that the copy takes the state of the whole subtree,
    // not just the top.
    GV_obi_set_position(GVI_obi_first_child(orig), pos);

    GV_Obi *copy = nullptr;
    ASSERT_EQ(GV_obi_copy(orig, &copy), 0);
    EXPECT_EQ(tree_shape(copy), "ORIG(PART(SUB))");
    // The copy is a new root, appended after the original.
    EXPECT_EQ(roots(), (std::vector<GV_Obi *>{orig, copy}));
    void *copy_sim = nullptr, *copy_draw = nullptr;
    int size = 0;
    GV_obi_inq_sim_data(copy, &size, &copy_sim);
    EXPECT_EQ(size, 16);
    // The copy has a distinct owned block holding the same 16 bytes.
    EXPECT_NE(copy_sim, sim);
    EXPECT_STREQ((char *)copy_sim, "owned");
    GV_obi_inq_draw_data(copy, nullptr, &copy_draw);
    // The borrowed draw buffer is shared: the copy holds the very same pointer.
    EXPECT_EQ(copy_draw, (void *)borrowed);
    float p[3];
    GV_obi_inq_position(GVI_obi_first_child(copy), p);
    EXPECT_EQ(p[1], 2.0f);
    // The copied sim routine puts the copy on the sim list too, after the original.
    EXPECT_EQ(sim_list(), (std::vector<GV_Obi *>{orig, copy}));

    // Freeing the copy leaves the original's blocks and the borrowed buffer.
    ASSERT_EQ(GV_obi_free(copy), 0);
    EXPECT_STREQ((char *)sim, "owned");
    EXPECT_STREQ(borrowed, "abc");
}

TEST_F(Instances, FreeCallsHooksFreesTheSubtreeAndRecyclesRecords)
{
    g_hooks.events.clear();
    GV_Obd *obd = definition_tree("TOP(A(A1) B)");
    // Freed hooks are placed on every definition by path, so each instance in the tree reports as
    // it is freed.
    for (const char *path : {"TOP", "TOP/A", "TOP/A/A1", "TOP/B"}) {
        GV_Obd *d = nullptr;
        GV_obd_inq_by_name(path, &d);
        GV_obd_set_freed_hook(d, record_freed);
    }
    // KEEP is created first and must be the only root left afterwards, showing that the free
    // touches TOP's subtree only.
    GV_Obi *keep = instance_of("KEEP");
    GV_Obi *top = nullptr;
    GV_obi_create(obd, &top);
    GV_Obi *a = GVI_obi_first_child(top);
    char buffer[8] = "mine";
    // A borrowed buffer on a child must survive the free untouched.
    GV_obi_set_sim_data(a, 8, buffer);

    ASSERT_EQ(GV_obi_free(top), 0);
    // Hooks run in pre-order: a parent before its children, and A's subtree before its sibling B.
    std::vector<std::string> expected = {"freed TOP", "freed A", "freed A1", "freed B"};
    EXPECT_EQ(g_hooks.events, expected);
    EXPECT_STREQ(buffer, "mine");
    EXPECT_EQ(roots(), std::vector<GV_Obi *>{keep});
    int valid = 1;
    // valid is preset to 1, so reading 0 proves the call wrote it.
    GV_obi_inq_valid(top, &valid);
    EXPECT_EQ(valid, 0);
    GV_obi_inq_valid(a, &valid);
    EXPECT_EQ(valid, 0);
    // A second free of the same handle is refused, as is any setter on a freed child.
    EXPECT_EQ(GV_obi_free(top), -1);
    EXPECT_EQ(GV_obi_set_sim_routine(a, noop_routine), -1);

    // The last record freed is the first reused, zeroed.
    GV_Obi *fresh = instance_of("FRESH");
    // The freed records are reused last-in first-out. TOP was freed before its children yet is
    // handed out first, so the order in which records return to the pool differs from the hook
    // order above.
    EXPECT_EQ(fresh, top);
    // The reused record carries nothing over: no child, no data block, priority 0.
    EXPECT_EQ(GVI_obi_first_child(fresh), nullptr);
    EXPECT_EQ(GVI_obi_sim_data(fresh), nullptr);
    EXPECT_EQ(GVI_obi_priority(fresh), 0);
}

// Removing a middle child and then the tail must leave the sibling chain and the tail pointer
// consistent.
TEST_F(Instances, FreeingAChildUnlinksItFromItsParent)
{
    GV_Obi *top = instance_of("TOP(A B C)");
    GV_Obi *b = nullptr;
    GV_obi_inq_by_path(top, "TOP/B", &b);
    ASSERT_EQ(GV_obi_free(b), 0);
    EXPECT_EQ(tree_shape(top), "TOP(A C)");
    GV_Obi *c = nullptr;
    GV_obi_inq_by_path(top, "TOP/C", &c);
    ASSERT_EQ(GV_obi_free(c), 0);
    EXPECT_EQ(tree_shape(top), "TOP(A)");
    // After C, the tail, is freed, A's sibling link must be cleared too, not only the parent's
    // list.
    EXPECT_EQ(GVI_obi_next_sibling(GVI_obi_first_child(top)), nullptr);
}

TEST_F(Instances, AttachRulesAndRefusals)
{
    GV_Obi *parent = instance_of("PARENT(SLOT)");
    GV_Obi *child = instance_of("CHILD");
    GV_Obi *other = instance_of("OTHER");
    float pos[3] = {1, 0, 0};
    GV_obi_set_position(child, pos);

    // Attaching appends the child after the existing SLOT and takes it off the root list.
    ASSERT_EQ(GV_obi_attach(parent, child), 0);
    EXPECT_EQ(tree_shape(parent), "PARENT(SLOT CHILD)");
    EXPECT_EQ(roots(), (std::vector<GV_Obi *>{parent, other}));
    float p[3];
    GV_obi_inq_position(child, p);
    EXPECT_EQ(p[0], 1.0f);  // the local transform is kept

    // A child that has a parent, a cycle and a non-instance parent are refused.
    EXPECT_EQ(GV_obi_attach(other, child), -1);
    EXPECT_EQ(GV_obi_attach(child, parent), -1);
    GV_Obi *slot = GVI_obi_first_child(parent);
    // A null parent is used only to move roots; slot already has a parent, so the call is refused.
    EXPECT_EQ(GV_obi_attach(nullptr, slot), -1);
    EXPECT_EQ(GV_obi_attach(child, child), -1);
    // A definition handle passed as the parent fails the kind check.
    EXPECT_EQ(GV_obi_attach((GV_Obi *)GVI_obd_first(), other), -1);
    // The refused calls leave the tree and the root list unchanged.
    EXPECT_EQ(tree_shape(parent), "PARENT(SLOT CHILD)");
    EXPECT_EQ(roots(), (std::vector<GV_Obi *>{parent, other}));

    // A null parent moves a root to the end of the root list.
    ASSERT_EQ(GV_obi_attach(nullptr, parent), 0);
    EXPECT_EQ(roots(), (std::vector<GV_Obi *>{other, parent}));
}

// Statistics are summed up the ancestor chain on attach and taken back on detach. The detached
// instance keeps its own counts.
TEST_F(Instances, StatisticsFollowAttachAndDetach)
{
    GV_Obd *part = leaf_definition("PART");
    GV_obd_set_statistic(part, 0, 10);
    GV_Obi *top = instance_of("TOP(MID)");
    GV_Obi *mid = GVI_obi_first_child(top);
    GV_Obi *obi = nullptr;
    GV_obi_create(part, &obi);
    // Attaching under MID adds PART's count of 10 to MID and to TOP.
    GV_obi_attach(mid, obi);
    EXPECT_EQ(GVI_obi_statistics(mid)[0], 10);
    EXPECT_EQ(GVI_obi_statistics(top)[0], 10);
    GV_obi_detach(obi);
    EXPECT_EQ(GVI_obi_statistics(mid)[0], 0);
    EXPECT_EQ(GVI_obi_statistics(top)[0], 0);
    // Detach subtracts the 10 from every former ancestor, but the instance keeps its own value.
    EXPECT_EQ(GVI_obi_statistics(obi)[0], 10);
}

// A stand-in for the scene module: scenes are sets of instances.
struct FakeScenes {
    // One set of instances per scene index. Each set is indexed by the int passed to add and
    // holds.
    std::vector<std::set<GV_Obi *>> scenes;
    // Instances passed to the keys-changed hook, in call order, so tests can count re-sorts.
    std::vector<GV_Obi *> resorted;
    void add(int scene, GV_Obi *obi)
    {
        // The scene reference count goes up only when the instance is newly inserted, so adding it
        // twice to one scene counts once.
        if (scenes[scene].insert(obi).second) ++*GVI_obi_scene_refs(obi);
    }
    bool holds(int scene, GV_Obi *obi) const { return scenes[scene].count(obi) > 0; }
} g_scenes;

// Scene removal hook: erases the instance from every scene and decrements its reference count once
// per scene that held it.
void fake_remove_from_all(GV_Obi *obi)
{
    for (auto &scene : g_scenes.scenes)
        if (scene.erase(obi)) --*GVI_obi_scene_refs(obi);
}

// Scene join hook: adds obi to each scene that holds root, which in the test is the root obi was
// detached from.
void fake_add_where_held(GV_Obi *obi, GV_Obi *root)
{
    for (size_t i = 0; i < g_scenes.scenes.size(); i++)
        if (g_scenes.holds((int)i, root)) g_scenes.add((int)i, obi);
}

void fake_keys_changed(GV_Obi *obi) { g_scenes.resorted.push_back(obi); }

class SceneMembership : public ObjectsTest {
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        // g_scenes is global, so each test starts with three empty scenes and an empty re-sort
        // log.
        g_scenes.scenes.assign(3, {});
        g_scenes.resorted.clear();
        // The hooks are positional: remove-from-all, add-where-held, keys-changed.
        GVI_SceneHooks hooks = {fake_remove_from_all, fake_add_where_held, fake_keys_changed};
        GVI_scene_hooks_register(&hooks);
    }
};

TEST_F(SceneMembership, AttachRemovesDetachJoinsTheOldRootsScenesFreeRemoves)
{
    GV_Obi *tank = instance_of("TANK(turret(gun))");
    GV_Obi *shell = instance_of("SHELL");
    g_scenes.add(0, tank);
    g_scenes.add(2, tank);
    g_scenes.add(1, shell);

    ASSERT_EQ(GV_obi_attach(tank, shell), 0);
    // Attaching under tank runs the removal hook, so the shell leaves scene 1.
    EXPECT_FALSE(g_scenes.holds(1, shell));

    GV_Obi *gun = nullptr;
    GV_obi_inq_by_path(tank, ".../gun", &gun);
    // The detached gun joins scenes 0 and 2, where its old root tank is held, and not scene 1.
    ASSERT_EQ(GV_obi_detach(gun), 0);
    EXPECT_TRUE(g_scenes.holds(0, gun));
    EXPECT_FALSE(g_scenes.holds(1, gun));
    EXPECT_TRUE(g_scenes.holds(2, gun));

    GV_obi_set_priority(gun, 7);
    GV_obi_set_priority(gun, 7);  // unchanged: no re-sort
    GV_obi_set_view_slot(gun, GV_VIEW_SCREEN);
    GV_obi_set_priority(shell, 3);  // in no scene: no call
    // Only real changes on an instance in some scene re-sort. First priority 7 does, the repeated
    // 7 does not, and the view-slot change does. The shell left every scene at attach, so its
    // change calls nothing.
    EXPECT_EQ(g_scenes.resorted, (std::vector<GV_Obi *>{gun, gun}));

    // A child added to a scene by hand leaves it when freed with its tree.
    GV_Obi *turret = GVI_obi_first_child(tank);
    // Adding turret by hand gives a non-root a scene reference. Freeing the tree must remove it
    // too.
    g_scenes.add(1, turret);
    ASSERT_EQ(GV_obi_free(tank), 0);
    ASSERT_EQ(GV_obi_free(gun), 0);
    for (auto &scene : g_scenes.scenes) EXPECT_TRUE(scene.empty());
}

TEST_F(Instances, DataBlocksAreBorrowedOrOwned)
{
    GV_Obi *obi = instance_of("DATA");
    char buffer[32] = {};
    ASSERT_EQ(GV_obi_set_sim_data(obi, 32, buffer), 0);
    int size = 0;
    void *data = nullptr;
    GV_obi_inq_sim_data(obi, &size, &data);
    EXPECT_EQ(size, 32);
    EXPECT_EQ(data, (void *)buffer);
    // With -1 and a null buffer, the engine allocates its own block of the previous size, 32,
    // zero-filled, instead of borrowing.
    ASSERT_EQ(GV_obi_set_sim_data(obi, -1, nullptr), 0);  // owned, same size
    GV_obi_inq_sim_data(obi, &size, &data);
    EXPECT_EQ(size, 32);
    EXPECT_NE(data, (void *)buffer);
    EXPECT_EQ(std::count((char *)data, (char *)data + 32, 0), 32);
    // Handing the engine's own block back keeps it engine-owned.
    ASSERT_EQ(GV_obi_set_sim_data(obi, 32, data), 0);
    // A size of 0 with a null buffer clears the draw block.
    ASSERT_EQ(GV_obi_set_draw_data(obi, 0, nullptr), 0);
    GV_obi_inq_draw_data(obi, &size, &data);
    EXPECT_EQ(data, nullptr);

    size = 5;
    data = buffer;
    // A definition handle is refused, and both outputs are reset to 0 and null even though they
    // held values before.
    EXPECT_EQ(GV_obi_inq_sim_data((GV_Obi *)GVI_obd_first(), &size, &data), -1);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data, nullptr);
}

// Every instance call rejects a definition handle with -1. Output handles and values are reset as
// well.
TEST_F(Instances, HandlesOfTheWrongKindAreRefused)
{
    GV_Obd *obd = leaf_definition("D");
    GV_Obi *bad = (GV_Obi *)obd;
    EXPECT_EQ(GV_obi_set_active(bad, 0), -1);
    EXPECT_EQ(GV_obi_set_visible(bad, 0), -1);
    EXPECT_EQ(GV_obi_set_priority(bad, 0), -1);
    EXPECT_EQ(GV_obi_set_view_slot(bad, 0), -1);
    EXPECT_EQ(GV_obi_set_isect_mask(bad, 0), -1);
    EXPECT_EQ(GV_obi_set_sim_routine(bad, noop_routine), -1);
    EXPECT_EQ(GV_obi_set_predraw_routine(bad, noop_routine), -1);
    EXPECT_EQ(GV_obi_set_name(bad, "x"), -1);
    EXPECT_EQ(GV_obi_free(bad), -1);
    EXPECT_EQ(GV_obi_detach(bad), -1);
    // A refused copy also writes null to its output.
    EXPECT_EQ(GV_obi_copy(bad, &bad), -1);
    EXPECT_EQ(bad, nullptr);
    int value = 9;
    // Inquiries on a bad handle write 0 to the output before failing.
    EXPECT_EQ(GV_obi_inq_active(nullptr, &value), -1);
    EXPECT_EQ(value, 0);
    value = 9;
    EXPECT_EQ(GV_obi_inq_isect_mask((GV_Obi *)obd, &value), -1);
    EXPECT_EQ(value, 0);
    // inq_valid itself succeeds for any handle, null or the wrong kind. It answers through the
    // value, 0 here and 1 for a live instance.
    EXPECT_EQ(GV_obi_inq_valid(obd, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(GV_obi_inq_valid(nullptr, &value), 0);
    EXPECT_EQ(value, 0);
    GV_Obi *obi = nullptr;
    GV_obi_create(obd, &obi);
    EXPECT_EQ(GV_obi_inq_valid(obi, &value), 0);
    EXPECT_EQ(value, 1);
    // Creating from nothing when no definition is open.
    EXPECT_EQ(GV_obi_create(nullptr, &obi), -1);
    EXPECT_EQ(obi, nullptr);
}

TEST_F(Instances, NullDefinitionMeansTheOpenOne)
{
    GV_Obd *open = nullptr;
    // The definition is left open on purpose; a null definition picks it up.
    GV_obd_open("OPEN", &open);
    GV_Obi *obi = nullptr;
    ASSERT_EQ(GV_obi_create(nullptr, &obi), 0);
    EXPECT_EQ(GVI_obi_definition(obi), open);
}

} // namespace
