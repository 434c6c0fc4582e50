// Owns the board interface's state: the configuration, the line, the key
// and joystick maps, and the queue of reports.
#include "devices/gci.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include "devices/board_keys.h"
#include "devices/board_line.h"
#include "formats/file.h"
#include "platform/joystick.h"
#include "platform/serial.h"
#include "platform/signals.h"

namespace {

// The waits of the open: before the hardware query (answers to the first
// commands arrive and are dropped), for the query's answer, for the version.
constexpr int kQuerySettleMs = 200;
// gciHardwareQuery waits up to this long for the queue to hold a report after sending the query. A
// report with any content counts as the answer.
constexpr int kQueryAnswerMs = 1000;
constexpr int kVersionAnswerMs = 600;
// The key map holds 99 keys.
constexpr size_t kMaxKeys = 99;
// The calibration reads the joystick this often and waits this long at
// most for the buttons to be let go; without it, the platform's full range.
constexpr int kCalibrationReadMs = 5;
// The wait is counted in reads, not measured. The loop adds kCalibrationReadMs for each pass, so
// 10000 / 5 = 2000 reads with buttons still down end the calibration, plus whatever time the reads
// themselves take.
constexpr int kReleaseWaitMs = 10000;
// The top of the range written into joyCal when the calibration does not finish.
constexpr unsigned kMaxCount = 65535;

// The single instance g_gci holds all of the interface's state. reset_state returns it to defaults
// except `opened` and `exitRoutine`.
struct Gci {
    bool opened = false;            // the queue exists: gciOpen has begun
    GciConfig config;
    BoardQueue queue;
    // The line is built with the queue's address, so `queue` must stay declared above `line`. That
    // way it is constructed first and destroyed after.
    BoardLine line{&queue};
    int com = 0;                    // the COM port number of the open line
    std::vector<BoardKeyMapping> keyMap;
    bool keyboardCapture = false;
    // Indexed by scan code: gciKeyEvent sets 255 while a key is down and 0 when it is let go.
    // build_report reads it through the key map.
    uint8_t keyState[256] = {};
    bool joyMapped = false;
    BoardJoyMap joyMap;
    BoardJoyCalibration joyCal;
    bool lineLost = false;          // not yet taken by gciLineLost
    std::string lostWhy;
    // fatal() calls this with status 1.
    void (*exitRoutine)(int) = std::exit;
};
Gci g_gci;

// The lines carry their own newline; nothing is added.
void say(const char *line) { fputs(line, stdout); }

void say_all(const FmtMessages &messages)
{
    for (const FmtMessage &m : messages) say(m.text.c_str());
}

// The whole file becomes `text`. On a read failure it returns false and leaves `text` as it was.
bool read_text(const char *name, std::string *text)
{
    std::vector<uint8_t> bytes;
    if (fmt_read_file(name, &bytes) != 0) return false;
    text->assign(bytes.begin(), bytes.end());
    return true;
}

// stdout is flushed first so every message said so far appears before the exit routine runs.
// std::exit follows in case the routine returns, which the [[noreturn]] contract does not allow.
[[noreturn]] void fatal()
{
    fflush(stdout);
    g_gci.exitRoutine(1);
    std::exit(1);
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- the joystick ----

bool read_joystick(BoardJoyReading *out)
{
    // Only joystick 0 is read. Bits 0 to 3 of the button mask become buttons[0..3], e.g. a mask of
    // 0b0101 gives 1, 0, 1, 0.
    GVP_JoyReading r;
    if (GVP_joy_read(0, &r) != 0) return false;
    out->x = r.x;
    out->y = r.y;
    for (int b = 0; b < 4; b++) out->buttons[b] = (r.buttons >> b) & 1;
    return true;
}

// Writes "joy.cfg" through a new file renamed over the old one.
void write_joy_cfg(const BoardJoyCalibration &cal)
{
    // Written to a temporary file and renamed, so a failed write leaves the old joy.cfg whole. On
    // failure the temporary file is removed and only a message is printed; the calibration stays
    // in use in memory.
    std::string text = board_write_joy_cfg(cal);
    FILE *f = fopen("joy.cfg.tmp", "w");
    bool ok = f && fputs(text.c_str(), f) >= 0;
    if (f && fclose(f) != 0) ok = false;
    if (ok && rename("joy.cfg.tmp", "joy.cfg") == 0) return;
    unlink("joy.cfg.tmp");
    printf("gciSetupJoystick: cannot write joy.cfg\n");
}

// The range of the joystick as the player moves it, until a button is
// pressed. Buttons held for long at the start, a joystick gone or a request
// to stop the program end it unsaved.
bool calibrate(BoardJoyCalibration *cal)
{
    BoardJoyCalibrator calibrator;
    BoardJoyReading r;
    bool done = false;
    // `waited` grows by one read step per pass until the calibrator reports done.
    for (int waited = 0; !done; waited += kCalibrationReadMs) {
        if (GVP_signals_stop_requested() || !read_joystick(&r)) return false;
        done = calibrator.take(r);
        // Checked after take(), so a read that finishes the calibration still fails here if the
        // buttons were never released within the wait.
        if (!calibrator.released() && waited > kReleaseWaitMs) return false;
        if (!done) sleep_ms(kCalibrationReadMs);
    }
    if (!calibrator.usable()) return false;
    *cal = calibrator.range();
    return true;
}

// A joy.cfg that parses is used as it is, with no calibration. One that exists but does not parse
// is recalibrated without the "new joystick" line. The function always returns 1: an unfinished
// calibration falls back to the full range and writes nothing.
int gciSetupJoystick()
{
    Gci &g = g_gci;
    std::string text;
    bool found = read_text("joy.cfg", &text);
    if (found && board_parse_joy_cfg(text, &g.joyCal) == 0) return 1;
    if (!found) say("gciSetupJoystick: Configuring new joystick\n");
    say("Move joystick through range of values\n");
    say("and pull trigger\n");
    fflush(stdout);
    if (calibrate(&g.joyCal)) {
        write_joy_cfg(g.joyCal);
    } else {
        g.joyCal = {0, 0, kMaxCount, kMaxCount};
        say("gciSetupJoystick: calibration not finished; the full range is used\n");
    }
    return 1;
}

int gciLoadJoyParams()
{
    Gci &g = g_gci;
    std::string text;
    // A missing joy_map.dat returns 0. Parse messages are printed, but the parse result does not
    // stop the mapping: joyMapped is set either way.
    if (!read_text("joy_map.dat", &text)) {
        say("gciLoadJoyParams: Unable to load joystick file joy_map.dat\n");
        return 0;
    }
    FmtMessages messages;
    board_parse_joy_map(text, &g.joyMap, &messages);
    say_all(messages);
    g.joyMapped = true;
    return gciSetupJoystick();
}

// ---- the keyboard ----

int gciLoadKeyParams()
{
    Gci &g = g_gci;
    // Cleared first, so a failed load leaves an empty map rather than an old one.
    g.keyMap.clear();
    std::string text;
    if (!read_text("key.dat", &text)) {
        say("gciLoadKeyParams: Unable to load key file key.dat\n");
        return 0;
    }
    FmtMessages messages;
    int r = board_parse_key_map(text, &g.keyMap, &messages);
    say_all(messages);
    // A key.dat that does not parse ends the program through the exit routine. A missing file only
    // returns 0.
    if (r != 0) fatal();
    // Only the first kMaxKeys entries of the parsed map are kept; the rest are cut off.
    if (g.keyMap.size() > kMaxKeys) {
        printf("gciLoadKeyParams: key.dat maps %zu keys; the first %zu in scan-code order are used\n",
               g.keyMap.size(), kMaxKeys);
        g.keyMap.resize(kMaxKeys);
    }
    return 1;
}

BoardReport build_report()
{
    Gci &g = g_gci;
    // A fresh zeroed report each time, so a field is set only while its key or joystick input
    // holds it. The keys are applied first, then the joystick. A failed joystick read leaves the
    // keys' report as it is.
    BoardReport r{};
    if (g.config.keyboardOn) BoardApplyKeys(&r, g.keyMap, g.keyState);
    BoardJoyReading joy;
    if (g.config.joystickOn && g.joyMapped && read_joystick(&joy)) BoardApplyJoystick(&r, g.joyMap, g.joyCal, joy);
    return r;
}

// ---- the line ----

const char *com_name(int com) { return com == 1 ? "COM1" : "COM2"; }

int gciSerInit(int index)
{
    Gci &g = g_gci;
    if (index != 0 && index != 1) {
        say("gciSerInit: unsupported/unknown comport specified\n");
        return 0;
    }
    int com = index + 1;
    std::string path = GVP_serial_com_path(com);
    BoardLine::OpenResult r = g.line.open(path);
    // errno is saved at once, because the say and printf calls below may change it.
    int error = errno;
    if (r == BoardLine::kThreadFailed) {
        say("Unable to open PFIThread\n");
        printf("gciSerInit: %s\n", g.line.error().c_str());
        return 0;
    }
    if (r != BoardLine::kOpened) {
        // The port opened but is no serial line, or its settings could not
        // be read or made; else it did not open.
        const std::string &why = g.line.error();
        // The line's error text decides which of the three messages is printed. The code is not
        // looked at.
        if (why.starts_with("not a serial device") || why.starts_with("cannot read the line settings")) {
            printf("bad value returned from GetCommState() %d\n", error);
        } else if (why.starts_with("cannot set the line")) {
            printf("bad value returned from SetCommState()\n");
        } else {
            printf("Bad Com Handle in gciSerInit %d\n", error);
            if (error == EACCES) printf(" ->%s access denied\n", com_name(com));
        }
        printf("gciSerInit: %s is %s: %s\n", com_name(com), path.c_str(), why.c_str());
        return 0;
    }
    g.com = com;
    printf("gciSerInit: %s (%s) at 19200 baud, 8N1\n", com_name(com), path.c_str());
    return 1;
}

// Every caller here ignores the result; a failed write has already printed its message in
// gciSerSendBytes.
int send_command(BoardCommand command) { return gciSerSendBytes(BoardCommandBytes(command)); }

// Asks for the firmware's version; 1 when the game works with it.
int check_version()
{
    Gci &g = g_gci;
    // Reports still waiting are discarded first, so an older report cannot be taken as the version
    // record.
    g.line.discard();
    send_command(kBoardVersion);
    BoardReport record;
    if (!g.queue.wait(kVersionAnswerMs) || !g.queue.take(&record)) {
        say("Unable to get version info\n");
        return 0;
    }
    printf("Using GCI firmware %s\n", BoardFirmwareText(record).c_str());
    return BoardFirmwareAccepted(record) ? 1 : 0;
}

// Opens the board's line and checks the board. 1 when it is ready.
bool open_board()
{
    Gci &g = g_gci;
    // config.dat's comPort 1 or 2 becomes index 0 or 1. Any other value fails in gciSerInit.
    if (!gciSerInit(g.config.comPort - 1)) {
        say("gciDetermineConfig: Unable to initialize serial port\n");
        return false;
    }
    // Reset and prepare are sent before the query. gciHardwareQuery's settle wait and discard then
    // throw away whatever they are answered with.
    send_command(kBoardReset);
    send_command(kBoardPrepareQuery);
    bool ok = true;
    if (!gciHardwareQuery()) {
        say("gciDetermineConfig: gciHardwareQuery failed\n");
        ok = false;
    } else if (!check_version()) {
        say("Unable to work with GCI firmware\n");
        ok = false;
    }
    // A board that fails is closed here, so gciDetermineConfig can fall back to the emulations.
    if (!ok) g.line.close();
    return ok;
}

// ---- the configuration ----

int gciLoadConfig()
{
    Gci &g = g_gci;
    std::string text;
    if (!read_text("config.dat", &text)) {
        say("gciLoadConfig: Unable to open file\n");
        return 0;
    }
    BoardConfig c;
    FmtMessages messages;
    int r = board_parse_config(text, &c, &messages);
    say_all(messages);
    if (r != 0) return 0;
    // serialOn is not taken from the file; it keeps the value gciOpen set from the environment.
    // keyboardOn and joystickOn are replaced by the file's values.
    g.config.comPort = c.com_port;
    g.config.keyboardOn = c.keyboard;
    g.config.joystickOn = c.joystick;
    g.config.appType = c.app_type;
    return 1;
}

int gciDetermineConfig()
{
    Gci &g = g_gci;
    GciConfig &c = g.config;
    if (!gciLoadConfig()) {
        say("gciDetermineConfig: Unable to load Game Params\n");
        return 0;
    }
    // A board that opens turns both emulations off. One that fails leaves config.dat's emulations
    // in its place.
    if (c.serialOn && !open_board()) c.serialOn = 0;
    if (c.serialOn) c.keyboardOn = c.joystickOn = 0;
    if (c.keyboardOn) {
        if (gciLoadKeyParams()) {
            g.keyboardCapture = true;
        } else {
            say("gciDetermineConfig: gciLoadKeyParams Failed\n");
            c.keyboardOn = 0;
        }
    }
    if (c.joystickOn) {
        BoardJoyReading r;
        // When the joystick cannot be read, joystickOn stays set. joyMapped stays false, though,
        // so build_report leaves the joystick out.
        if (!read_joystick(&r)) {
            say("gciDetermineConfig:  Unable to find joystick\n");
        } else if (!gciLoadJoyParams()) {
            say("gciDetermineConfig: gciLoadJoyParams Failed\n");
            c.joystickOn = 0;
        }
    }
    // Returns 0 when no input is left at all. Each failure above has already turned its own source
    // off.
    if (!c.serialOn && !c.keyboardOn && !c.joystickOn) {
        say("gciDeterminConfig: No input is being mapped to gci\n");
        return 0;
    }
    return 1;
}

void reset_state()
{
    Gci &g = g_gci;
    // Said only when a healthy open line is being closed.
    if (g.line.is_open() && !g.line.failed(nullptr)) say("Cleaning up PFI thread\n");
    g.line.close();
    g.queue.clear();
    // The dropped-coin count is taken and thrown away, so coins from an earlier open are not
    // reported.
    g.queue.take_dropped_coins();
    g.config = GciConfig{};
    g.com = 0;
    g.keyMap.clear();
    g.keyboardCapture = false;
    std::fill(std::begin(g.keyState), std::end(g.keyState), 0);
    g.joyMapped = false;
    g.joyMap = BoardJoyMap{};
    g.joyCal = BoardJoyCalibration{};
    g.lineLost = false;
    g.lostWhy.clear();
}

// The line failed under a running game: it is closed and the board is off.
void note_lost_line()
{
    Gci &g = g_gci;
    std::string why;
    // Does nothing unless the line reports a failure. After it, serialOn is 0, and keyboardOn and
    // joystickOn are already 0 with a board. So later polls only drain the queue.
    if (!g.line.failed(&why)) return;
    g.lostWhy = std::string(com_name(g.com)) + " (" + g.line.path() + "): " + why;
    g.lineLost = true;
    g.line.close();
    g.config.serialOn = 0;
}

} // namespace

int gciOpen(GciConfig *config)
{
    Gci &g = g_gci;
    reset_state();
    // Only the variable's existence counts, not its value.
    bool cabinet = getenv("GCI_GAMEFRAME") != nullptr;
    g.config.serialOn = cabinet;
    g.config.keyboardOn = g.config.joystickOn = !cabinet;
    // Set before gciDetermineConfig, because gciHardwareQuery refuses to run without it. A failed
    // open leaves `opened` set and `config` unfilled.
    g.opened = true;
    if (!gciDetermineConfig()) {
        say("gciOpen: gciDetermineConfig failed\n");
        return 0;
    }
    // The board is told to start reporting only after every check has passed.
    if (g.config.serialOn) send_command(kBoardStartReports);
    *config = g.config;
    return 1;
}

void gciClose()
{
    reset_state();
    g_gci.opened = false;
}

int gciHardwareQuery()
{
    Gci &g = g_gci;
    if (!g.opened) {
        say("gci_hardware_query: gciOpen must be called first\n");
        return 0;
    }
    sleep_ms(kQuerySettleMs);
    g.line.discard();
    gciSerSendBytes(BoardQueryBytes(0));
    BoardReport answer;
    // Any report taken within the wait counts as an answer.
    if (g.queue.wait(kQueryAnswerMs) && g.queue.take(&answer)) return 1;
    say("gci_hardware_query failed: timeout no response\n");
    return 0;
}

int gciSerSendBytes(std::span<const uint8_t> bytes)
{
    if (g_gci.line.send(bytes) == 0) return 1;
    say("gciSerSendBytes: Error writing out to serial port\n");
    return 0;
}

void gciPoll(void (*callback)(const BoardReport &, void *), void *context)
{
    Gci &g = g_gci;
    if (!g.opened) return;
    // With the board, reports come from the line. Without it, each poll adds one report made from
    // the current key and joystick state.
    if (g.config.serialOn) g.line.read_arrived();
    else if (g.config.keyboardOn || g.config.joystickOn) g.queue.push(build_report());
    g.queue.drain(callback, context);
    // Checked after the drain, so reports read before the failure still reach the callback.
    if (g.config.serialOn) note_lost_line();
}

int gciTakeDroppedCoins() { return g_gci.queue.take_dropped_coins(); }

void gciKeyEvent(int engineKey, int pressed)
{
    Gci &g = g_gci;
    if (!g.keyboardCapture) return;
    int scan = BoardScanCode(engineKey);
    if (scan == 0) return;
    // The report is queued before keyState changes, so it carries the state before the event. For
    // example, a key pressed and released between polls gives one report without it and one with
    // it. Releasing a key not held queues nothing.
    if (pressed) {
        g.queue.push(build_report());
        g.keyState[scan] = 255;
    } else if (g.keyState[scan]) {
        g.queue.push(build_report());
        g.keyState[scan] = 0;
    }
}

bool gciLineLost(std::string *why)
{
    Gci &g = g_gci;
    if (!g.lineLost) return false;
    // Cleared on the first call, so each loss is reported once.
    g.lineLost = false;
    if (why) *why = g.lostWhy;
    return true;
}

// A null routine restores std::exit.
void gciSetExitRoutine(void (*routine)(int status)) { g_gci.exitRoutine = routine ? routine : std::exit; }
