// One mission against the clock: the briefing, the 3-2-1-0 countdown, the
// game clock with its time notices, and the in-game overlay switch. The
// mission's facts that other modules read or report to (score, remaining
// time, time bonus, notices, buoys, the portal) are in game.run.
#pragma once
#include <cstdint>

// A pending time notice: the amount, whether it is negative, and how long it
// shows (tenths of a second; 0 for the usual 2 s).
inline constexpr uint32_t TimeNotice(int amount, bool negative, int tenths)
{
    return (uint32_t)(amount & 0x7FFF) | (negative ? 0x8000u : 0u) | ((uint32_t)tenths << 16);
}

// Makes the countdown's screen-space digit "CNTDOWN" (once, at start-up,
// after the common load).
void MakeCountdownObject();
// Arms a new mission: the clock full and stopped, controls off until the
// countdown ends, the briefing spoken and typed.
void StartMission();
// One game frame of the mission: the countdown, then the clock.
void MissionStep();
// Shows or hides the in-game overlay: the 3-D overlay "NEW_HUD3D" and the
// compass go with it.
void SetHud(int on);
// Posts a "+N" or "-N" notice (see TimeNotice); a later post replaces one not
// yet shown.
void PostTimeNotice(uint32_t packed);

// Countdown state (tests).
struct CountdownState {
    float countdownTime;      // `now` of the last step, -1 when none runs
    int countdownCount;       // next digit to show
    int shownDigit;           // digit on the screen, -1 when hidden
    float flashStart;         // `now` when the flash last started
};
CountdownState MissionCountdown();
