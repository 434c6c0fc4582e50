// Owns the report ring's locking.
#include "devices/board_queue.h"

#include <chrono>

void BoardQueue::push_locked(const BoardReport &report)
{
    ring_.push(report);
    // The caller holds the mutex, so a waiter woken here sees the new report once it gets the
    // lock.
    arrived_.notify_all();
}

void BoardQueue::push(const BoardReport &report)
{
    std::lock_guard<std::mutex> hold(mutex_);
    push_locked(report);
}

void BoardQueue::clear()
{
    std::lock_guard<std::mutex> hold(mutex_);
    ring_.clear();
}

size_t BoardQueue::size()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return ring_.size();
}

uint64_t BoardQueue::dropped()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return ring_.dropped();
}

bool BoardQueue::wait(int timeout_ms)
{
    std::unique_lock<std::mutex> hold(mutex_);
    // The predicate returns at once when reports are already queued and ignores spurious wake-ups;
    // a timeout of 0 only checks.
    return arrived_.wait_for(hold, std::chrono::milliseconds(timeout_ms), [this] { return ring_.size() > 0; });
}

bool BoardQueue::take(BoardReport *report)
{
    std::lock_guard<std::mutex> hold(mutex_);
    return ring_.pop(report);
}

int BoardQueue::take_dropped_coins()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return ring_.take_dropped_coins();
}

void BoardQueue::drain(void (*on_report)(const BoardReport &, void *), void *context)
{
    std::unique_lock<std::mutex> hold(mutex_);
    // Only the reports queued now: a line that never stops cannot hold the
    // frame here.
    size_t left = ring_.size();
    BoardReport r;
    // The count is taken once, so reports pushed during the callbacks wait for the next drain. pop
    // can still end early if a push overflowed the ring meanwhile.
    while (left-- > 0 && ring_.pop(&r)) {
        // Unlocked during the callback so the reader thread can keep pushing, and so on_report may
        // call this queue's locking methods.
        hold.unlock();
        on_report(r, context);
        hold.lock();
    }
}
