// A world of the generated data tree loaded in the test's own process, in
// the game's view (scene, haze "HAZE", sun "SUN") and world table, read
// from the tree's bin/ directory as the game reads it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/core/surface.h"
#include "engine/media/texture.h"
#include "engine/readers/readers.h"
#include "engine/scene/fog.h"
#include "engine/scene/light.h"
#include "engine/scene/scene.h"
#include "game/flight/object_state.h"
#include "game/shell/game_state.h"
#include "game/worlds/world_table.h"
#include "tests/tools/tree_fixture.h"

class DataWorldTest : public testing::Test {
protected:
    // Loads `world` (once per test program) and makes it the current one;
    // false when there is no data tree or the world's models did not load.
    static bool enter(int world, const char *model)
    {
        static ViewHandles view = make_view();
        game = GameState{};
        game.view = view;
        game.options.world = world;
        if (EnteredWorld() != world) {
            const std::filesystem::path &tree = contentgen_test::generated_tree();
            if (tree.empty() || chdir((tree / "bin").c_str()) != 0) return false;
            GVI_rdr_init();
            GVI_txr_init();
            FillWorldTable();
            testing::internal::CaptureStdout();
            EnterWorld(world);
            testing::internal::GetCapturedStdout();
        }
        GV_Obd *obd = nullptr;
        GV_obd_inq_by_name(model, &obd);
        return obd != nullptr;
    }
    // ClearWorld and Populate of the current world, its lines kept quiet.
    static void start_run()
    {
        testing::internal::CaptureStdout();
        RepopulateCurrentWorld();
        testing::internal::GetCapturedStdout();
    }
    // The root instances whose names begin with `prefix`, in the roots' order.
    static std::vector<GV_Obi *> roots(const std::string &prefix)
    {
        std::vector<GV_Obi *> found;
        GV_Obi *obi = nullptr;
        for (GV_obi_inq_first(&obi); obi; GV_obi_inq_next(obi, &obi)) {
            char name[256];
            GV_obi_inq_name(obi, name);
            if (std::string(name).rfind(prefix, 0) == 0) found.push_back(obi);
        }
        return found;
    }
    // Root instances named exactly `name`.
    static int count(const std::string &name)
    {
        int n = 0;
        for (GV_Obi *obi : roots(name)) {
            char got[256];
            GV_obi_inq_name(obi, got);
            n += name == got;
        }
        return n;
    }
    // Still the instance referred to (a freed record may soon be another
    // instance).
    static bool alive(const InstanceRef &ref) { return Live(ref) != nullptr; }
    // The current world's ground under (x, z), found apart from the game's
    // own queries; 0 where there is none.
    static float ground_under(float x, float z)
    {
        GV_SurCell *cell = nullptr;
        float y = 0.0f;
        GV_sur_inq_cell(CurrentWorldRow().ground, nullptr, x, z, &cell);
        if (cell) GV_sur_inq_height(cell, x, z, &y);
        return y;
    }
    static void place_craft(float x, float y, float z)
    {
        float *p = game.observer.position;
        p[0] = x, p[1] = y, p[2] = z;
    }

private:
    static ViewHandles make_view()
    {
        ViewHandles v;
        GV_scn_create(&v.scene);
        GV_fog_create(&v.fog);
        GV_fog_set_name(v.fog, "HAZE");
        GV_fog_set_type(v.fog, 2);
        GV_scn_set_fog(v.scene, v.fog);
        GV_lsr_create(&v.light);
        GV_lsr_set_name(v.light, "SUN");
        GV_scn_add_light(v.scene, v.light);
        return v;
    }
};
