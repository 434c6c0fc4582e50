// A view for the worlds' tests: the game's scene with its haze "HAZE" and
// sun "SUN", the world table, and ground surfaces made from rectangles under
// a world's surface name.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/obi.h"
#include "engine/core/surface.h"
#include "engine/scene/fog.h"
#include "engine/scene/light.h"
#include "engine/scene/scene.h"
#include "game/shell/game_state.h"
#include "game/worlds/world_positions.h"
#include "game/worlds/world_table.h"

// A level rectangle of ground: x0..x1 by z0..z1 at height y.
struct GroundRect {
    float x0, x1, z0, z1, y;
};

class WorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        static ViewHandles view = make_view();
        game = GameState{};
        game.view = view;
        FillWorldTable();
    }
    void TearDown() override
    {
        ClearWorld();
        for (GV_Sur *s : made_) GVI_sur_free(s);
        made_.clear();
    }

    // The surface `name` made of these rectangles; any surface of that name
    // made before (by a model's import too) is freed first, so that it is the
    // one found by name.
    GV_Sur *ground(const char *name, const std::vector<GroundRect> &rects)
    {
        for (GV_Sur *s = GVI_sur_first(); s;) {
            GV_Sur *next = GVI_sur_next(s);
            GVI_SurInfo info = {};
            GVI_sur_inq_info(s, &info);
            if (info.name && std::string(info.name) == name) GVI_sur_free(s);
            s = next;
        }
        std::vector<float> t;
        for (const GroundRect &r : rects) {
            const float quad[18] = {r.x0, r.y, r.z0, r.x1, r.y, r.z0, r.x1, r.y, r.z1,
                                    r.x0, r.y, r.z0, r.x1, r.y, r.z1, r.x0, r.y, r.z1};
            t.insert(t.end(), quad, quad + 18);
        }
        GV_Sur *sur = nullptr;
        EXPECT_EQ(GVI_sur_create(name, t.data(), (int)t.size() / 9, &sur), 0);
        made_.push_back(sur);
        return sur;
    }

    static void place_craft(float x, float y, float z)
    {
        float *p = game.observer.position;
        p[0] = x, p[1] = y, p[2] = z;
    }
    // The craft exactly at a world's start.
    static void expect_craft_at(const positions::Pose &start)
    {
        const Observer &o = game.observer;
        const double want[6] = {start.position.x, start.position.y, start.position.z,
                                start.angles.x,   start.angles.y,   start.angles.z};
        const float got[6] = {o.position[0], o.position[1], o.position[2], o.angles[0], o.angles[1], o.angles[2]};
        for (int k = 0; k < 6; k++) EXPECT_EQ(got[k], (float)want[k]) << k;
    }
    static bool active(GV_Obi *obi)
    {
        int on = 0;
        GV_obi_inq_active(obi, &on);
        return on != 0;
    }
    // The instances of the scene with this name.
    static int in_scene(const char *name)
    {
        int n = 0;
        GV_Obi *obi = nullptr;
        for (GV_scn_inq_first_object(game.view.scene, &obi); obi;
             GV_scn_inq_next_object(game.view.scene, obi, &obi)) {
            char got[256];
            GV_obi_inq_name(obi, got);
            n += std::string(got) == name;
        }
        return n;
    }

private:
    static ViewHandles make_view()
    {
        ViewHandles v;
        GV_scn_create(&v.scene);
        GV_fog_create(&v.fog);
        GV_fog_set_name(v.fog, "HAZE");
        GV_scn_set_fog(v.scene, v.fog);
        GV_lsr_create(&v.light);
        GV_lsr_set_name(v.light, "SUN");
        GV_scn_add_light(v.scene, v.light);
        return v;
    }
    std::vector<GV_Sur *> made_;
};
