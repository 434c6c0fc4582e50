// The sim list: pre-order under random edits of the forest, and the sim pass
// when routines free, detach or create instances.
#include <functional>
#include <map>
#include <random>

#include "engine/run/loop.h"
#include "objects_fixture.h"

namespace {

// Instances with a sim routine, in depth-first pre-order of the forest.
void collect_preorder(GV_Obi *obi, std::vector<GV_Obi *> &out)
{
    // Only instances with a routine join the list, but the children of one without a routine are
    // still walked.
    if (GVI_obi_sim_routine(obi)) out.push_back(obi);
    for (GV_Obi *c = GVI_obi_first_child(obi); c; c = GVI_obi_next_sibling(c)) collect_preorder(c, out);
}

std::vector<GV_Obi *> expected_sim_order()
{
    std::vector<GV_Obi *> out;
    GV_Obi *root = nullptr;
    // Roots are visited in the order GV_obi_inq_first and GV_obi_inq_next give. The expected order
    // is therefore the roots' order, with each tree in pre-order.
    for (GV_obi_inq_first(&root); root; GV_obi_inq_next(root, &root)) collect_preorder(root, out);
    return out;
}

void collect_all(GV_Obi *obi, std::vector<GV_Obi *> &out)
{
    out.push_back(obi);
    for (GV_Obi *c = GVI_obi_first_child(obi); c; c = GVI_obi_next_sibling(c)) collect_all(c, out);
}

std::vector<GV_Obi *> all_instances()
{
    std::vector<GV_Obi *> out;
    GV_Obi *root = nullptr;
    for (GV_obi_inq_first(&root); root; GV_obi_inq_next(root, &root)) collect_all(root, out);
    return out;
}

// A routine that does nothing; it only makes an instance take part in the sim list.
int idle(GV_Obi *, void *) { return 0; }

using SimList = ObjectsTest;

TEST_F(SimList, StaysInPreOrderThroughRandomEdits)
{
    GV_Obd *defs[] = {
        definition_tree("A(B(C D) E)"),
        definition_tree("F(G H(I(J)))"),
        leaf_definition("K"),
    };
    // Some parts come with a routine from their definition.
    GV_Obd *d = nullptr;
    GV_obd_inq_by_name("A/B/D", &d);
    GV_obd_set_sim_routine(d, idle);
    GV_obd_inq_by_name("F/H", &d);
    GV_obd_set_sim_routine(d, idle);

    std::mt19937 rng(1234);
    auto pick = [&](const std::vector<GV_Obi *> &v) { return v[rng() % v.size()]; };
    for (int step = 0; step < 3000; step++) {
        std::vector<GV_Obi *> all = all_instances();
        // With fewer than 4 instances only creation runs, so the other operations have instances
        // to pick from.
        int op = all.size() < 4 ? 0 : (int)(rng() % 7);
        GV_Obi *target = all.empty() ? nullptr : pick(all);
        switch (op) {
        case 0: {
            GV_Obi *obi = nullptr;
            GV_obi_create(defs[rng() % 3], &obi);
            break;
        }
        case 1: GV_obi_set_sim_routine(target, idle); break;
        case 2: GV_obi_set_sim_routine(target, nullptr); break;
        case 3: {
            GV_Obi *root = nullptr;
            GV_obi_inq_first(&root);
            std::vector<GV_Obi *> roots;
            for (; root; GV_obi_inq_next(root, &root)) roots.push_back(root);
            // One time in eight the parent passed is nullptr. Otherwise a random root is attached
            // below the random target, which may lie in that root's own tree.
            GV_obi_attach(rng() % 8 ? target : nullptr, pick(roots));
            break;
        }
        case 4: GV_obi_detach(target); break;
        case 5:
            // Freeing is skipped at 40 instances or fewer, so the edits keep a forest to work on.
            if (all.size() > 40) GV_obi_free(target);
            break;
        case 6: {
            GV_Obi *copy = nullptr;
            if (all.size() < 200) GV_obi_copy(target, &copy);
            break;
        }
        }
        // Checked after every step. The step and op are in the message so a failure can be
        // replayed from the fixed seed 1234.
        ASSERT_EQ(sim_list(), expected_sim_order()) << "after step " << step << " op " << op;
    }
}

// Routines that log their instance's name and run a scripted action.
struct Script {
    std::vector<std::string> ran;
    // Actions are keyed by instance name; each is removed when it first runs.
    std::map<std::string, std::function<void(GV_Obi *)>> actions;
} g_script;

int scripted(GV_Obi *obi, void *data)
{
    std::string name = GVI_obi_name(obi);
    g_script.ran.push_back(name);
    auto it = g_script.actions.find(name);
    if (it != g_script.actions.end()) {
        // Copied out before the erase, because erasing destroys the stored function. Erasing first
        // also means an instance that runs again in the same pass finds no action.
        auto action = it->second;
        g_script.actions.erase(it);  // once
        action(obi);
    }
    return 0;
}

GV_Obi *find(const char *name)
{
    GV_Obi *obi = nullptr;
    GV_obi_inq_by_name((std::string(".../") + name).c_str(), &obi);
    return obi;
}

class SimPass : public ObjectsTest {
protected:
    // Roots X, P(Q(C) D), Y, all with the scripted routine: the sim order is
    // X P Q C D Y.
    void SetUp() override
    {
        ObjectsTest::SetUp();
        // SetUp also runs between cases, so the script state is cleared here along with each fresh
        // forest.
        g_script = Script();
        // Definitions for all four trees get the routine, but only X, P and Y are instantiated
        // below; N stays a definition until a case creates it. The part names exist only under P,
        // so the null check skips them for the other trees.
        for (const char *tree : {"X", "P(Q(C) D)", "Y", "N"}) {
            GV_Obd *obd = definition_tree(tree);
            GV_obd_set_sim_routine(obd, scripted);
            for (const char *part : {"P/Q", "P/Q/C", "P/D"}) {
                GV_Obd *d = nullptr;
                GV_obd_inq_by_name(part, &d);
                if (d) GV_obd_set_sim_routine(d, scripted);
            }
        }
        for (const char *root : {"X", "P", "Y"}) {
            GV_Obi *obi = nullptr;
            GV_obi_create_by_name(root, &obi);
        }
    }
    std::vector<std::string> pass()
    {
        g_script.ran.clear();
        GVI_sim_pass();
        return g_script.ran;
    }
};

using Names = std::vector<std::string>;

TEST_F(SimPass, RunsEveryInstanceOnceWhateverTheRoutinesDo)
{
    struct Case {
        const char *what;
        const char *actor;
        std::function<void(GV_Obi *)> action;
        Names first_pass;
        Names next_pass;
    } cases[] = {
        {"frees itself", "Q", [](GV_Obi *self) { GV_obi_free(self); },  // takes C along
         {"X", "P", "Q", "D", "Y"}, {"X", "P", "D", "Y"}},
        {"frees the next instance", "X", [](GV_Obi *) { GV_obi_free(find("P")); },
         {"X", "Y"}, {"X", "Y"}},
        {"frees one already run", "Y", [](GV_Obi *) { GV_obi_free(find("X")); },
         {"X", "P", "Q", "C", "D", "Y"}, {"P", "Q", "C", "D", "Y"}},
        {"detaches its own parent", "C", [](GV_Obi *self) { GV_obi_detach(GVI_obi_parent(self)); },
         {"X", "P", "Q", "C", "D", "Y"}, {"X", "P", "D", "Y", "Q", "C"}},
        {"detaches itself", "C", [](GV_Obi *self) { GV_obi_detach(self); },
         {"X", "P", "Q", "C", "D", "Y"}, {"X", "P", "Q", "D", "Y", "C"}},
        {"attaches a later root below itself", "Q", [](GV_Obi *self) { GV_obi_attach(self, find("Y")); },
         {"X", "P", "Q", "C", "Y", "D"}, {"X", "P", "Q", "C", "Y", "D"}},
        {"creates an instance", "P", [](GV_Obi *) { GV_Obi *n = nullptr; GV_obi_create_by_name("N", &n); },
         {"X", "P", "Q", "C", "D", "Y", "N"}, {"X", "P", "Q", "C", "D", "Y", "N"}},
        {"creates a copy of itself and frees itself", "D",
         [](GV_Obi *self) { GV_Obi *n = nullptr; GV_obi_copy(self, &n); GV_obi_free(self); },
         {"X", "P", "Q", "C", "D", "Y", "D"}, {"X", "P", "Q", "C", "Y", "D"}},
        {"clears its routine and deactivates the next", "Q",
         [](GV_Obi *self) { GV_obi_set_sim_routine(self, nullptr); GV_obi_set_active(find("C"), 0); },
         {"X", "P", "Q", "D", "Y"}, {"X", "P", "D", "Y"}},
    };
    // Trace of "detaches its own parent": C detaches Q only after the full order has run. Q, with
    // C, becomes the last root, so the next pass runs X P D Y Q C.
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh forest. The action is set after SetUp because SetUp resets
        // g_script.
        reset_objects();
        SetUp();
        g_script.actions[c.actor] = c.action;
        EXPECT_EQ(pass(), c.first_pass);
        EXPECT_EQ(pass(), c.next_pass);
        // After both passes the engine's list must still match a fresh walk of the forest.
        EXPECT_EQ(sim_list(), expected_sim_order());
    }
}

