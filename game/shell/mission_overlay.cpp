// Owns the mission's drawings: the countdown flash and the in-game overlay.
#include "game/shell/mission_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "devices/sound.h"
#include "engine/render/sgl.h"
#include "game/shell/display_queue.h"
#include "game/shell/draw2d.h"
#include "game/shell/game_state.h"
#include "game/shell/overlay_text.h"

namespace {

// The flash lines end at 1.5 s. Until 4 s the flash still runs its sound check and then returns
// without drawing.
constexpr float kFlashLength = 4.0f;
constexpr float kPi = 3.14159265f;
constexpr float kLowEnergy = 0.4f;        // below this share the bar turns red and blinks
constexpr float kLowTime = 10.0f;         // below this the clock turns red and blinks
constexpr float kNoticeDefaultLength = 2.0f;

constexpr float kHudBlue[4] = {0.5f, 0.7f, 1.0f, 0.7f};
constexpr float kHudRed[4] = {1.0f, 0.0f, 0.0f, 0.7f};

struct MissionOverlay {
    // With this start the elapsed time is far beyond kFlashLength, so nothing is drawn or played
    // before the first flash.
    float flashStart = -1000.0f;  // no flash before the first countdown
    float noticeValue = 0.0f;
    float noticeTime = 0.0f;
    float noticeLength = 0.0f;
};
MissionOverlay g_overlay;

void energy_bar()
{
    // For example, energy 1250 gives f 0.5 and e = 0.5 - 0.31 = 0.19. Full energy puts e at -0.12,
    // so the spent part has no length; zero energy puts e at 0.5.
    float f = (float)game.observer.energy / (float)kMaxEnergy;
    // Below 1000 energy the bar is drawn red, and only on every other quarter second.
    bool low = f < kLowEnergy;
    if (low && !BlinkOn()) return;
    const float frame[4] = {0.0f, 0.0f, 0.0f, 0.4f};
    const float frame1[4][2] = {{0.524f, -0.954f}, {0.504f, -0.944f}, {-0.116f, -0.944f}, {-0.096f, -0.954f}};
    const float frame2[4][2] = {{0.524f, -0.934f}, {-0.096f, -0.934f}, {-0.116f, -0.944f}, {0.504f, -0.944f}};
    FillQuad(frame1, frame);
    FillQuad(frame2, frame);
    const float e = 0.5f - 0.62f * f;
    const float *k = low ? kHudRed : kHudBlue;
    // The spent part uses half the brightness at alpha 0.2; the part left uses full colour at 0.7.
    const float spent[4] = {k[0] * 0.5f, k[1] * 0.5f, k[2] * 0.5f, 0.2f};
    const float left[4] = {k[0], k[1], k[2], 0.7f};
    const float spent1[4][2] = {{-0.12f, -0.94f}, {e, -0.94f}, {e + 0.02f, -0.93f}, {-0.1f, -0.93f}};
    const float spent2[4][2] = {{-0.12f, -0.94f}, {-0.1f, -0.95f}, {e + 0.02f, -0.95f}, {e, -0.94f}};
    const float left1[4][2] = {{0.5f, -0.94f}, {0.52f, -0.93f}, {e + 0.02f, -0.93f}, {e, -0.94f}};
    const float left2[4][2] = {{e, -0.94f}, {e + 0.02f, -0.95f}, {0.52f, -0.95f}, {0.5f, -0.94f}};
    FillQuad(spent1, spent);
    FillQuad(spent2, spent);
    FillQuad(left1, left);
    FillQuad(left2, left);
}

void cross_hair()
{
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The four strokes leave a 0.01 gap around the centre of the view.
    DrawLine(0.0f, 0.03f, 0.0f, 0.01f, black);
    DrawLine(0.03f, 0.0f, 0.01f, 0.0f, black);
    DrawLine(0.0f, -0.03f, 0.0f, -0.01f, black);
    DrawLine(-0.03f, 0.0f, -0.01f, 0.0f, black);
}

void score_display()
{
    char text[8];
    ScoreText(game.run.score, text);
    DrawTextCentred(0.07f, 0.09f, text, 0.75f, 0.9f, kHudBlue[0], kHudBlue[1], kHudBlue[2], kHudBlue[3]);
}

void time_notice_display()
{
    float value = TimeNoticeStep();
    // A value of 0 means no notice. Notices blink.
    if (value == 0.0f || !BlinkOn()) return;
    char text[16];
    // The sign comes from the value itself, so -5 prints "-5" and 3 prints "+3".
    snprintf(text, sizeof text, "%c%d", value < 0 ? '-' : '+', (int)std::fabs(value));
    DrawTextFixed(0.075f, 0.085f, text, -0.27f, 0.9f, 1.0f, 0.0f, 0.0f, 0.7f);
}

void clock_display()
{
    float t = game.run.remainingTime;
    // A notice makes the clock blink as well. This relies on time_notice_display having refreshed
    // noticeValue earlier in the same frame.
    bool steady = t >= kLowTime && g_overlay.noticeValue == 0.0f;
    if (!steady && !BlinkOn()) return;
    const float *c = t >= kLowTime ? kHudBlue : kHudRed;
    char text[9];
    ClockText(t, text);
    DrawTextFixed(0.087f, 0.127f, text, -0.06f, 0.85f, c[0], c[1], c[2], c[3]);
}

// A side of a turned square, kept only when it is longer than 3 pixels.
int square_sides(float h, float ca, float sa, FlashLine *out)
{
    // Each side covers the middle 60% of a square of half-size h, leaving the corners open.
    const float sides[4][4] = {{-0.6f * h, h, 0.6f * h, h},
                               {-0.6f * h, -h, 0.6f * h, -h},
                               {-h, -0.6f * h, -h, 0.6f * h},
                               {h, -0.6f * h, h, 0.6f * h}};
    int n = 0;
    for (const auto &s : sides) {
        // Each end is turned by the angle whose cosine and sine are ca and sa, about the pixel
        // centre 320, 240.
        FlashLine l = {ca * s[0] - sa * s[1] + 320.0f, sa * s[0] + ca * s[1] + 240.0f,
                       ca * s[2] - sa * s[3] + 320.0f, sa * s[2] + ca * s[3] + 240.0f};
        // Sides whose summed x and y extent is 3 pixels or less are dropped. A square opening from
        // size 0 therefore adds no lines at first.
        if (std::fabs(l.x1 - l.x0) + std::fabs(l.y1 - l.y0) <= 3.0f) continue;
        out[n++] = l;
    }
    return n;
}

} // namespace

