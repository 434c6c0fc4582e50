// The value syntax of environment variables, message thresholds and fatal
// allocation.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/env.h"
#include "engine/core/memory.h"
#include "engine/core/message.h"
#include "engine/core/settings.h"
#include "tests/support/capture.h"

TEST(EnvValue, SyntaxTable)
{
    struct Case {
        const char *text;
        // On refusal the output is left alone, which is why refused rows expect the untouched 99.
        int ok;       // 0 parsed, -1 refused
        int value;
    } cases[] = {
        {"on", 0, 1}, {"OFF", 0, 0}, {"G_ON", 0, 1}, {"g_off", 0, 0}, {"TRUE", 0, 1},
        {"false", 0, 0}, {"T", 0, 1}, {"f", 0, 0}, {"yes", 0, 1}, {"NO", 0, 0},
        {"y", 0, 1}, {"n", 0, 0}, {"0", 0, 0}, {"1", 0, 1}, {"42", 0, 42}, {"-3", 0, -3},
        {"0x1F", 0, 31}, {"0X10", 0, 16}, {"017", 0, 15}, {"", 0, 1},
        {"maybe", -1, 99}, {"12abc", -1, 99}, {"0x", -1, 99}, {"08", -1, 99},
        {"99999999999", -1, 99}, {" 1", 0, 1},
    };
    for (const Case &c : cases) {
        int value = 99;
        EXPECT_EQ(GV_env_parse_value(c.text, &value), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(value, c.value) << "'" << c.text << "'";
    }
    int value = 99;
    // A null text is refused.
    EXPECT_EQ(GV_env_parse_value(nullptr, &value), -1);
}

TEST(EnvValue, ExtraWords)
{
    int value = -1;
    // The optional word table lets one variable accept its own names: "Phong" gives 2 under the
    // shading words and "line" gives 0 under the polygon words.
    EXPECT_EQ(GV_env_parse_value("Phong", &value, GV_ENV_SHADING_WORDS), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(GV_env_parse_value("line", &value, GV_ENV_POLYGON_WORDS), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(GV_env_parse_value("line", &value), -1);  // only where the variable accepts it
}

TEST(Messages, SeverityAndFlagNames)
{
    struct Case {
        const char *text;
        int ok;
        int severity;
    } cases[] = {
        {"WARNING", 0, 4}, {"warning", 0, 4}, {"G_MSG_SEV_ERROR", 0, 5}, {"msg_sev_fatal", 0, 6},
        {"SEV_INFO_BRIEF", 0, 3}, {"INFO_DETAIL", 0, 1}, {"DETAIL", 0, 1}, {"none", 0, 0},
        {"G_MSG_SEV_", -1, 0}, {"LOUD", -1, 0}, {"SEV_G_MSG_SEV_INFO", -1, 0},
    };
    for (const Case &c : cases) {
        int severity = 0;
        EXPECT_EQ(G_msg_parse_severity(c.text, &severity), c.ok) << c.text;
        if (c.ok == 0) {
            EXPECT_EQ(severity, c.severity) << c.text;
        }
    }
    int flags = 0;
    // Flag names are joined with '|' and their values OR together: suppress-prefix with force
    // gives 6, and suppress-introduction alone gives 1. An unknown name refuses the whole text.
    EXPECT_EQ(G_msg_parse_flags("G_MSG_FLAG_SUPPRESS_PREFIX|force", &flags), 0);
    EXPECT_EQ(flags, 6);
    EXPECT_EQ(G_msg_parse_flags("SUPPRESS_INTRODUCTION", &flags), 0);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(G_msg_parse_flags("QUIET", &flags), -1);
}

TEST(Messages, ThresholdPrefixAndBadValue)
{
    setenv("G_ENV_MSG_VERBOSITY", "sev_warning", 1);
    unsetenv("G_ENV_MSG_FLAGS");
    // The threshold is taken from the environment only when the settings are read, so the variable
    // must be set first.
    GVI_settings_read();
    std::string said = capture_errors([&] {
        EXPECT_EQ(G_msg(stderr, G_MSG_SEV_INFO, 0, "hidden\n"), 0);
        // G_msg returns 1 when it prints and 0 when the threshold hides the message. Every line of
        // a message gets the "GV: " prefix, but only the first line carries the severity label.
        EXPECT_EQ(G_msg(stderr, G_MSG_SEV_WARNING, 0, "two\nlines\n"), 1);
        // The force flag prints below the threshold, and suppress-prefix drops the "GV: " prefix.
        EXPECT_EQ(G_msg(stderr, G_MSG_SEV_DETAIL, G_MSG_FLAG_FORCE | G_MSG_FLAG_SUPPRESS_PREFIX, "forced\n"), 1);
    });
    EXPECT_EQ(said, "GV: Warning: two\nGV: lines\nforced\n");

    setenv("G_ENV_MSG_VERBOSITY", "chatty", 1);
    std::string said2 = capture_errors([&] {
        GVI_settings_read();
    });
    EXPECT_EQ(said2,
              "Unrecognized value for environment variable: G_ENV_MSG_VERBOSITY = chatty\n");
    // An unrecognised value is reported by name and leaves the threshold at INFO, the same as when
    // the variable is unset. An empty value gives DETAIL.
    EXPECT_EQ(G_msg_inq_threshold(), G_MSG_SEV_INFO);
    setenv("G_ENV_MSG_VERBOSITY", "", 1);
    GVI_settings_read();
    EXPECT_EQ(G_msg_inq_threshold(), G_MSG_SEV_DETAIL);
    unsetenv("G_ENV_MSG_VERBOSITY");
    GVI_settings_read();
    EXPECT_EQ(G_msg_inq_threshold(), G_MSG_SEV_INFO);
}

TEST(Memory, FailedAllocationIsFatal)
{
    // A failed allocation is fatal: the process exits with code 1 after a message naming the
    // requested byte count.
    EXPECT_EXIT(G_malloc((size_t)-1 / 2), testing::ExitedWithCode(1),
                "G_malloc: Fatal: failed to allocate [0-9]+ bytes");
    // A count times size product that does not fit in size_t fails the same way.
    EXPECT_EXIT(G_calloc((size_t)-1 / 4, 8), testing::ExitedWithCode(1),
                "G_calloc: Fatal: failed to allocate");
    void *p = G_calloc(4, 4);
    // G_calloc returns zeroed memory, and the block then goes through G_realloc and G_free.
    for (int i = 0; i < 16; i++) EXPECT_EQ(((unsigned char *)p)[i], 0);
    p = G_realloc(p, 1024);
    G_free(p);
}
