// The settings table: refused values are named once and replaced by their
// default, and the README's tables are the table's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/settings.h"
#include "tests/support/capture.h"

namespace {

// Sets the variable, overwriting any earlier value, then returns whatever capture_errors collects
// while GVI_settings_read runs. An empty string means the read printed nothing.
std::string read_with(const char *name, const char *value)
{
    setenv(name, value, 1);
    std::string said = capture_errors(GVI_settings_read);
    return said;
}

} // namespace

TEST(Settings, BadValuesAreNamedOnceAndGiveTheDefault)
{
    struct Case {
        GV_Setting setting;
        const char *value;
        bool refused;
        double expected;  // the value read (the default when refused)
    } cases[] = {
        {GVS_FRAME_LIMIT, "-1", true, 0},
        {GVS_FRAME_LIMIT, "abc", true, 0},
        {GVS_FRAME_LIMIT, "99999999999999999999", true, 0},
        {GVS_FRAME_LIMIT, "25", false, 25},
        {GVS_FRAME_LIMIT, "0x10", false, 16},
        {GVS_CLOCK_STEP, "-1", true, 0},
        {GVS_CLOCK_STEP, "nan", true, 0},
        {GVS_CLOCK_STEP, "inf", true, 0},
        {GVS_CLOCK_STEP, "1e300", true, 0},
        {GVS_CLOCK_STEP, "0.02", false, 0.02},
        {GVS_SCREENSHOT_EVERY, "0", true, 1},
        {GVS_SCREENSHOT_EVERY, "5", false, 5},
        {GVS_SHADING_MODEL, "Phong", false, 2},
        {GVS_SHADING_MODEL, "3", true, 1},
        {GVS_POLYGON_MODE, "line", false, 0},
        {GVS_FOG_STATE, "off", false, 0},
        {GVS_FOG_STATE, "2", true, 1},
        {GVS_FOG_STATE, "", false, 1},
        {GVS_TEXTURE_MEMORY, "0", true, 64},
        {GVS_GAMMA, "0", true, 1},
        {GVS_GAMMA, "2.2", false, 2.2},
    };
    // Each case sets one variable under the setting's own name, reads it, checks the printed text
    // and the value, then unsets it. For {GVS_FRAME_LIMIT, "0x10"} the read prints nothing and
    // gives 16. For "abc" it warns once and gives the default 0.
    for (const Case &c : cases) {
        const GV_SettingSpec &spec = GV_setting_spec(c.setting);
        std::string said = read_with(spec.name, c.value);
        std::string label = std::string(spec.name) + "=" + c.value;
        if (c.refused) {
            // Only the start of the message is fixed. For GVS_GAMMA with "0" it must begin "GV:
            // Warning: ", then the setting's name, then ' = "0" is not ', whatever reason follows.
            std::string expected = std::string("GV: Warning: ") + spec.name + " = \"" + c.value + "\" is not ";
            // rfind from position 0 can only match at the very start, so this checks that the text
            // starts with the prefix.
            EXPECT_EQ(said.rfind(expected, 0), 0u) << label << ": " << said;
            // Exactly one newline, so the refused value is reported on a single line.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << label << ": " << said;
            // A refused value counts as not given, even though the variable is set.
            EXPECT_FALSE(GV_setting_given(c.setting)) << label;
            // Read again with the same environment: no second warning.
            EXPECT_EQ(capture_errors(GVI_settings_read), "") << label;
        } else {
            EXPECT_EQ(said, "") << label;
        }
        // Integer settings are widened to double so one EXPECT_DOUBLE_EQ covers both types.
        double got = spec.type == GV_SETTING_REAL ? GV_setting_real(c.setting) : GV_setting_int(c.setting);
        EXPECT_DOUBLE_EQ(got, c.expected) << label;
        // Unset so the next case starts with no variable left over from this one.
        unsetenv(spec.name);
    }
    // A final read with every variable unset leaves the table at its defaults for later tests.
    GVI_settings_read();
}

TEST(Settings, PairsAndTexts)
{
    int a = -1, b = -1;
    EXPECT_EQ(read_with("GV_ENV_CHN_MA_SIZE", "full"), "");
    // A value with no separator, such as "full", is accepted silently but yields no pair.
    EXPECT_FALSE(GV_setting_pair(GVS_CHN_MA_SIZE, &a, &b));
    EXPECT_EQ(read_with("GV_ENV_CHN_MA_SIZE", "320:200"), "");
    EXPECT_TRUE(GV_setting_pair(GVS_CHN_MA_SIZE, &a, &b));
    // Both halves in one check: 320 and 200 give 320200.
    EXPECT_EQ(a * 1000 + b, 320200);
    EXPECT_EQ(read_with("GV_ENV_CHN_MA_POSITION", "-10,20"), "");
    EXPECT_TRUE(GV_setting_pair(GVS_CHN_MA_POSITION, &a, &b));
    EXPECT_EQ(a, -10);
    EXPECT_EQ(b, 20);
    // "0x0" is refused with a warning, and the pair read earlier is no longer reported.
    EXPECT_NE(read_with("GV_ENV_CHN_MA_SIZE", "0x0"), "");
    EXPECT_FALSE(GV_setting_pair(GVS_CHN_MA_SIZE, &a, &b));
    EXPECT_EQ(read_with("GV_ENV_SCREENSHOT", ""), "");
    ASSERT_NE(GV_setting_text(GVS_SCREENSHOT), nullptr);
    EXPECT_STREQ(GV_setting_text(GVS_SCREENSHOT), "");
    for (const char *name : {"GV_ENV_CHN_MA_SIZE", "GV_ENV_CHN_MA_POSITION", "GV_ENV_SCREENSHOT"}) unsetenv(name);
    GVI_settings_read();
    // An empty variable gives an empty text, while an unset one gives nullptr.
    EXPECT_EQ(GV_setting_text(GVS_SCREENSHOT), nullptr);
}

// The README lists the settings between two markers; the text there must be
// what the table prints. When it is not, the expected text is written to
// build/settings_tables.md to be pasted in.
TEST(Settings, ReadmeTablesAreTheTable)
{
    std::ifstream in(std::string(VOLO_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    const std::string begin = "<!-- settings: begin -->\n", end = "<!-- settings: end -->";
    size_t from = readme.find(begin), to = readme.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    from += begin.size();
    // The text between the markers must equal the generated tables with one newline added on each
    // side. The begin marker's own newline was already skipped by the step above.
    std::string expected = "\n" + GVI_settings_markdown() + "\n";
    std::string listed = readme.substr(from, to - from);
    if (listed != expected) {
        std::string path = std::string(VOLO_BINARY_DIR) + "/settings_tables.md";
        std::ofstream(path) << expected;
        FAIL() << "README.md's settings tables differ from the settings table; the expected text is in " << path;
    }
}