bool BlinkOn() { return ((int)(game.now * 4.0f)) & 1; }

void ClockText(float seconds, char out[9])
{
    // The negated test also turns NaN into 0. The 999999 cap keeps seconds * 100 within int range.
    if (!(seconds > 0.0f)) seconds = 0.0f;
    if (seconds > 999999.0f) seconds = 999999.0f;
    int whole = (int)seconds;
    // The digits are minutes (tens and units), seconds (tens and units), tenths and hundredths.
    // 65.43 gives "01:05:43", and minutes from 100 on wrap, so 6000 s shows "00".
    const int digits[6] = {whole / 600 % 10, whole / 60 % 10, whole % 60 / 10, whole % 10,
                           (int)(seconds * 10.0f) % 10, (int)(seconds * 100.0f) % 10};
    char *p = out;
    for (int i = 0; i < 6; i++) {
        *p++ = (char)('0' + digits[i]);
        if (i == 1 || i == 3) *p++ = ':';
    }
    *p = 0;
}

void ScoreText(int score, char out[8])
{
    // Seven digits at most: the higher ones are dropped.
    unsigned digits = (unsigned)std::abs(score % 10000000);
    snprintf(out, 8, "%07u", digits);
}

// d is seconds since the flash started; the lines are in pixels on a 640 by 480 screen. The output
// holds at most 4 rays plus 4 sides from each of the two squares, which is 12.
int CountdownFlashLines(float d, FlashLine out[12])
{
    if (d < 0.0f) return 0;
    if (d < 0.5f) {
        // Four bars closing in on the centre.
        float s = 480.0f * d;
        out[0] = {320.0f, 480.0f - s, 320.0f, 720.0f - s};
        out[1] = {320.0f, s, 320.0f, s - 240.0f};
        out[2] = {s + 80.0f, 240.0f, s - 240.0f, 240.0f};
        out[3] = {560.0f - s, 240.0f, 880.0f - s, 240.0f};
        return 4;
    }
    if (d >= 1.5f) return 0;
    // Four rays turning a quarter turn while two squares open behind them.
    float u = std::min(1.0f, 2.0f * (d - 0.5f));
    float a = u * kPi / 2.0f, ca = std::cos(a), sa = std::sin(a);
    out[0] = {320.0f, 240.0f, 320.0f - 400.0f * sa, 240.0f + 400.0f * ca};
    out[1] = {320.0f, 240.0f, 320.0f + 400.0f * sa, 240.0f - 400.0f * ca};
    out[2] = {320.0f, 240.0f, 320.0f - 400.0f * ca, 240.0f - 400.0f * sa};
    out[3] = {320.0f, 240.0f, 320.0f + 400.0f * ca, 240.0f + 400.0f * sa};
    int n = 4;
    n += square_sides(325.0f * u, ca, sa, out + n);
    // The second square opens only once u passes 0.4 (d 0.7), and reaches a half-size of 195 when
    // the first reaches 325.
    n += square_sides(325.0f * std::max(0.0f, u - 0.4f), ca, sa, out + n);
    return n;
}