int count_calls(GV_Obi *, void *data)
{
    ++*(int *)data;
    return 0;
}

TEST_F(SimPass, RoutinesGetTheirSimData)
{
    int calls = 0;
    GV_Obi *x = find("X");
    // The expected count of 2 shows that the routine must increment this very variable.
    GV_obi_set_sim_data(x, sizeof calls, &calls);
    GV_obi_set_sim_routine(x, count_calls);
    GVI_sim_pass();
    GVI_sim_pass();
    EXPECT_EQ(calls, 2);
}

int g_calls_seen_by_frame_routine = -1;
int *g_frame_counter = nullptr;
void frame_routine() { g_calls_seen_by_frame_routine = *g_frame_counter; }

TEST_F(SimPass, TheEngineFrameRunsThePassAfterTheFrameRoutine)
{
    int calls = 0;
    // The frame routine reads the counter through this global when it runs.
    g_frame_counter = &calls;
    GV_Obi *x = find("X");
    GV_obi_set_sim_data(x, sizeof calls, &calls);
    GV_obi_set_sim_routine(x, count_calls);
    GV_sys_set_user_frame(frame_routine);
    GV_sys_frame();
    // Cleared before the test ends, since g_frame_counter points at a local that no longer exists
    // afterwards.
    GV_sys_set_user_frame(nullptr);
    // The frame routine saw 0 and the count is 1 afterwards, so GV_sys_frame calls the user frame
    // routine before the sim pass.
    EXPECT_EQ(g_calls_seen_by_frame_routine, 0);
    EXPECT_EQ(calls, 1);
}

} // namespace
