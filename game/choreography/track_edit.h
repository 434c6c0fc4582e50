// Editing the records of a track: times on the play head's scale turned into
// record indices, and cut, copy and paste of the selection between mark in
// and mark out.
#pragma once
#include <vector>

#include "formats/track.h"

// The play head advances this much a frame (32 records a second).
inline constexpr float kSecondsPerRecord = 0.03125f;

// The record shown at `seconds` on the play head (held far inside the range
// of an int).
inline int RecordIndex(float seconds)
{
    float r = seconds * 32.0f + 0.99f;
    return r < 1e9f ? (r > -1e9f ? (int)r : -1000000000) : 1000000000;
}

// Each edit takes the selection from the record at mark in up to and
// including the record at mark out (held to the last record). Nothing
// happens when the marks are equal or either is negative, or when mark in
// lies past the records; the result says whether anything changed.
bool CutSelection(std::vector<VcrRecord> *records, float markIn, float markOut);
// The selection replaces the clipboard.
bool CopySelection(const std::vector<VcrRecord> &records, float markIn, float markOut,
                   std::vector<VcrRecord> *clipboard);
// The clipboard goes in before the record at mark in; a mark in just past
// the last record appends it. Nothing with an empty clipboard or a negative
// mark.
bool PasteClipboard(std::vector<VcrRecord> *records, float markIn, float markOut,
                    const std::vector<VcrRecord> &clipboard);
