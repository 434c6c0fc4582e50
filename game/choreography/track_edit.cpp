// Owns the record edits of a selection.
#include "game/choreography/track_edit.h"

#include <algorithm>

namespace {

// The selection's first and last record, or false when there is none.
bool selection(size_t count, float markIn, float markOut, size_t *first, size_t *last)
{
    // Equal marks make an empty selection, and negative marks are turned away here, so both
    // indices below are at least 0.
    if (markIn == markOut || markIn < 0.0f || markOut < 0.0f) return false;
    // RecordIndex rounds up unless the time is within 0.01 of a record: 1.0 s gives 32.99, so
    // record 32, and 1.01 s gives 33.31, so record 33.
    int begin = RecordIndex(markIn), end = RecordIndex(markOut);
    if (begin < 0 || size_t(begin) >= count) return false;
    // A mark out past the end is held to the last record: with 10 records, 2 s gives 64, which is
    // held to 9.
    if (size_t(end) >= count) end = int(count) - 1;
    // A mark out earlier than mark in selects nothing.
    if (end < begin) return false;
    *first = size_t(begin);
    *last = size_t(end);
    return true;
}

} // namespace

bool CutSelection(std::vector<VcrRecord> *records, float markIn, float markOut)
{
    size_t first, last;
    if (!selection(records->size(), markIn, markOut, &first, &last)) return false;
    records->erase(records->begin() + long(first), records->begin() + long(last) + 1);
    return true;
}

bool CopySelection(const std::vector<VcrRecord> &records, float markIn, float markOut,
                   std::vector<VcrRecord> *clipboard)
{
    size_t first, last;
    if (!selection(records.size(), markIn, markOut, &first, &last)) return false;
    clipboard->assign(records.begin() + long(first), records.begin() + long(last) + 1);
    return true;
}

bool PasteClipboard(std::vector<VcrRecord> *records, float markIn, float markOut,
                    const std::vector<VcrRecord> &clipboard)
{
    if (clipboard.empty() || markIn < 0.0f || markOut < 0.0f) return false;
    int at = RecordIndex(markIn);
    // An index equal to the size is accepted, and the insert then appends.
    if (at < 0 || size_t(at) > records->size()) return false;
    records->insert(records->begin() + at, clipboard.begin(), clipboard.end());
    return true;
}
