// Virtual-key translation and delivery to the keyboard routine.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/keyboard.h"
#include "engine/run/loop.h"

namespace {
// Each (code, value) pair handed to the user keyboard routine, in delivery order.
std::vector<std::pair<int, int>> g_events;
void record(int code, int value) { g_events.emplace_back(code, value); }
// Number of calls made to the function bound in the key table.
int g_table_hits = 0;
void count_table(int) { g_table_hits++; }
} // namespace

TEST(Keyboard, TranslationTable)
{
    struct Case {
        // vk is the virtual-key number, extended is the extended-key flag, and code is the engine
        // code, with -1 for keys that have no translation.
        int vk, extended, code;
    } cases[] = {
        {8, 0, 61}, {13, 0, 51}, {13, 1, 82}, {27, 0, 7}, {32, 0, 83}, {45, 0, 161},
        {16, 0, 6}, {160, 0, 6}, {161, 0, 5}, {163, 0, 145}, {165, 0, 144}, {144, 0, 166},
        {36, 0, 162}, {37, 0, 73}, {38, 0, 81}, {39, 0, 80}, {40, 0, 74},
        {'0', 0, 46}, {'9', 0, 39}, {'A', 0, 11}, {'M', 0, 44}, {'Z', 0, 20},
        {96, 0, 59}, {105, 0, 75}, {106, 0, 168}, {110, 0, 66},
        {112, 0, 146}, {123, 0, 157}, {186, 0, 43}, {192, 0, 55}, {220, 0, 57}, {222, 0, 50},
        // untranslatable: below 8, above 222, unlisted
        {7, 0, -1}, {223, 0, -1}, {12, 0, -1}, {108, 0, -1}, {124, 0, -1}, {193, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GVI_key_translate(c.vk, c.extended), c.code) << "vk " << c.vk;
}

TEST(Keyboard, DeliveryOrderAndCodes)
{
    GV_sys_set_user_keyboard(record);
    // The routine is registered and the table initialised before any delivery, so every event
    // reaches record.
    GVI_key_table_init();
    g_events.clear();
    // A press delivers the key's code with value 1 and a release with value 0; a held key delivers
    // a press each time.
    GVI_key_deliver_key('Q', 0, 1);
    GVI_key_deliver_key('Q', 0, 1);   // held: repeated presses
    GVI_key_deliver_key('Q', 0, 0);
    GVI_key_deliver_key(12, 0, 1);    // untranslatable: ignored
    // Mouse buttons 1, 2 and 3 arrive as codes 103, 102 and 101, with the button state as the
    // value.
    GVI_key_deliver_mouse_button(1, 1);
    GVI_key_deliver_mouse_button(2, 0);
    GVI_key_deliver_mouse_button(3, 1);
    // Characters arrive as code 513 with the character as the value, once for each repeat.
    GVI_key_deliver_char('x', 2);     // repeat count 2
    std::vector<std::pair<int, int>> expected = {
        {10, 1}, {10, 1}, {10, 0}, {103, 1}, {102, 0}, {101, 1}, {513, 'x'}, {513, 'x'},
    };
    EXPECT_EQ(g_events, expected);
    GV_sys_set_user_keyboard(nullptr);
}

TEST(Keyboard, KeyTableRunsBeforeRoutineAndEscapeStops)
{
    GV_sys_set_user_keyboard(record);
    GVI_key_table_init();
    g_events.clear();
    g_table_hits = 0;
    EXPECT_EQ(GV_key_bind('a', count_table), 0);
    // 128 is refused as a binding.
    EXPECT_EQ(GV_key_bind(128, count_table), -1);
    GVI_key_deliver_char('a', 1);
    EXPECT_EQ(g_table_hits, 1);

    GV_sys_set_run_state(GV_RUN_RUNNING);
    // Escape sets the run state to STOP even though the routine still receives it as a 513 event.
    GVI_key_deliver_char(27, 1);  // whatever the routine does, Escape stops
    int state = 0;
    GV_sys_inq_run_state(&state);
    EXPECT_EQ(state, GV_RUN_STOP);
    EXPECT_EQ(g_events.back(), std::make_pair(513, 27));
    // The routine is cleared so later tests get no deliveries into g_events.
    GV_sys_set_user_keyboard(nullptr);
}
