// An arcade I/O board on a pseudo-terminal, for people and tests. It answers
// the game's commands as a board with the given firmware would ("X0" resets
// it, the hardware query is answered with a report, the version request
// with the firmware's record) and, once the game has sent "10F", sends its
// input state as a report at a steady rate (rate 0: a report only when the
// state changes). Commands in words change the state:
//
//   stick X Y        the stick: x into byte 3, y into byte 4, 0..255
//                    (at rest 130 121, the calibration's middle)
//   throttle V       byte 1, 0..255 (idle 19)
//   centre           stick and throttle at rest
//   press FIELD      hold a report field ("GCI_B_1" the gun, "GCI_A_1" the
//   release FIELD    missile, "GCI_START_1" start, ...)
//   start            the start button held for a quarter of a second
//   coin [N]         N coins (default 1), each in one report ("GCI_COIN_1")
//   byte I V         byte I of the reports set to V
//   burst N          N reports at once, numbered 0.. in bytes 5 and 6
//   raw HEX...       bytes sent as they are ("raw 30 00 13")
//   close            hang the line up and stop
//
// The line never holds the simulator up: reports the game does not read
// pile up to a limit, then are dropped and counted, as on a wire nobody
// listens to.
#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "devices/board_report.h"
#include "platform/pseudo_terminal.h"

struct BoardSimSettings {
    std::string firmware = "Version 0.93";
    bool answers = true;   // false: a board that answers nothing
    int rate = 60;         // reports a second once started; 0: on changes only
};

class BoardSimulator {
public:
    using Clock = std::chrono::steady_clock;

    BoardSimulator() = default;
    ~BoardSimulator() { stop(); }
    BoardSimulator(const BoardSimulator &) = delete;
    BoardSimulator &operator=(const BoardSimulator &) = delete;

    // Makes the line. Returns 0, or -1 with error() set.
    int open(const BoardSimSettings &settings);
    // The device path the game opens as its COM port.
    const std::string &path() const { return line_.path(); }
    const std::string &error() const { return error_; }

    // Serves the line on a thread of its own until stop() or "close".
    int start();
    void stop();
    bool running();

    // Applies one command (above). Returns 0, or -1 with `why`.
    int apply(std::string_view command, std::string *why = nullptr);

    // Called from the serving thread with a line about what happened (a
    // command received and how it was answered, reports started, the line
    // closed), for a log.
    void set_log(void (*log)(const std::string &line, void *), void *context);

    // What the game has sent, byte for byte.
    std::vector<uint8_t> received();
    struct Counts {
        long reports = 0;   // sent
        long dropped = 0;   // the line was full
        bool reporting = false;
        size_t unsent = 0;  // bytes waiting for the line
    };
    Counts counts();

private:
    void serve();
    void on_bytes(std::span<const uint8_t> bytes);
    void on_command(std::string_view text);
    void send_state_locked();
    void send_coins_locked();
    void flush_locked();
    void log_locked(const std::string &line);
    void wake();
    int apply_locked(std::string_view command, std::string *why);

    BoardSimSettings settings_;
    GVP_PseudoTerminal line_;
    std::string error_;
    std::thread thread_;
    int wake_[2] = {-1, -1};

    std::mutex mutex_;  // everything below
    bool stop_ = false;
    bool closing_ = false;
    BoardReport state_{};
    int coins_pending_ = 0;
    bool start_held_ = false;
    Clock::time_point start_release_;
    bool reporting_ = false;
    Clock::time_point next_report_;
    std::vector<uint8_t> out_;
    std::vector<uint8_t> received_;
    BoardCommandReader commands_;
    Counts counts_;
    void (*log_)(const std::string &, void *) = nullptr;
    void *log_context_ = nullptr;
};
