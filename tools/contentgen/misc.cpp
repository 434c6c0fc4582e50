// Pictures (title card and key help), the I/O board's files, the hall of
// fame seed and the track directory with a note of what is saved there.
#include "tools/contentgen/font.h"
#include "tools/contentgen/gen.h"
#include "tools/contentgen/noise.h"
#include "tools/contentgen/texlib.h"

#include "formats/board.h"
#include "formats/hof.h"
#include "formats/picture.h"

#include <cmath>

namespace cg {

namespace {

// 640 x 480 canvas to the picture's 5-bit channels with 4 x 4 ordered dithering.
Picture to_picture(const Canvas &c) {
    // Each pixel gets a threshold d between 1/32 and 31/32 from this 4 x 4 table, so neighbouring
    // pixels round the same colour differently.
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Picture p;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Picture row y reads canvas row 479 - y, turning the canvas upside down on the way
            // out.
            const Colour &k = c.at(x, 479 - y);   // stored rows run bottom to top
            double d = (bayer[y & 3][x & 3] + 0.5) / 16.0;
            // The channel is scaled to 0..31 and d is added before the floor, so fractions round
            // up on part of each 4 x 4 tile: a value of 15.5 / 31 gives 15.5 + d, which floors to
            // 16 on the eight cells whose d is above 0.5 and to 15 on the rest.
            auto q = [&](float v) { return std::clamp(int(std::floor(clamp01(v) * 31 + d)), 0, 31); };
            // Packs the channels into 15 bits: red in bits 10-14, green in bits 5-9, blue in bits
            // 0-4.
            p.pixels[size_t(y) * 640 + x] = uint16_t(q(k.r) << 10 | q(k.g) << 5 | q(k.b));
        }
    return p;
}

// Draws the string 16 times in the edge colour, on a circle of radius w around its place, then
// once in the fill colour on top. The text is centred on cx using the font width at the integer
// size.
void outlined(Canvas &c, const Font &f, double cx, double y, double size, const std::string &s, Colour fill, Colour edge, double w) {
    double width = f.width(s, int(size));
    for (int k = 0; k < 16; ++k) {
        double a = k * kPi / 8;
        c.text(f, cx - width / 2 + w * std::cos(a), y + w * std::sin(a), size, s, edge);
    }
    c.text(f, cx - width / 2, y, size, s, fill);
}

Canvas title_card() {
    Canvas c(640, 480);
    for (int y = 0; y < 480; ++y) {
        double v = y / 479.0;
        // Three colour stops: dark blue at the top row, purple at v = 0.55 and orange at the
        // bottom. For example, y = 240 gives v of about 0.501, so about 91 percent of the way from
        // dark blue to purple.
        Colour k = v < 0.55 ? mix(col(0.05, 0.07, 0.25), col(0.45, 0.25, 0.45), v / 0.55) : mix(col(0.45, 0.25, 0.45), col(1.0, 0.55, 0.2), (v - 0.55) / 0.45);
        for (int x = 0; x < 640; ++x) c.at(x, y) = k;
    }
    Rng r("starter stars");
    for (int k = 0; k < 120; ++k) {
        double x = r.range(0, 640), y = r.range(0, 200);
        // Star alpha fades with depth: at y = 0 it is the full random 0.3..0.9, and at y = 200 it
        // is scaled by 1 - 200/220, about 0.09.
        c.ellipse(x, y, 0.8, 0.8, col(1, 1, 1, r.range(0.3, 0.9) * (1 - y / 220)));
    }
    // horizon: rolling prairie with radio masts
    Colour dark = col(0.05, 0.04, 0.07);
    // The outline starts and ends at the bottom corners (y = 480), so the filled polygon covers
    // everything below the ridge line.
    std::vector<Vec2> land = {{0, 480}};
    for (int x = 0; x <= 640; x += 4) land.push_back({double(x), 400 - 18 * fbm(x / 90.0, 0.5, 77) - 10 * std::sin(x / 70.0)});
    land.push_back({640, 480});
    c.polygon(land, dark);
    for (double mx : {120.0, 430.0, 560.0}) {
        // Repeats the ridge formula from the land outline so that each mast stands on the ground.
        // Any change to one formula must be made to the other.
        double base = 400 - 18 * fbm(mx / 90.0, 0.5, 77) - 10 * std::sin(mx / 70.0);
        double h = mx == 430 ? 120 : 80;
        c.polygon({{mx - 6, base}, {mx + 6, base}, {mx + 1.5, base - h}, {mx - 1.5, base - h}}, dark);
        // Three guy lines run from 1/4, 1/2 and 3/4 of the mast height down to the ground, h/2 to
        // the left of the mast.
        for (int k = 1; k <= 3; ++k) c.line({mx, base - h * k / 4}, {mx - h * 0.5, base}, 0.8, dark);
        c.ellipse(mx, base - h - 3, 3, 3, col(1, 0.15, 0.1));
    }
    // the craft climbing across
    auto craft = [&](double x, double y, double s, double a) {
        std::vector<Vec2> body = {{-60, 0}, {-20, -10}, {40, -14}, {70, -4}, {40, 6}, {-30, 10}};
        std::vector<Vec2> fin = {{-50, -2}, {-70, -30}, {-58, -30}, {-30, -6}};
        for (auto *poly : {&body, &fin}) {
            std::vector<Vec2> p;
            // Each outline point is rotated by a, scaled by s and moved to (x, y).
            for (const Vec2 &q : *poly) p.push_back({x + s * (q.x * std::cos(a) - q.y * std::sin(a)), y + s * (q.x * std::sin(a) + q.y * std::cos(a))});
            c.polygon(p, dark);
        }
    };
    craft(500, 255, 1.2, -0.32);
    // contrail behind it
    for (int k = 0; k < 40; ++k) c.ellipse(500 - 70 - k * 8, 255 + 22 + k * 2.6, 3 + k * 0.15, 3 + k * 0.15, col(1, 0.9, 0.8, 0.35 * (1 - k / 40.0)));
    const Font &f = default_font();
    outlined(c, f, 320, 200, 150, "VOLO", col(1, 0.85, 0.3), col(0.1, 0.05, 0.15), 5);
    c.text_centred(f, 320, 460, 22, "LOADING ...", col(1, 1, 1));
    return c;
}

Canvas help_card() {
    Canvas c(640, 480, col(0.05, 0.08, 0.3));
    const Font &f = default_font();
    c.rect(20, 20, 620, 460, col(0.08, 0.12, 0.38));
    c.rect(20, 20, 620, 24, col(0.9, 0.7, 0.2));
    c.rect(20, 456, 620, 460, col(0.9, 0.7, 0.2));
    c.text_centred(f, 320, 70, 34, "DESK KEYS", col(1, 0.85, 0.3));
    static const char *lines[][2] = {
        {"ARROWS", "PITCH AND TURN"}, {"SHIFT", "ACCELERATE"},     {"Z OR /", "BRAKE"},
        {"SPACE", "GUN"},             {"CTRL", "MISSILE"},         {"F1", "HELP"},
        {"TAB", "STATISTICS"},        {"F7", "JOYSTICK"},          {"F11", "SPACEBALL"},
        {"F12", "KEYBOARD"},          {"H", "HUD ON/OFF"},         {"A", "BRIGHTNESS (SHIFT UP)"},
        {"F", "FOG RANGE (SHIFT FARTHER)"}, {"R G B", "FOG COLOUR (SHIFT LESS)"}, {"T", "TEXTURES ON/OFF"},
        {"P", "FREEZE FLIGHT"},       {"O", "FREEZE THREATS"},     {"S", "RESTART"},
        {"Q", "DEMO TANK"},           {"M", "TEST PLANE"},         {"ESC", "QUIT"},
    };
    // There are 21 entries, so per_col is 11: the left column takes entries 0-10 and the right
    // column takes the other 10.
    const int n = int(sizeof lines / sizeof lines[0]);
    const int per_col = (n + 1) / 2;
    for (int i = 0; i < n; ++i) {
        int column = i / per_col, row = i % per_col;
        double x = column ? 325 : 40, y = 120 + row * 30;
        c.text(f, x, y, 14, lines[i][0], col(1, 0.85, 0.3));
        // The description is drawn 80 units right of the key in the left column and 62 units right
        // in the right column.
        c.text(f, x + (column ? 62 : 80), y, 14, lines[i][1], col(0.92, 0.94, 1));
    }
    return c;
}

// Linear search through every key code, skipping codes without a name. Returns -1 when no name
// matches.
int key_code(const char *name) {
    for (int k = 0; k < BOARD_KEY_CODES; ++k)
        if (board_key_name(k) && std::string(board_key_name(k)) == name) return k;
    return -1;
}

} // namespace

