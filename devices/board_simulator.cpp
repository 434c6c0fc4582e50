// Owns the simulated board's state, its answers and its report stream.
#include "devices/board_simulator.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace {

// The stick at rest and the throttle at idle: the game's default
// calibration reads them as 0.
constexpr uint8_t kStickRestX = 130, kStickRestY = 121, kThrottleIdle = 19;
// How long "start" keeps GCI_START_1 on before serve() turns it off.
constexpr auto kStartHold = std::chrono::milliseconds(250);
// An idle wait, so that a stop request is seen.
constexpr int kIdleWaitMs = 50;
// Reports waiting for a line nobody reads are dropped beyond this.
constexpr size_t kMaxUnsent = 64 * kBoardReportSize;

constexpr size_t kThrottleByte = 1, kStickXByte = 3, kStickYByte = 4;
// "burst" numbers its reports here, low byte in 5 and high byte in 6.
constexpr size_t kBurstCounterByte = 5;

BoardReport rest_state()
{
    BoardReport r{};
    // The leading '0' marks an input report.
    r[0] = '0';
    r[kThrottleByte] = kThrottleIdle;
    r[kStickXByte] = kStickRestX;
    r[kStickYByte] = kStickRestY;
    return r;
}

bool parse_int(const std::string &word, int low, int high, int *value)
{
    char *end = nullptr;
    // Base 0 accepts "0x10" as 16 and "010" as 8. The empty check is needed because strtol on ""
    // leaves *end at the zero terminator, which would pass.
    long v = strtol(word.c_str(), &end, 0);
    if (word.empty() || *end || v < low || v > high) return false;
    *value = (int)v;
    return true;
}

std::vector<std::string> words_of(std::string_view text)
{
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string printable(std::string_view text)
{
    std::string s;
    for (char c : text) s += c >= 32 && c < 127 ? c : '?';
    return s;
}

} // namespace

int BoardSimulator::open(const BoardSimSettings &settings)
{
    // The thread is stopped before any state is reset, so serve() never sees the reset halfway
    // done.
    stop();
    settings_ = settings;
    // A negative rate is treated as 0, meaning a report only when the state changes.
    if (settings_.rate < 0) settings_.rate = 0;
    closing_ = false;
    state_ = rest_state();
    coins_pending_ = 0;
    start_held_ = false;
    reporting_ = false;
    out_.clear();
    received_.clear();
    commands_ = BoardCommandReader{};
    counts_ = Counts{};
    // On failure the thread is not started; start() refuses a line that is not open.
    if (line_.open() != 0) {
        error_ = line_.error();
        return -1;
    }
    return 0;
}

int BoardSimulator::start()
{
    // Refuses a second start and a line that is not open, returning -1 without touching the pipe.
    if (thread_.joinable() || !line_.is_open()) return -1;
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = std::string("cannot make a pipe: ") + strerror(errno);
        return -1;
    }
    stop_ = false;
    thread_ = std::thread([this] { serve(); });
    return 0;
}

void BoardSimulator::stop()
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Set under the mutex so serve() sees it when it next checks its loop condition.
        stop_ = true;
    }
    if (thread_.joinable()) {
        // Without the wake-up byte, poll could sleep up to kIdleWaitMs before the loop sees stop_.
        wake();
        thread_.join();
    }
    for (int &fd : wake_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

bool BoardSimulator::running()
{
    std::lock_guard<std::mutex> hold(mutex_);
    // Turns false after a "close" command as well, since serve() sets stop_ itself.
    return thread_.joinable() && !stop_;
}

void BoardSimulator::wake()
{
    const char b = 1;
    // Before start() the pipe is -1, and the wake-up is skipped.
    if (wake_[1] >= 0) (void)!write(wake_[1], &b, 1);
}

void BoardSimulator::set_log(void (*log)(const std::string &, void *), void *context)
{
    std::lock_guard<std::mutex> hold(mutex_);
    log_ = log;
    log_context_ = context;
}

void BoardSimulator::log_locked(const std::string &line)
{
    if (log_) log_(line, log_context_);
}

std::vector<uint8_t> BoardSimulator::received()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return received_;
}

BoardSimulator::Counts BoardSimulator::counts()
{
    std::lock_guard<std::mutex> hold(mutex_);
    Counts c = counts_;
    c.reporting = reporting_;
    c.unsent = out_.size();
    return c;
}

