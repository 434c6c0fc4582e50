// The mission: the clock's text, the countdown 3-2-1-0 and the clock that
// starts one second after the 0, time notices, the countdown flash's
// geometry and sound window, and the typed briefing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/shell/briefing.h"
#include "game/shell/display_queue.h"
#include "game/shell/game_state.h"
#include "game/shell/mission.h"
#include "game/shell/mission_overlay.h"

TEST(Mission, ClockAndScoreTexts)
{
    struct Clock {
        float t;
        const char *text;
    } clocks[] = {
        {90.0f, "01:30:00"}, {0.0f, "00:00:00"},   {9.99f, "00:09:99"}, {59.5f, "00:59:50"},
        {600.0f, "10:00:00"}, {75.25f, "01:15:25"}, {-3.0f, "00:00:00"},
    };
    for (const Clock &c : clocks) {
        char text[9];
        ClockText(c.t, text);
        EXPECT_STREQ(text, c.text) << c.t;
    }
    struct Score {
        int score;
        const char *text;
    } scores[] = {{0, "0000000"}, {75000, "0075000"}, {9999999, "9999999"}, {12345678, "2345678"}};
    for (const Score &c : scores) {
        char text[8];
        ScoreText(c.score, text);
        EXPECT_STREQ(text, c.text) << c.score;
    }
}

// Frames of 1/16 s from 10 s on: the digits 3, 2, 1, 0 a second apart with
// a flash from the 2 on, the clock standing at 90 s until a second after
// the 0, then running down to exactly 0 and staying there.
TEST(Mission, CountdownThenClock)
{
    game = GameState{};
    game.now = 10.0f;
    StartMission();
    EXPECT_EQ(game.run.remainingTime, 90.0f);
    EXPECT_EQ(game.observer.controlsEnabled, 0);
    std::string digits;
    float clock_start = -1.0f, zero_at = -1.0f;
    int flashes = 0;
    float last_flash = CountdownFlashStart();
    for (int k = 1; k <= 1700; k++) {
        game.now = 10.0f + k / 16.0f;
        int shown = MissionCountdown().shownDigit;
        MissionStep();
        CountdownState c = MissionCountdown();
        if (c.shownDigit != shown && c.shownDigit >= 0) digits += (char)('0' + c.shownDigit);
        if (c.flashStart != last_flash) {
            flashes++;
            last_flash = c.flashStart;
        }
        if (clock_start < 0 && game.observer.controlsEnabled) {
            clock_start = game.now;
            EXPECT_EQ(game.run.remainingTime, 90.0f);
            EXPECT_EQ(c.shownDigit, -1) << "the digit is hidden when the clock starts";
        }
        if (clock_start < 0) {
            ASSERT_EQ(game.run.remainingTime, 90.0f) << "the clock stands during the countdown";
        }
        if (zero_at < 0 && game.run.remainingTime == 0.0f) zero_at = game.now;
    }
    EXPECT_EQ(digits, "3210");
    EXPECT_EQ(flashes, 3) << "the 2, the 1 and the 0 flash";
    EXPECT_EQ(game.run.hudOn, 1);
    EXPECT_EQ(clock_start, 14.0625f);
    EXPECT_EQ(zero_at, 104.0625f);
    EXPECT_EQ(game.run.remainingTime, 0.0f);
    // Time taken by a crash can never make the clock negative; a bonus adds.
    game.run.timeBonus = 30.0f;
    MissionStep();
    EXPECT_NEAR(game.run.remainingTime, 90.0f + 30.0f - (game.now - clock_start), 1e-3);
}

