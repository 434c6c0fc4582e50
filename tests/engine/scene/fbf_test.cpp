// Frame-buffer formats: the resolution variable and boards.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/hw.h"
#include "engine/scene/channel.h"
#include "engine/scene/fbf.h"

TEST(FrameBufferFormat, ResolutionVariable)
{
    struct Case {
        const char *value;  // null: unset
        int result, width, height;
    } cases[] = {
        {nullptr, 0, 640, 480}, {"", 0, 640, 480}, {"default", 0, 640, 480},
        {"800,600", 0, 800, 600}, {"800:600", 0, 800, 600}, {"1024x768", 0, 1024, 768},
        {"1024X768", 0, 1024, 768}, {"0x280x0x1E0", 0, 640, 480}, {"01200,0620", 0, 640, 400},
        {"800", -1, 0, 0}, {"800;600", -1, 0, 0}, {"wide", -1, 0, 0}, {"800x", -1, 0, 0},
        {"-800x600", -1, 0, 0}, {"800x600x", -1, 0, 0},
    };
    for (const Case &c : cases) {
        GVI_fbf_init();
        if (c.value) setenv("GV_ENV_FBF_RESOLUTION", c.value, 1);
        else unsetenv("GV_ENV_FBF_RESOLUTION");
        GV_Fbf *fbf = nullptr;
        EXPECT_EQ(GV_fbf_create(&fbf), c.result) << (c.value ? c.value : "(unset)");
        if (c.result == 0) {
            int w = 0, h = 0;
            GV_fbf_inq_size(fbf, &w, &h);
            EXPECT_EQ(w, c.width) << c.value;
            EXPECT_EQ(h, c.height) << c.value;
        } else {
            EXPECT_EQ(fbf, nullptr);
        }
    }
    unsetenv("GV_ENV_FBF_RESOLUTION");
}

TEST(FrameBufferFormat, BoardsAndWindow)
{
    ASSERT_EQ(GVL_hw_open_context(), 0);
    GVI_fbf_init();
    GVI_chn_init();
    setenv("GV_ENV_FBF_RESOLUTION", "320x240", 1);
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
    GVL_hw_shutdown();
}