int BoardSimulator::apply(std::string_view command, std::string *why)
{
    int r;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        r = apply_locked(command, why);
    }
    // The wake-up comes after the lock is released, so serve() recomputes its wait and flushes new
    // output at once.
    wake();
    return r;
}

int BoardSimulator::apply_locked(std::string_view command, std::string *why)
{
    std::vector<std::string> w = words_of(command);
    auto refuse = [&](const std::string &text) {
        if (why) *why = text;
        return -1;
    };
    if (w.empty()) return 0;
    const std::string &verb = w[0];
    int a = 0, b = 0;
    bool changed = true;  // the state changed: with rate 0 a report goes out
    if (verb == "stick" && w.size() == 3 && parse_int(w[1], 0, 255, &a) && parse_int(w[2], 0, 255, &b)) {
        state_[kStickXByte] = (uint8_t)a, state_[kStickYByte] = (uint8_t)b;
    } else if (verb == "throttle" && w.size() == 2 && parse_int(w[1], 0, 255, &a)) {
        state_[kThrottleByte] = (uint8_t)a;
    } else if (verb == "centre" && w.size() == 1) {
        state_[kThrottleByte] = kThrottleIdle, state_[kStickXByte] = kStickRestX, state_[kStickYByte] = kStickRestY;
    } else if ((verb == "press" || verb == "release") && w.size() == 2) {
        int field = board_field_index(w[1]);
        if (field < 0) return refuse("no report field named " + w[1]);
        BoardSetField(&state_, field, verb == "press" ? 255 : 0);
    } else if (verb == "start" && w.size() == 1) {
        // This sets the state directly; serve() clears it once start_release_ has passed, sending
        // a report then when the rate is 0.
        BoardSetField(&state_, board_field_index("GCI_START_1"), 255);
        start_held_ = true;
        start_release_ = Clock::now() + kStartHold;
    } else if (verb == "coin" && (w.size() == 1 || (w.size() == 2 && parse_int(w[1], 1, 1000, &a)))) {
        // Coins wait here, one per report. With rate 0 they all go out now, each in its own
        // report; otherwise one rides on each timed report.
        coins_pending_ += w.size() == 1 ? 1 : a;
        changed = false;
        if (settings_.rate == 0 && reporting_) send_coins_locked();
    } else if (verb == "byte" && w.size() == 3 && parse_int(w[1], 0, 13, &a) && parse_int(w[2], 0, 255, &b)) {
        // Any byte of the report can be set, byte 0 included.
        state_[(size_t)a] = (uint8_t)b;
    } else if (verb == "burst" && w.size() == 2 && parse_int(w[1], 1, 100000, &a)) {
        // Bursts bypass kMaxUnsent and are all queued. For example, report 300 carries 44 in byte
        // 5 and 1 in byte 6.
        for (int i = 0; i < a; i++) {
            BoardReport r = state_;
            r[kBurstCounterByte] = (uint8_t)(i & 255);
            r[kBurstCounterByte + 1] = (uint8_t)(i >> 8);
            out_.insert(out_.end(), r.begin(), r.end());
        }
        counts_.reports += a;
        changed = false;
    } else if (verb == "raw" && w.size() >= 2) {
        for (size_t i = 1; i < w.size(); i++) {
            char *end = nullptr;
            long v = strtol(w[i].c_str(), &end, 16);
            // Each word is read as hexadecimal ("ff", "0x1F"); one bad word refuses the command,
            // though earlier words are already queued.
            if (*end || v < 0 || v > 255) return refuse("not a byte in hexadecimal: " + w[i]);
            out_.push_back((uint8_t)v);
        }
        changed = false;
    } else if (verb == "close" && w.size() == 1) {
        // serve() acts on this after its next flush, so output already queued goes out before the
        // line closes.
        closing_ = true;
        changed = false;
    } else {
        return refuse("cannot read \"" + std::string(command) + "\"");
    }
    if (changed && settings_.rate == 0 && reporting_) send_state_locked();
    return 0;
}

// One report of the current state, with a pending coin in it. A line that
// has not taken many reports before it drops it.
void BoardSimulator::send_state_locked()
{
    BoardReport r = state_;
    // One coin per report, so two pending coins need two reports.
    if (coins_pending_ > 0) {
        BoardSetField(&r, board_field_index("GCI_COIN_1"), 255);
        coins_pending_--;
    }
    // With 64 reports unsent, a new one is counted as dropped instead; any coin taken above is
    // lost with it.
    if (out_.size() >= kMaxUnsent) {
        counts_.dropped++;
        return;
    }
    out_.insert(out_.end(), r.begin(), r.end());
    counts_.reports++;
}