// Only the output groups that the tree asks for are built and written.
void gen_misc(Tree &t) {
    if (t.wants("junk")) {
        t.put("junk/starter.bin", picture_write(to_picture(title_card())));
        t.put("junk/help.bin", picture_write(to_picture(help_card())));

        BoardConfig cfg;
        cfg.com_port = 1;
        cfg.keyboard = 1;
        cfg.joystick = 1;
        cfg.app_type = BOARD_APP_WIN_CONSOLE_ONLY;
        t.put_text("junk/config.dat", board_write_config(cfg));
        std::vector<BoardKeyMapping> keys;
        const char *pairs[][2] = {{"KEY_5", "GCI_COIN_1"}, {"KEY_6", "GCI_COIN_2"}, {"KEY_1", "GCI_START_1"},
                                  {"KEY_2", "GCI_START_2"}, {"KEY_SPACE", "GCI_B_1"}, {"KEY_LCTRL", "GCI_A_1"},
                                  {"KEY_LSHIFT", "GCI_RIGHT_1"}, {"KEY_F2", "GCI_TEST"}, {"KEY_F3", "GCI_SERVICE_1"}};
        for (auto &p : pairs) {
            int code = key_code(p[0]), field = board_field_index(p[1]);
            // A pair whose key or field cannot be resolved is logged as an error and left out. The
            // key map is still written with the other pairs.
            if (code < 0 || field < 0) {
                t.errors.push_back(std::string("junk/key.dat: no key or field for ") + p[0] + "=" + p[1]);
                continue;
            }
            keys.push_back({code, field});
        }
        t.put_text("junk/key.dat", board_write_key_map(keys));
        BoardJoyMap jm;
        const char *joy[BOARD_JOY_INPUTS] = {"GCI_B_1", "GCI_A_1", "GCI_START_1", "GCI_COIN_1", "GCI_DOWN_1", "GCI_UP_1"};
        for (int i = 0; i < BOARD_JOY_INPUTS; ++i) jm.field[i] = board_field_index(joy[i]);
        t.put_text("junk/joy_map.dat", board_write_joy_map(jm));
        BoardJoyCalibration cal;
        // Calibration spans the full 16-bit range on both axes.
        cal.x_min = 0;
        cal.y_min = 0;
        cal.x_max = 65535;
        cal.y_max = 65535;
        t.put_text("junk/joy.cfg", board_write_joy_cfg(cal));
        t.put_text("junk/joy.dat", board_write_joy_dat(BoardGameCalibration{}));

        HofTable hof = hof_default_table();
        const int top[8] = {180000, 150000, 125000, 100000, 85000, 70000, 60000, 50000};
        const char *names[8] = {"JET", "SKY", "ACE", "ZAP", "FLY", "AIR", "TOP", "WIN"};
        for (int b = 0; b < 5; ++b) {
            for (int i = 0; i < HOF_ENTRIES; ++i)
                hof.scores[b][i] = i < 8 ? top[i] : 10 * int(std::floor(4500 * std::pow((998.0 - i) / 990.0, 1.5)));
            // The names rotate by table, so table b starts with names[b]; for example, table 1 is
            // led by "SKY".
            for (int s = 0; s < 8; ++s) hof_set_name(&hof, b, s, names[(s + b) % 8]);
        }
        t.put("junk/hof.dat", hof_write(hof));
    }
    if (t.wants("track"))
        t.put_text("track/README", "Recorded flights (.trk) and choreographies (.mtk) are saved here by the track editor.\n");
}

} // namespace cg
