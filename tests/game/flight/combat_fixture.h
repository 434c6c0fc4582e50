// The craft's small world with the combat models as boxes: a tank with its
// turret and barrel, the launchers with their turning parts, a helicopter
// with its rotor, the missile, wreckage, the portal with its rings, and the
// explosion and fire sprites (without frames). Each test starts its clock
// far beyond the last one, so that no shot interval carries over.
#pragma once
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "craft_fixture.h"
#include "engine/core/obd.h"
#include "engine/core/settings.h"
#include "game/flight/effects.h"
#include "game/flight/object_state.h"
#include "game/flight/projectiles.h"
#include "game/flight/targeting.h"
#include "game/flight/threats/threats.h"

class CombatTest : public CraftTest {
protected:
    void SetUp() override
    {
        CraftTest::SetUp();
        static bool made = make_models();
        (void)made;
        static float clock = 100.0f;
        clock += 100.0f;
        game.now = game.prevNow = clock;
        game.run.missionStart = clock - 100.0f;
        game.options.complexity = 1;
        srand(1);
    }

    // One frame: the clock moves on, then `obi`'s sim routine runs.
    static void step(GV_Obi *obi, float dt = kFrame)
    {
        tick(dt);
        sim(obi);
    }
    // `obi`'s sim routine, once, at the present time.
    static void sim(GV_Obi *obi)
    {
        if (GV_ObiRoutine routine = GVI_obi_sim_routine(obi)) routine(obi, GVI_obi_sim_data(obi));
    }
    // The times of the DETAIL lines containing `what` printed while `obi`
    // runs for `frames` frames (the lines themselves into `lines`).
    static std::vector<float> times_of(GV_Obi *obi, int frames, const char *what,
                                       std::vector<std::string> *lines = nullptr)
    {
        std::vector<float> times;
        for (int i = 0; i < frames; i++) {
            std::istringstream in(details([&] { step(obi); }));
            std::string line;
            while (std::getline(in, line))
                if (line.find(what) != std::string::npos) {
                    times.push_back(game.now);
                    if (lines) lines->push_back(line);
                }
        }
        return times;
    }
    static void position_of(GV_Obi *obi, float p[3]) { GV_obi_inq_position(obi, p); }
    static void put(GV_Obi *obi, float x, float y, float z)
    {
        const float p[3] = {x, y, z};
        GV_obi_set_position(obi, p);
    }
    // Root instances named `name`, and of them those scaled by `scale`.
    static int roots_named(const char *name, float scale = 0.0f)
    {
        int n = 0;
        GV_Obi *obi = nullptr;
        for (GV_obi_inq_first(&obi); obi; GV_obi_inq_next(obi, &obi)) {
            char got[256];
            GV_obi_inq_name(obi, got);
            float s[3] = {1, 1, 1};
            GV_obi_inq_scaling(obi, s);
            if (!strcmp(got, name) && (scale == 0.0f || s[0] == scale)) n++;
        }
        return n;
    }

private:
    static bool make_models()
    {
        static const float grey[4] = {0.4f, 0.4f, 0.4f, 1.0f};
        test_nested_definition("TANK", 120.0f, {"trt", "barrel"});
        test_nested_definition("STALINE", 100.0f, {"topbase", "top", "topholes"});
        test_nested_definition("PARABOLA", 100.0f, {"pt2anten", "pt2dish2", "pt2dish", "pt1grill", "pt1back"});
        test_nested_definition("HELI", 150.0f, {"hblade"});
        test_nested_definition("PORTAL", 400.0f, {"rot1", "rot2"});
        for (const char *name : {"PATRIOT", "F22", "BURN", "CIRCLE"}) test_box_definition(name, 100.0f, grey);
        test_box_definition("PATRMISL", 20.0f, grey);
        // The sprites' frame files are not here: sequences without frames.
        setenv("G_ENV_MSG_VERBOSITY", "FATAL", 1);
        GVI_settings_read();
        G_msg_init_from_env();
        LoadEffectSprites();
        unsetenv("G_ENV_MSG_VERBOSITY");
        GVI_settings_read();
        G_msg_init_from_env();
        return true;
    }
};