// The sound is started on each frame whose d falls in this window.
bool CountdownFlashSounds(float d) { return d > 0.415f && d < 0.535f; }

void StartCountdownFlash() { g_overlay.flashStart = game.now; }
float CountdownFlashStart() { return g_overlay.flashStart; }

void DrawCountdownFlash()
{
    float d = game.now - g_overlay.flashStart;
    if (d > kFlashLength) return;
    if (CountdownFlashSounds(d)) PlayOn(kSoundCountdownFlash, game.observer.instance);
    FlashLine lines[12];
    int n = CountdownFlashLines(d, lines);
    if (n == 0) return;
    Begin2D();
    sgl::glColor4f(1.0f, 0.627f, 0.0f, 1.0f);
    sgl::glBegin(GL_LINES);
    for (int i = 0; i < n; i++) {
        sgl::glVertex2f(PixelToOverlayX(lines[i].x0), PixelToOverlayY(lines[i].y0));
        sgl::glVertex2f(PixelToOverlayX(lines[i].x1), PixelToOverlayY(lines[i].y1));
    }
    sgl::glEnd();
}

float TimeNoticeStep()
{
    uint32_t packed = game.run.timeNotice;
    // A pending notice is recognised by a nonzero amount; a notice of amount 0 is never taken.
    // TimeNotice(5, true, 30), for example, shows -5 for 3 s.
    if (packed & 0x7FFF) {
        int amount = (int)(packed & 0x7FFF);
        int tenths = (int)(packed >> 16);
        g_overlay.noticeTime = game.now;
        g_overlay.noticeValue = (packed & 0x8000) ? (float)-amount : (float)amount;
        g_overlay.noticeLength = tenths ? tenths * 0.1f : kNoticeDefaultLength;
        // The pending word is cleared, so each notice is taken only once.
        game.run.timeNotice = 0;
    }
    // The notice expires only when this runs. That happens only from time_notice_display, while
    // the overlay is on.
    if (g_overlay.noticeValue != 0.0f && game.now - g_overlay.noticeTime > g_overlay.noticeLength)
        g_overlay.noticeValue = 0.0f;
    return g_overlay.noticeValue;
}

int InGameOverlay(GV_Obi *, void *)
{
    Begin2D();
    // The draw queue runs whatever the overlay switches say; only the overlay below depends on
    // them.
    RunDrawQueue();
    if (!game.options.sissyMode && game.run.hudOn) {
        Begin2D();
        energy_bar();
        cross_hair();
        score_display();
        time_notice_display();
        clock_display();
    }
    End2D();
    return 0;
}