TEST(Mission, TimeNoticesShowForTheirTime)
{
    game = GameState{};
    struct Case {
        uint32_t packed;
        float value, length;
    } cases[] = {
        {TimeNotice(10, false, 0), 10.0f, 2.0f},   // a buoy: +10 for 2 s
        {0x001E800A, -10.0f, 3.0f},                // a crash: -10 for 3 s
        {TimeNotice(5, false, 15), 5.0f, 1.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.packed);
        game.now = 100.0f;
        PostTimeNotice(c.packed);
        EXPECT_EQ(TimeNoticeStep(), c.value);
        EXPECT_EQ(game.run.timeNotice, 0u);
        game.now = 100.0f + c.length;
        EXPECT_EQ(TimeNoticeStep(), c.value);
        game.now += 0.05f;
        EXPECT_EQ(TimeNoticeStep(), 0.0f);
    }
    EXPECT_EQ(TimeNotice(10, true, 30), 0x001E800Au);
    // A later post replaces one not yet shown; an amount of 0 is no notice.
    PostTimeNotice(TimeNotice(10, false, 0));
    PostTimeNotice(TimeNotice(7, true, 0));
    EXPECT_EQ(TimeNoticeStep(), -7.0f);
    game.now += 5.0f;
    PostTimeNotice(TimeNotice(0, true, 20));
    EXPECT_EQ(TimeNoticeStep(), 0.0f);
}

TEST(Mission, CountdownFlashGeometry)
{
    struct Case {
        float d;
        int lines;
        FlashLine first, fifth;
    } cases[] = {
        {0.0f, 4, {320, 480, 320, 720}, {}},
        {0.25f, 4, {320, 360, 320, 600}, {}},
        // A quarter turn done: the rays lie along the axes; two squares of
        // half-size 325 and 195, each side the middle 60 % of an edge.
        {1.0f, 12, {320, 240, -80, 240}, {-5, 45, -5, 435}},
        {1.4f, 12, {320, 240, -80, 240}, {-5, 45, -5, 435}},
        // Just past the bars: the first square's sides are longer than 3
        // pixels, the second has none yet.
        {0.51f, 8, {}, {}},
        {0.502f, 4, {}, {}},   // sides of 1.56 pixels are left out
        {1.5f, 0, {}, {}},
        {4.0f, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.d);
        FlashLine lines[12];
        ASSERT_EQ(CountdownFlashLines(c.d, lines), c.lines);
        auto same = [](const FlashLine &a, const FlashLine &b) {
            return std::fabs(a.x0 - b.x0) < 0.01f && std::fabs(a.y0 - b.y0) < 0.01f &&
                   std::fabs(a.x1 - b.x1) < 0.01f && std::fabs(a.y1 - b.y1) < 0.01f;
        };
        if (c.first.x0 != 0.0f) {
            EXPECT_TRUE(same(lines[0], c.first)) << lines[0].x1 << "," << lines[0].y1;
        }
        if (c.fifth.x0 != 0.0f) {
            EXPECT_TRUE(same(lines[4], c.fifth)) << lines[4].x0 << "," << lines[4].y0;
        }
    }
    struct Sound {
        float d;
        bool plays;
    } sounds[] = {{0.415f, false}, {0.42f, true}, {0.53f, true}, {0.535f, false}, {0.1f, false}};
    for (const Sound &s : sounds) EXPECT_EQ(CountdownFlashSounds(s.d), s.plays) << s.d;
}

TEST(Mission, BriefingIsTypedThenHeld)
{
    game = GameState{};
    game.now = 0.0f;
    StartMission();
    struct Step {
        float t;
        int shown1, shown2, phase;
    } steps[] = {
        {0.0f, 0, 0, kBriefingLine1},
        {1.0f, 14, 0, kBriefingLine1},     // 14 characters a second
        {1.5f, 21, 0, kBriefingLine2},     // "GET THE 5 POWER BUOYS" is complete
        {2.0f, 21, 7, kBriefingLine2},
        {2.93f, 21, 20, kBriefingHold},    // "TO ACCESS THE PORTAL" too
        {4.9f, 21, 20, kBriefingHold},     // held 2 s
        {5.0f, 21, 20, kBriefingIdle},
    };
    for (const Step &s : steps) {
        game.now = s.t;
        int shown1 = -1, shown2 = -1;
        EXPECT_EQ(BriefingAdvance(&shown1, &shown2), s.phase) << s.t;
        EXPECT_EQ(shown1, s.shown1) << s.t;
        EXPECT_EQ(shown2, s.shown2) << s.t;
    }
    int before = QueuedDrawCount();
    QueueBriefing();
    EXPECT_EQ(QueuedDrawCount(), before) << "nothing queued once the message is over";
}
