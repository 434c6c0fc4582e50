// Frame-buffer formats: the resolution variable and boards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/settings.h"
#include "engine/render/hw.h"
#include "engine/scene/channel.h"
#include "engine/scene/fbf.h"
#include "tests/support/capture.h"

// A refused value is named in one warning and the default size is used; the
// sizes that would take gigabytes of buffers are refused too.
TEST(FrameBufferFormat, ResolutionVariable)
{
    struct Case {
        const char *value;  // null: unset
        bool refused;
        int width, height;
    } cases[] = {
        {nullptr, false, 640, 480}, {"", false, 640, 480}, {"default", false, 640, 480},
        {"800,600", false, 800, 600}, {"800:600", false, 800, 600}, {"1024x768", false, 1024, 768},
        {"1024X768", false, 1024, 768}, {"0x280x0x1E0", false, 640, 480}, {"01200,0620", false, 640, 400},
        {"7680x4320", false, 7680, 4320},
        {"800", true, 640, 480}, {"800;600", true, 640, 480}, {"wide", true, 640, 480}, {"abc", true, 640, 480},
        {"800x", true, 640, 480}, {"-640x480", true, 640, 480}, {"800x600x", true, 640, 480},
        {"0x0", true, 640, 480}, {"16384x16384", true, 640, 480}, {"8192x8192", true, 640, 480},
        {"99999999999x2", true, 640, 480},
    };
    for (const Case &c : cases) {
        GVI_fbf_init();
        if (c.value) setenv("GV_ENV_FBF_RESOLUTION", c.value, 1);
        else unsetenv("GV_ENV_FBF_RESOLUTION");
        std::string said = capture_errors(GVI_settings_read);
        std::string label = c.value ? c.value : "(unset)";
        EXPECT_EQ(said.find("GV: Warning: GV_ENV_FBF_RESOLUTION = \"" + label + "\" is not") == 0, c.refused)
            << label << ": " << said;
        GV_Fbf *fbf = nullptr;
        ASSERT_EQ(GV_fbf_create(&fbf), 0) << label;
        int w = 0, h = 0;
        GV_fbf_inq_size(fbf, &w, &h);
        EXPECT_EQ(w, c.width) << label;
        EXPECT_EQ(h, c.height) << label;
    }
    unsetenv("GV_ENV_FBF_RESOLUTION");
    GVI_settings_read();
}

TEST(FrameBufferFormat, BoardsAndWindow)
{
    ASSERT_EQ(GVL_hw_open_context(), 0);
    GVI_fbf_init();
    GVI_chn_init();
    setenv("GV_ENV_FBF_RESOLUTION", "320x240", 1);
    GVI_settings_read();
    GV_Fbf *first = nullptr, *second = nullptr;
    GV_Chn *chn = nullptr;
    GV_chn_create(&chn);
    ASSERT_EQ(GV_fbf_create(&first), 0);
    ASSERT_EQ(GV_fbf_apply(first, chn), 0);
    EXPECT_EQ(GVL_hw_inq_info().width, 320);  // the window took the format's size
    // One GL context is one board: a second format has no board to open.
    ASSERT_EQ(GV_fbf_create(&second), 0);
    EXPECT_EQ(GV_fbf_apply(second, chn), -1);
    for (int i = 2; i < GV_FBF_MAX_BOARDS; i++) {
        GV_Fbf *more = nullptr;
        EXPECT_EQ(GV_fbf_create(&more), 0);
    }
    GV_Fbf *ninth = nullptr;
    EXPECT_EQ(GV_fbf_create(&ninth), -1);  // at most 8 boards
    unsetenv("GV_ENV_FBF_RESOLUTION");
    GVI_settings_read();
    GVL_hw_shutdown();
}
