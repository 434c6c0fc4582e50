// The board's reports waiting for the game: the ring of 200 under one mutex,
// shared by the line's reader thread, the keyboard emulation and the game's
// poll. A thread that is late only makes the others wait for it; nothing
// ends the program because of a wait.
#pragma once
#include <condition_variable>
#include <mutex>

#include "devices/board_report.h"

class BoardQueue {
public:
    // The caller holds lock() for these.
    void push_locked(const BoardReport &report);
    BoardReportRing &ring_locked() { return ring_; }
    std::mutex &lock() { return mutex_; }

    void push(const BoardReport &report);
    void clear();
    size_t size();
    uint64_t dropped();
    // Waits until a report is queued or `timeout_ms` has passed. Returns
    // whether one is queued.
    bool wait(int timeout_ms);
    bool take(BoardReport *report);
    int take_dropped_coins();
    // Takes the reports queued now out in order and calls `on_report` for
    // each, the lock released during the call.
    void drain(void (*on_report)(const BoardReport &, void *), void *context);

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    BoardReportRing ring_;
};
