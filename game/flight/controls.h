// Control input: fills game.controls once a frame from the current device
// (the keyboard at full or reduced strength, the stick, the six-axis device
// or the arcade board), with calibration, gain and dead zones.
#pragma once
#include <cstdint>

// Axis order of the calibration offsets.
enum ControlAxis { kAxisTransX, kAxisTransY, kAxisTransZ, kAxisRotX, kAxisRotY, kAxisRotZ, kAxisCount };

// What the reader keeps between reads.
struct ControlReader {
    int32_t centreOffset[kAxisCount];  // subtracted from each axis: the rest position
    int32_t calibrationCountdown;      // reads left of a zero calibration
    float translationGain;             // the six-axis device's translation strength
    uint32_t lastButtons;
    int32_t lastDevice;                // -1 at first, so the first read counts as a change
    int32_t missingReported;           // the device reported as missing (one line per selection)
};

// Reads the device chosen by game.options.inputDevice into game.controls.
void ReadControls();
// Selects the control device (game.options.inputDevice).
void SetInputDevice(int device);
// Integer shaping of an axis value: linear for `linearPercent` of it, the
// rest quadratic, so that `range` still gives `range`. Divisions truncate
// toward zero in a fixed order.
int ResponseCurve(int value, int range, int linearPercent);

const ControlReader &ControlReaderState();
// Back to the values the program starts with.
void ControlReaderReset();
