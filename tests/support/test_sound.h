// Sound on for tests: the device opened (SDL's dummy driver, as the test
// environment sets it) and two waves of our own in the table.
#pragma once

inline constexpr int kTestTone = 0;   // 1 s of 440 Hz
inline constexpr int kTestClick = 1;  // 50 ms of it

// Opens the device and loads both waves. False when either fails.
bool test_sound_start();
