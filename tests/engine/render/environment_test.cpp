// The inquirable environment: GL-derived defaults, given values, unknown codes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/settings.h"
#include "engine/render/environment.h"
#include "engine/render/hw.h"
#include "tests/support/capture.h"

TEST(Environment, GivenValuesOverrideTheGlDefaults)
{
    // With no size given and texturing turned off, the size limit comes from the hardware info and
    // fast texturing reads 0. The settings are reread and then the environment is reset, so the
    // variables take effect.
    unsetenv("GV_ENV_TEXTURE_SIZE_MAX");
    setenv("GV_ENV_TEXTURE_STATE", "0", 1);
    GVI_settings_read();
    GVI_env_reset();
    int size = 0, fast = 1;
    ASSERT_EQ(GV_env_inq_value(GV_ENV_CODE_TEXTURE_SIZE_MAX, &size), 0);
    EXPECT_EQ(size, GVL_hw_inq_info().max_texture_size);
    GV_env_inq_value(GV_ENV_CODE_TEXTURE_FAST, &fast);
    EXPECT_EQ(fast, 0);  // no fast texturing without texturing

    // A given size overrides the hardware value. With the texture state unset, fast texturing
    // reads 1.
    setenv("GV_ENV_TEXTURE_SIZE_MAX", "128", 1);
    unsetenv("GV_ENV_TEXTURE_STATE");
    GVI_settings_read();
    GVI_env_reset();
    GV_env_inq_value(GV_ENV_CODE_TEXTURE_SIZE_MAX, &size);
    EXPECT_EQ(size, 128);
    GV_env_inq_value(GV_ENV_CODE_TEXTURE_FAST, &fast);
    EXPECT_EQ(fast, 1);
    // Clears the variable and resets again so that later tests see the hardware defaults, then
    // shuts the hardware down.
    unsetenv("GV_ENV_TEXTURE_SIZE_MAX");
    GVI_settings_read();
    GVI_env_reset();
    GVL_hw_shutdown();
}

TEST(Environment, UnrecognisedSelectionCode)
{
    // value starts at 5, so the check below shows that a rejected code sets the output to 0.
    int value = 5;
    std::string said = capture_errors([&] { EXPECT_EQ(GV_env_inq_value(1, &value), -1); });
    EXPECT_EQ(said, "GV_env_inq_value: unrecognized selection code = 1\n");
    EXPECT_EQ(value, 0);
}
