// A small world for the craft's tests: a scene with the craft "VEHICLEA"
// (a box around the eye point), the camera "VIEWER" with its look node, and
// a clock the test advances frame by frame.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/message.h"
#include "engine/core/settings.h"
#include "engine/core/obi.h"
#include "engine/scene/camera.h"
#include "engine/scene/fog.h"
#include "engine/scene/scene.h"
#include "game/flight/controls.h"
#include "game/flight/craft.h"
#include "game/flight/keyboard.h"
#include "game/shell/frame_time_window.h"
#include "game/shell/game_state.h"
#include "game/worlds/catalogue.h"
#include "game/worlds/world_table.h"
#include "platform/joystick.h"
#include "tests/support/scene_fixture.h"

class CraftTest : public testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    void SetUp() override
    {
        static ViewHandles view = make_view();
        game = GameState{};
        game.view = view;
        game.options.world = kPrairie;
        game.now = game.prevNow = 100.0f;
        game.run.missionStart = -100.0f;
        ControlReaderReset();
        KeyboardReset();
        for (int i = 0; i < GVP_JOY_VIRTUAL; i++) *GVP_joy_virtual(i) = GVP_JoyState{};
        FillWorldTable();
        CatalogueBuild();
        FrameTimeWindowCreate();
        if (GV_Obi *old = game.observer.instance) GV_obi_free(old);
        CraftReset();
        CraftSetup();
        // Without the wobble the models' arithmetic can be followed exactly.
        Craft().pitchWobble = Craft().rollWobble = WobbleFilter{};
        game.run.hostile = 0;
    }
    void TearDown() override
    {
        GV_obi_free(game.observer.instance);
        game.observer.instance = nullptr;
        ClearWorld();  // what the craft launched
        for (int i = 0; i < GVP_JOY_VIRTUAL; i++) *GVP_joy_virtual(i) = GVP_JoyState{};
        CatalogueFree();
    }

    static void tick(float dt = kFrame)
    {
        game.prevNow = game.now;
        game.now += dt;
    }
    // One frame of flight.
    static void fly(float dt = kFrame)
    {
        tick(dt);
        ObserverStep();
    }
    static void place(float x, float y, float z, float pitch, float heading, float roll = 0.0f)
    {
        Observer &o = game.observer;
        o.position[0] = x, o.position[1] = y, o.position[2] = z;
        o.angles[0] = pitch, o.angles[1] = heading, o.angles[2] = roll;
    }
    // DETAIL lines (the craft's reports) printed while `run` runs.
    template <typename F>
    static std::string details(F run)
    {
        setenv("G_ENV_MSG_VERBOSITY", "DETAIL", 1);
        GVI_settings_read();  // settings are otherwise read once, on first use
        G_msg_init_from_env();
        testing::internal::CaptureStdout();
        run();
        std::string out = testing::internal::GetCapturedStdout();
        unsetenv("G_ENV_MSG_VERBOSITY");
        GVI_settings_read();
        G_msg_init_from_env();
        return out;
    }
    static int count(const std::string &text, const std::string &what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
        return n;
    }

private:
    static ViewHandles make_view()
    {
        ViewHandles v;
        GV_scn_create(&v.scene);
        GV_cam_create(&v.camera);
        GV_cam_set_name(v.camera, "VIEWER");
        GV_cam_add_transform(v.camera);
        GV_fog_create(&v.fog);
        GV_fog_set_name(v.fog, "HAZE");
        GV_scn_set_fog(v.scene, v.fog);
        static const float white[4] = {1, 1, 1, 1};
        test_box_definition("VEHICLEA", 50.0f, white);
        test_box_definition("MISSILE", 10.0f, white);
        return v;
    }
};