// Every pending coin in a report of its own.
void BoardSimulator::send_coins_locked()
{
    while (coins_pending_ > 0) send_state_locked();
}

void BoardSimulator::flush_locked()
{
    while (!out_.empty()) {
        int n = line_.write_now(out_);
        // A short or refused write leaves the rest for the next pass of serve().
        if (n <= 0) return;
        out_.erase(out_.begin(), out_.begin() + n);
    }
}

void BoardSimulator::on_command(std::string_view text)
{
    // This runs under the simulator's mutex, so the log callback must not call a locking method of
    // the simulator; the mutex is not recursive.
    log_locked("command \"" + printable(text) + "\"" + (settings_.answers ? "" : ": not answered"));
    if (!settings_.answers) return;
    if (text == "X0") {
        // After "X0", no report goes out until the next "10F", and pending coins are forgotten.
        reporting_ = false;
        coins_pending_ = 0;
    } else if (text.size() == 3 && text[0] == '0') {
        BoardReport r = state_;
        out_.insert(out_.end(), r.begin(), r.end());
    } else if (text == "3") {
        BoardReport r = BoardVersionRecord(settings_.firmware);
        out_.insert(out_.end(), r.begin(), r.end());
    } else if (text == "10F") {
        reporting_ = true;
        next_report_ = Clock::now();
        log_locked(settings_.rate ? "reports: " + std::to_string(settings_.rate) + " a second"
                                  : std::string("reports: when the state changes"));
        // With rate 0, the first report and every pending coin go out as soon as reporting starts.
        if (settings_.rate == 0) {
            send_state_locked();
            send_coins_locked();
        }
    }
}

void BoardSimulator::on_bytes(std::span<const uint8_t> bytes)
{
    received_.insert(received_.end(), bytes.begin(), bytes.end());
    commands_.feed(
        bytes, [](std::string_view text, void *self) { static_cast<BoardSimulator *>(self)->on_command(text); },
        this);
}

void BoardSimulator::serve()
{
    // The lock is held throughout the loop except around poll and the reads.
    std::unique_lock<std::mutex> hold(mutex_);
    while (!stop_) {
        Clock::time_point now = Clock::now();
        if (start_held_ && now >= start_release_) {
            start_held_ = false;
            BoardSetField(&state_, board_field_index("GCI_START_1"), 0);
            if (settings_.rate == 0 && reporting_) send_state_locked();
        }
        if (reporting_ && settings_.rate > 0 && now >= next_report_) {
            send_state_locked();
            // The step is 1000000 / rate microseconds, in integers: 60 a second gives 16666.
            next_report_ += std::chrono::microseconds(1000000 / settings_.rate);
            if (next_report_ < now) next_report_ = now;  // fell behind: no catching up in a rush
        }
        flush_locked();
        if (closing_) {
            line_.close();
            log_locked("line closed");
            stop_ = true;
            break;
        }
        int wait_ms = kIdleWaitMs;
        auto until = [&](Clock::time_point t) {
            // The +1 keeps the rounded-down millisecond from waking the loop just before the time
            // is due; a time already past gives 0.
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - now).count() + 1;
            wait_ms = std::min<int>(wait_ms, (int)std::max<long long>(ms, 0));
        };
        if (reporting_ && settings_.rate > 0) until(next_report_);
        if (start_held_) until(start_release_);
        // Bytes the line did not take are retried within 5 ms.
        if (!out_.empty()) wait_ms = std::min(wait_ms, 5);
        hold.unlock();
        pollfd fds[2] = {{line_.fd(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // The lock is released during the wait so apply(), counts() and stop() can run.
        poll(fds, 2, wait_ms);
        uint8_t buffer[512];
        if (fds[1].revents) {
            // Emptying the non-blocking pipe keeps the next poll from returning at once.
            while (read(wake_[0], buffer, sizeof buffer) > 0) {
            }
        }
        int n = fds[0].revents ? line_.read(buffer, 0) : 0;
        hold.lock();
        // Bytes from the game are parsed under the lock, since on_command changes the shared
        // state.
        if (n > 0) on_bytes({buffer, (size_t)n});
    }
}
