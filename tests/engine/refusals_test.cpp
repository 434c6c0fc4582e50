// A public operation that refuses what it was given says why, in one line at
// DETAIL severity: silent at the default threshold, readable when asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/core/obi.h"
#include "engine/core/settings.h"
#include "engine/core/surface.h"
#include "engine/media/texture.h"
#include "engine/media/trail.h"
#include "engine/scene/camera.h"
#include "engine/scene/channel.h"
#include "engine/scene/fog.h"
#include "engine/scene/scene.h"
#include "tests/support/capture.h"

namespace {

// One case: a call that must return -1 and the exact single line it must print at DETAIL
// verbosity.
struct Refusal {
    std::function<int()> operation;
    const char *line;
};

// Sets or clears the verbosity variable, then rereads the settings. A change to the environment
// takes effect only when GVI_settings_read runs.
void set_verbosity(const char *value)
{
    if (value) setenv("G_ENV_MSG_VERBOSITY", value, 1);
    else unsetenv("G_ENV_MSG_VERBOSITY");
    GVI_settings_read();
}

} // namespace

TEST(Refusals, EachSaysWhyAtDetailLevel)
{
    GV_Chn *chn = nullptr;
    ASSERT_EQ(GV_chn_create(&chn), 0);
    GV_Scn *scn = nullptr;
    ASSERT_EQ(GV_scn_create(&scn), 0);
    GV_Fog *fog = nullptr;
    ASSERT_EQ(GV_fog_create(&fog), 0);
    GV_Chn *freed = nullptr;
    GV_chn_create(&freed);
    float m[16], xy[2];
    // Casting the address of a plain int to an engine handle type gives a pointer that the type
    // checks must reject.
    int bogus = 7;
    const Refusal cases[] = {
        {[&] { return GV_chn_set_near(chn, -1.0f); }, "GV: GV_chn_set_near: distance is not above 0\n"},
        {[&] { return GV_chn_set_near((GV_Chn *)&bogus, 1.0f); }, "GV: GV_chn_set_near: chn is not a channel\n"},
        {[&] { return GV_chn_set_routine(chn, 4, nullptr, nullptr); },
         "GV: GV_chn_set_routine: which is not 0 to 3\n"},
        {[&] { return GV_chn_inq_view_matrix(chn, 9, m); },
         "GV: GV_chn_inq_view_matrix: slot is not a view slot\n"},
        {[&] { return GV_chn_set_parent(chn, chn); }, "GV: GV_chn_set_parent: would make a cycle\n"},
        {[&] { return GV_chn_inq_pointer(chn, nullptr); }, "GV: GV_chn_inq_pointer: xy is null\n"},
        {[&] { return GV_scn_add_object(scn, (GV_Obi *)&bogus); },
         "GV: GV_scn_add_object: obi is not an instance\n"},
        {[&] { return GV_scn_set_fog(scn, (GV_Fog *)&bogus); }, "GV: GV_scn_set_fog: fog is not a fog\n"},
        {[&] { return GV_fog_set_type(fog, 7); }, "GV: GV_fog_set_type: type is not 0 to 2 or a GL fog mode\n"},
        {[&] { return GV_obi_set_position(nullptr, xy); }, "GV: GV_obi_set_position: obi is not an instance\n"},
        {[&] { return GV_txr_set_name((GV_Txr *)&bogus, "T"); }, "GV: GV_txr_set_name: txr is not a texture\n"},
        {[&] { return GVU_trail_set_width(nullptr, 1.0f); }, "GV: GVU_trail_set_width: obi is not a trail\n"},
    };
    // At DETAIL each refusal prints its line. The captured output must match exactly, newline
    // included, and the call must return -1.
    set_verbosity("DETAIL");
    for (const Refusal &c : cases) {
        int rc = 0;
        std::string said = capture_errors([&] { rc = c.operation(); });
        EXPECT_EQ(rc, -1) << c.line;
        EXPECT_EQ(said, c.line);
    }
    // At the default threshold the refusals say nothing.
    set_verbosity(nullptr);
    // At the default threshold only the silence is checked, not the return codes.
    for (const Refusal &c : cases) EXPECT_EQ(capture_errors([&] { c.operation(); }), "") << c.line;
    // Reinitialises the channel, scene and fog tables so that the objects created here do not
    // carry over into other tests.
    GVI_chn_init();
    GVI_scn_init();
    GVI_fog_init();
}
