// Animated texture sequences (3DF): the hey figure, the lake, the four
// billboard adverts, the buoy marker band, the waterfall, the flak burst and
// the countdown digits. Every frame of a sequence has the same size and
// format as its first, which doubles as the base texture.
#include "tools/contentgen/font.h"
#include "tools/contentgen/gen.h"
#include "tools/contentgen/layout.h"
#include "tools/contentgen/noise.h"
#include "tools/contentgen/sequences.h"
#include "tools/contentgen/texlib.h"

#include <cmath>
#include <cstdio>

namespace cg {

namespace {

// Rotates a polygon about a pivot (pixel units, y down).
std::vector<Vec2> rotated(std::vector<Vec2> p, Vec2 pivot, double a) {
    // Rotates in image coordinates with y down, so a positive angle turns clockwise on screen. p
    // is taken by value, so the caller's points are unchanged.
    double c = std::cos(a), s = std::sin(a);
    for (Vec2 &q : p) {
        double dx = q.x - pivot.x, dy = q.y - pivot.y;
        q = {pivot.x + c * dx - s * dy, pivot.y + s * dx + c * dy};
    }
    return p;
}

std::vector<Vec2> limb(Vec2 a, Vec2 b, double w) {
    double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    // (nx, ny) is the unit normal to the segment scaled to half the width. The four corners form a
    // band of width w from a to b.
    double nx = -dy / l * w / 2, ny = dx / l * w / 2;
    return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

} // namespace

// The farmer cut-out, 64 x 128: idle sway, waving and shouting, hit and fall.
Canvas hey_frame(int f) {
    Canvas c(64, 128, col(0, 0, 0, 0));
    // spin = 1 is the unsquashed front view; the phases below overwrite only what they animate.
    double sway = 0, arm = 0.3, hat_tilt = 0, spin = 1, fall = 0, breathe = 0;
    bool shout = false;
    // Three phases: frames 0 to 18 idle, 19 to 63 waving, and 64 onward the fall.
    if (f <= 18) {
        // Dividing by 19 makes a frame 19 equal frame 0, so the 19 idle frames loop.
        double t = f / 19.0 * 2 * kPi;
        sway = 0.04 * std::sin(t);
        breathe = 0.8 * std::sin(2 * t);
        hat_tilt = 0.08 * std::sin(t + 1);
    } else if (f <= 63) {
        double t = (f - 19) / 45.0;
        // The arm angle is measured from straight down (see hand below). About -2.4 rad puts the
        // hand above the shoulder, and it swings by plus or minus 0.5 over five cycles in 45
        // frames.
        arm = -2.4 + 0.5 * std::sin(t * 2 * kPi * 5);   // hat raised, waving
        sway = 0.05 * std::sin(t * 2 * kPi * 5);
        // The figure shouts on frames 30 to 54.
        shout = f >= 30 && f < 55;
    } else {
        double t = (f - 64) / 20.0;
        // spin = cos(3 pi t) runs from 1 to -1 by frame 84, so the board ends showing its back.
        spin = std::cos(t * 3 * kPi);                // turns around while falling
        // The tip-over starts at t = 0.35 and reaches 0.97 of a right angle at t = 1. Example:
        // frame 74 gives t = 0.5 and about 0.23 of that angle.
        fall = std::clamp((t - 0.35) / 0.65, 0.0, 1.0) * kPi / 2 * 0.97;
        arm = 0.3 + 2 * t;
    }
    // figure drawn around the feet pivot, then squashed by the spin
    Canvas fig(64, 128, col(0, 0, 0, 0));
    // All rotations pivot here, so the figure tips over from its feet.
    Vec2 feet{32, 126};
    Colour overalls = col(0.2, 0.3, 0.65), shirt = col(0.8, 0.2, 0.15), skin = col(0.9, 0.7, 0.55),
           straw = col(0.95, 0.8, 0.35), boots = col(0.25, 0.15, 0.1);
    double rot = sway + fall;
    // Every part drawn through poly gets the same sway-plus-fall rotation.
    auto poly = [&](std::vector<Vec2> p, Colour k) { fig.polygon(rotated(std::move(p), feet, rot), k); };
    auto ell = [&](Vec2 cpos, double rx, double ry, Colour k) {
        std::vector<Vec2> p;
        // A 16-sided polygon stands in for the ellipse so it can be rotated like the other parts.
        for (int i = 0; i < 16; ++i) p.push_back({cpos.x + rx * std::cos(i * kPi / 8), cpos.y + ry * std::sin(i * kPi / 8)});
        poly(p, k);
    };
    // legs and boots
    poly(limb({26, 84}, {25, 122}, 9), overalls);
    poly(limb({38, 84}, {39, 122}, 9), overalls);
    poly({{19, 120}, {30, 120}, {30, 127}, {17, 127}}, boots);
    poly({{34, 120}, {45, 120}, {47, 127}, {34, 127}}, boots);
    // torso with the bib
    poly({{20, 46 - breathe}, {44, 46 - breathe}, {43, 88}, {21, 88}}, shirt);
    poly({{23, 58}, {41, 58}, {42, 88}, {22, 88}}, overalls);
    poly(limb({25, 50}, {25, 60}, 2), overalls);
    poly(limb({39, 50}, {39, 60}, 2), overalls);
    // left arm hanging, right arm by `arm` (raising the hat when waving)
    poly(limb({21, 50}, {15, 80}, 7), shirt);
    Vec2 shoulder{43, 50};
    // arm = 0 puts the hand straight below the shoulder at (43, 78); the idle 0.3 swings it
    // slightly outward.
    Vec2 hand{shoulder.x + 28 * std::sin(arm), shoulder.y + 28 * std::cos(arm)};
    poly(limb(shoulder, hand, 7), shirt);
    ell(hand, 4, 4, skin);
    // head and hat (the hat in the hand while waving)
    ell({32, 36}, 9, 11, skin);
    ell({29, 34}, 1.3, 1.5, col(0.1, 0.1, 0.1));
    ell({36, 34}, 1.3, 1.5, col(0.1, 0.1, 0.1));
    if (shout) ell({32.5, 42}, 3, 3.5, col(0.3, 0.05, 0.05));
    else poly({{29, 41}, {36, 41}, {36, 42.5}, {29, 42.5}}, col(0.4, 0.15, 0.1));
    // During the wave the hat rides 8 px above the hand; otherwise it sits on the head.
    Vec2 hatc = f >= 19 && f <= 63 ? Vec2{hand.x, hand.y - 8} : Vec2{32, 25};
    std::vector<Vec2> brim = {{hatc.x - 15, hatc.y + 2}, {hatc.x + 15, hatc.y + 2}, {hatc.x + 13, hatc.y + 5}, {hatc.x - 13, hatc.y + 5}};
    std::vector<Vec2> crown = {{hatc.x - 8, hatc.y + 2}, {hatc.x + 8, hatc.y + 2}, {hatc.x + 6, hatc.y - 7}, {hatc.x - 6, hatc.y - 7}};
    // The tilt is applied about the hat centre first; poly then adds the body rotation.
    poly(rotated(brim, hatc, hat_tilt), straw);
    poly(rotated(crown, hatc, hat_tilt), straw);
    // squash horizontally for the spin (a flat board turning)
    double sx = std::max(std::fabs(spin), 0.08);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x) {
            // Inverse mapping: each output column samples fig at 32 + offset / sx. Columns whose
            // source falls outside stay transparent.
            double src = 32 + (x + 0.5 - 32) / sx;
            int ix = int(std::floor(src));
            if (ix < 0 || ix >= 64) continue;
            Colour p = fig.at(ix, y);
            // A negative spin means the back of the board is showing, drawn darker.
            if (spin < 0) p = shade(p, 0.6);   // the painted back
            c.at(x, y) = p;
        }
    if (shout) {
        // speech balloon "HEY!"
        c.ellipse(32, 11, 30, 10, col(1, 1, 1, 1));
        c.polygon({{36, 18}, {44, 18}, {38, 26}}, col(1, 1, 1, 1));
        c.text_centred(default_font(), 32, 16, 13, "HEY!", col(0.8, 0.1, 0.1, 1));
    }
    return c;
}

// Lake ripples, tileable, a seamless 19-frame loop.
Canvas lake_frame(int f) {
    Canvas c(128, 128);
    struct Wave { int kx, ky, n; double amp, ph; };
    // Integer kx and ky make each wave repeat every 128 px, so the texture tiles. Integer n makes
    // each wave repeat over 19 frames.
    const Wave waves[] = {{3, 1, 1, 0.5, 0.3}, {-2, 3, 2, 0.4, 1.7}, {5, -2, 3, 0.25, 2.9}, {1, -6, -2, 0.2, 0.8}, {-7, -3, 4, 0.15, 4.1}};
    double t = f / 19.0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            double h = 0, gx = 0;
            for (const Wave &w : waves) {
                double a = 2 * kPi * (w.kx * x + w.ky * y) / 128.0 + 2 * kPi * w.n * t + w.ph;
                h += w.amp * std::cos(a);
                // gx is proportional to the negative slope of h along the x + y diagonal. It
                // lights the side of each ripple that faces one way.
                gx += w.amp * std::sin(a) * (w.kx + w.ky);
            }
            // The sixth power keeps only the steepest slopes bright; full glint needs gx of about
            // 4.
            double glint = std::pow(clamp01(0.5 + 0.12 * gx), 6);
            // h can reach plus or minus 1.5, so the mix factor may fall slightly outside 0..1.
            Colour water = mix(col(0.12, 0.3, 0.4), col(0.3, 0.55, 0.65), 0.5 + 0.35 * h);
            c.at(x, y) = mix(water, col(0.9, 0.95, 1.0), glint * 0.8);
        }
    return c;
}

// "animal" advert: a deer running over a scrolling field, 12-frame gait.
Canvas deer_frame(int f) {
    Canvas c(128, 64);
    // The ground scrolls 6 px per frame.
    double scroll = f * 6.0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            double v = y / 64.0;
            // Row 0 gets t = 1, the blue; near the horizon t falls to about 0, the orange.
            Colour sky = mix(col(0.95, 0.75, 0.4), col(0.6, 0.75, 0.95), 1 - v * 1.4);
            c.at(x, y) = y < 46 ? sky : mix(col(0.45, 0.6, 0.25), col(0.3, 0.45, 0.15), (y - 46) / 18.0);
        }
    // far hills and fence posts scrolling
    for (int x = 0; x < 128; ++x) {
        // Hills move at 0.3 times the scroll rate, which gives a parallax effect.
        double hgt = 38 + 4 * std::sin((x + scroll * 0.3) * 0.05) + 2 * std::sin((x + scroll * 0.3) * 0.13);
        for (int y = int(hgt); y < 46; ++y) c.at(x, y) = col(0.4, 0.55, 0.35);
    }
    for (int k = -1; k < 8; ++k) {
        // fmod keeps the post offset within one 20 px spacing. Starting at k = -1 fills the gap at
        // the left edge.
        double x = k * 20 - std::fmod(scroll, 20.0);
        c.rect(x, 44, x + 2, 54, col(0.4, 0.3, 0.2));
    }
    c.rect(0, 47, 128, 48, col(0.4, 0.3, 0.2));
    // the deer (gait phase by frame)
    double ph = (f % 12) / 12.0 * 2 * kPi;
    Colour fur = col(0.45, 0.28, 0.15);
    // The body bobs at twice the gait frequency, once per stride of each leg pair.
    double bob = 1.5 * std::sin(2 * ph);
    Vec2 body{60, 34 + bob};
    c.ellipse(body.x, body.y, 15, 6, fur);
    c.polygon(limb({body.x + 11, body.y - 2}, {body.x + 19, body.y - 13}, 5), fur);
    c.ellipse(body.x + 21, body.y - 15, 5, 3, fur);
    c.line({body.x + 19, body.y - 17}, {body.x + 16, body.y - 25}, 1.2, col(0.35, 0.25, 0.15));
    c.line({body.x + 17, body.y - 21}, {body.x + 12, body.y - 24}, 1.2, col(0.35, 0.25, 0.15));
    c.ellipse(body.x - 15, body.y - 4, 2.5, 2, col(0.95, 0.95, 0.9));
    for (int leg = 0; leg < 4; ++leg) {
        double hx = leg < 2 ? body.x + 10 : body.x - 10;
        // Legs 0 and 1 are at the front. Odd legs run half a cycle out of step, the front pair
        // leads by 0.6 rad, and each leg swings up to 0.7 rad from vertical.
        double a = 0.7 * std::sin(ph + (leg % 2 ? kPi : 0) + (leg < 2 ? 0.6 : 0));
        Vec2 hip{hx, body.y + 3}, foot{hx + 12 * std::sin(a), body.y + 3 + 12 * std::cos(a)};
        c.polygon(limb(hip, foot, 2.6), fur);
    }
    c.text(default_font(), 4, 12, 10, "WILD PRAIRIE", col(1, 1, 1));
    return c;
}

// Advert 1: a chip zooming out of circuit traces, wordmark and light sweeps.
Canvas chips_frame(int f) {
    Canvas c(128, 64);
    // The fixed seed gives the same trace layout on every frame; only the pulses move.
    Rng traces("chips traces");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) c.at(x, y) = mix(col(0.02, 0.05, 0.2), col(0.05, 0.12, 0.35), y / 64.0);
    // traces: fixed network with pulses moving along
    for (int k = 0; k < 14; ++k) {
        double y = traces.range(4, 60), x0 = traces.range(0, 60), x1 = x0 + traces.range(30, 90);
        c.line({x0, y}, {x1, y}, 1.0, col(0.2, 0.6, 0.4, 0.8));
        // Each pulse moves 2 px per frame and wraps within its own trace; the offset k * 13
        // staggers them.
        double px = x0 + std::fmod(f * 2.0 + k * 13, x1 - x0);
        c.ellipse(px, y, 1.6, 1.6, col(0.6, 1.0, 0.7));
    }
    // the die: large at first, settling at the left
    double t = clamp01(f / 90.0);
    // The die shrinks from 120 to 26 px over frames 0 to 90 and starts sliding left only after 30
    // percent of that.
    double size = lerp(120, 26, smoothstep(0, 1, t));
    double cx = lerp(64, 20, smoothstep(0.3, 1, t)), cy = 32;
    c.rect(cx - size / 2, cy - size / 2, cx + size / 2, cy + size / 2, col(0.15, 0.15, 0.18));
    c.rect(cx - size * 0.35, cy - size * 0.35, cx + size * 0.35, cy + size * 0.35, col(0.55, 0.6, 0.7));
    for (int k = 0; k < 6; ++k) {
        double o = -size / 2 + size * (k + 0.5) / 6;
        c.rect(cx + o - size * 0.03, cy - size / 2 - size * 0.08, cx + o + size * 0.03, cy - size / 2, col(0.85, 0.75, 0.3));
        c.rect(cx + o - size * 0.03, cy + size / 2, cx + o + size * 0.03, cy + size / 2 + size * 0.08, col(0.85, 0.75, 0.3));
    }
    // wordmark slides in, then light sweeps across it
    if (f >= 80) {
        double s = smoothstep(80, 130, f);
        // The wordmark slides from x = 140, off the right edge, to 40 over frames 80 to 130.
        double x = lerp(140, 40, s);
        c.text(default_font(), x - 2, 30, 13, "FAST CHIPS", col(1, 1, 1));
        c.text(default_font(), x + 4, 48, 9, "SPEED INSIDE", col(0.6, 0.8, 1.0));
        if (f >= 140) {
            // The sweep band moves 3 px per frame and repeats every 220 px. Starting at -40 lets
            // it enter from off-canvas.
            double sweep = std::fmod((f - 140) * 3.0, 220.0) - 40;
            for (int y = 0; y < 64; ++y)
                for (int xx = 0; xx < 128; ++xx) {
                    // The (y - 32) * 0.4 term slants the band. White is mixed in at 35 percent on
                    // its centre line, falling to zero 8 px away.
                    double d = std::fabs(xx - sweep - (y - 32) * 0.4);
                    if (d < 8) c.at(xx, y) = mix(c.at(xx, y), col(1, 1, 1), 0.35 * (1 - d / 8));
                }
        }
    }
    return c;
}

// Advert 2: a spinning cube with coloured faces, wordmark, music bars.
Canvas boost_frame(int f) {
    Canvas c(128, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) c.at(x, y) = mix(col(0.25, 0.05, 0.3), col(0.05, 0.02, 0.12), y / 64.0);
    // equaliser bars along the bottom
    for (int k = 0; k < 16; ++k) {
        // The product term stays within 0..1, so bar heights range from 4 to 14 px.
        double h = 4 + 10 * (0.5 + 0.5 * std::sin(f * 0.45 + k * 1.7) * std::cos(f * 0.13 + k));
        c.rect(k * 8 + 1, 64 - h, k * 8 + 6, 64, mix(col(0.2, 0.9, 1.0), col(1.0, 0.3, 0.8), k / 15.0));
    }
    // cube: rotate, project, paint faces back to front
    double a = f * 0.09, b = f * 0.053;
    Vec3 v[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the x, y and z sign of each cube corner.
        Vec3 p{(i & 1) ? 1.0 : -1.0, (i & 2) ? 1.0 : -1.0, (i & 4) ? 1.0 : -1.0};
        v[i] = rot_x(rot_y(p, a), b);
    }
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const Colour fc[6] = {col(1, 0.2, 0.2), col(0.2, 1, 0.3), col(0.2, 0.4, 1), col(1, 0.9, 0.2), col(1, 0.4, 1), col(0.2, 1, 1)};
    int order[6] = {0, 1, 2, 3, 4, 5};
    auto depth = [&](int k) { double z = 0; for (int i : faces[k]) z += v[i].z; return z; };
    // Ascending summed z paints the farthest faces first, since larger z projects larger below.
    std::sort(order, order + 6, [&](int p, int q) { return depth(p) < depth(q); });
    for (int k : order) {
        std::vector<Vec2> pts;
        for (int i : faces[k]) {
            // Perspective with the eye at z = 3.5: z = 1 gives a scale of 13.2, z = -1 about 7.3.
            double s = 11 / (3.5 - v[i].z) * 3.0;
            pts.push_back({24 + v[i].x * s, 28 - v[i].y * s});
        }
        // Nearer faces are brighter, from 0.6 at depth -2 or less up to 1 at depth 2 or more.
        double shadef = 0.6 + 0.4 * clamp01(-depth(k) / 4 + 0.5);
        c.polygon(pts, shade(fc[k], shadef));
    }
    double pulse = 1 + 0.06 * std::sin(f * 0.9);
    // text rounds the size to whole pixels, so the 6 percent pulse changes the glyphs in steps.
    c.text(default_font(), 50, 26, 13 * pulse, "MEDIA", col(1, 1, 1));
    c.text(default_font(), 50, 42, 13 * pulse, "BOOST", col(1, 0.85, 0.3));
    return c;
}

// Advert 3: flames rising into the word IGNITE.
Canvas ignite_frame(int f) {
    Canvas c(128, 64, col(0.03, 0.02, 0.02));
    // The fixed seed makes the flames vary only with the frame number.
    uint32_t s = seed_of("ignite flames");
    double t = f / 120.0;
    // The word starts fading in at frame 36 and is fully opaque from frame 84.
    double reveal = smoothstep(0.3, 0.7, t);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            double v = 1 - y / 64.0;
            double n = fbm(x / 10.0, y / 10.0 + f * 0.35, s, 3);
            double height = 0.55 + 0.35 * (1 - reveal) + 0.2 * std::sin(x * 0.1 + f * 0.2);
            // The flame top drops by 0.35 of the height as the word appears. Pixels with heat of
            // zero or less keep the dark background.
            double heat = (height - v) * 2 + n * 0.6;
            if (heat <= 0) continue;
            double h = clamp01(heat);
            c.at(x, y) = mix(col(0.5, 0.05, 0.0), col(1, 0.85, 0.3), h);
        }
    if (reveal > 0) {
        // The word goes on its own transparent canvas so fade can scale all its alpha before it is
        // composited.
        Canvas word(128, 64, col(0, 0, 0, 0));
        word.text_centred(default_font(), 64, 42, 24, "IGNITE", col(1, 0.97, 0.85));
        word.fade(reveal);
        c.draw(word, 0, 0);
    }
    return c;
}

// Marker band: chevrons scrolling one pitch (32 px) per 8 frames, the word
// in the middle of every repeat.
Canvas slow_frame(int f) {
    Canvas c(128, 32, col(0, 0, 0, 0));
    // 4 px per frame moves one 32 px pitch in 8 frames, so the band loops.
    double shift = f * 4.0;
    for (int k = -1; k < 5; ++k) {
        double x = k * 32 + shift;
        // With wrap on, chevrons pushed past the right edge reappear on the left, which keeps the
        // band tileable.
        c.polygon({{x, 4}, {x + 10, 4}, {x + 22, 16}, {x + 10, 28}, {x, 28}, {x + 12, 16}}, col(1, 0.85, 0.1, 0.95), true);
    }
    c.rect(38, 6, 90, 26, col(0.05, 0.05, 0.05, 0.85));
    c.text_centred(default_font(), 64, 23, 15, "SLOW", col(1, 0.9, 0.2, 1));
    return c;
}

// Waterfall: streaks scrolling down, a seamless 8-frame loop, foam below.
Canvas falls_frame(int f) {
    Canvas c(64, 256);
    uint32_t s = seed_of("falls");
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 64; ++x) {
            // The streak noise scrolls down 32 px per frame, so 8 frames move it 256 px, the
            // canvas height.
            double yy = y - f * 32.0;
            double n = tile_fbm2(x / 8.0, yy / 64.0, 8, 4, s, 3);
            double streak = 0.5 + 0.5 * n;
            Colour w = mix(col(0.35, 0.55, 0.7), col(0.92, 0.96, 1.0), std::pow(streak, 1.5));
            // Foam ramps in over rows 215 to 250.
            double foam = smoothstep(215, 250, y);
            // The foam is broken up by a second noise with seed s + 1, scrolling 8 px per frame.
            c.at(x, y) = mix(w, col(0.97, 0.98, 1.0), foam * (0.7 + 0.3 * tile_noise2(x / 4.0, (y + f * 8.0) / 4.0, 16, 64, s + 1)));
        }
    return c;
}

// Flak burst: flash, dark smoke ball with shrapnel streaks, fading out.
Canvas burst_frame(int f) {
    Canvas c(128, 128, col(0, 0, 0, 0));
    uint32_t s = seed_of("fsm");
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // r is scaled so that 1 reaches the canvas edge at mid-height.
            double dx = (x + 0.5 - 64) / 64, dy = (y + 0.5 - 64) / 64, r = std::hypot(dx, dy);
            double n = fbm(x / 12.0 + f * 0.2, y / 12.0, s, 3);
            Colour k;
            double a;
            if (f <= 3) {
                // Frames 0 to 3 draw a flash growing from 0.2 to 0.56 with a noisy rim.
                double rad = 0.2 + 0.12 * f;
                if (r > rad * (1 + 0.2 * n)) continue;
                k = mix(col(1, 1, 0.7), col(1, 0.55, 0.1), r / rad);
                a = 1;
            } else {
                // The smoke ball grows from 0.35 at frame 4 by 0.5 over 18 frames.
                double rad = 0.35 + 0.5 * (f - 4) / 18.0;
                double edge = rad * (1 + 0.25 * n);
                if (r > edge) continue;
                k = shade(col(0.2, 0.18, 0.17), 1 + 0.4 * n);
                // The factor of 3 keeps the ball fully opaque out to two thirds of the edge,
                // fading to zero at the edge.
                a = clamp01((1 - r / edge) * 3);
                // Frames 4 to 6 blend from orange toward smoke; frame 4 is a quarter of the way.
                if (f < 7) k = mix(col(0.9, 0.45, 0.1), k, (f - 3) / 4.0);
                // From frame 15 alpha shrinks by an eighth per frame and reaches zero at frame 22.
                if (f >= 15) a *= 1 - (f - 14) / 8.0;
            }
            // Pixels outside the ball keep the transparent fill.
            c.at(x, y) = col(k.r, k.g, k.b, a);
        }
    if (f >= 4 && f <= 14) {
        // Reseeding on every frame keeps each streak on the same direction and length while it
        // travels outward.
        Rng r("fsm shrapnel");
        for (int k = 0; k < 12; ++k) {
            double a = r.range(0, 2 * kPi), len = r.range(0.5, 0.9);
            double t = (f - 4) / 10.0;
            Vec2 p0{64 + std::cos(a) * 64 * len * t * 0.6, 64 + std::sin(a) * 64 * len * t * 0.6};
            // The inner end moves out to 0.6 of the streak length and the outer end from 0.3 to 1,
            // while alpha fades from 0.9 to 0.
            Vec2 p1{64 + std::cos(a) * 64 * len * (0.3 + t * 0.7), 64 + std::sin(a) * 64 * len * (0.3 + t * 0.7)};
            c.line(p0, p1, 1.5, col(1, 0.8, 0.4, 0.9 * (1 - t)));
        }
    }
    return c;
}

// Countdown digit: white, thick, a soft 4-pixel dark outline at alpha 0.4.
Canvas digit_frame(int d) {
    // The ink is white with zero alpha, so its edges blend toward white rather than black.
    Canvas ink(128, 128, col(1, 1, 1, 0));
    std::string s(1, char('0' + d));
    const Font &font = default_font();
    int size = 40;
    while (size < 200 && font.cap_height(size) < 96) ++size;
    ink.text_centred(font, 64, 112, size, s, col(1, 1, 1, 1));
    Canvas outline(128, 128, col(0, 0, 0, 0));
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            double m = 0;
            // Dilation: m is the largest ink alpha within a disc of radius 4 (dx squared plus dy
            // squared at most 16). The search stops once m reaches 1.
            for (int dy = -4; dy <= 4 && m < 1; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    if (dx * dx + dy * dy > 16) continue;
                    int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= 128 || yy >= 128) continue;
                    m = std::max(m, double(ink.at(xx, yy).a));
                }
            outline.at(x, y) = col(0, 0, 0, 0.4 * m);
        }
    // The radius-1 blur softens the dilated edge before the ink goes on top.
    outline.blur(1);
    outline.draw(ink, 0, 0);
    return outline;
}

Canvas sequence_frame(const std::string &stem, int f) {
    if (stem == "FIB") return hey_frame(f);
    if (stem == "LAK") return lake_frame(f);
    if (stem == "BIL") return deer_frame(f);
    if (stem == "INT") return chips_frame(f);
    if (stem == "MMX") return boost_frame(f);
    if (stem == "IGN") return ignite_frame(f);
    if (stem == "SLO") return slow_frame(f);
    if (stem == "FAL") return falls_frame(f);
    if (stem == "fsm") return burst_frame(f);
    // Any other stem, such as DIG, is drawn as a digit, with the frame number as the digit.
    return digit_frame(f);
}

void gen_sequences(Tree &t) {
    char name[64];
    for (const SequenceSpec &s : kSequences) {
        // Only directories the tree wants are generated.
        if (!t.wants(s.dir)) continue;
        for (int f = 0; f < s.frames; ++f) {
            // Example: stem fsm in junk, frame 7 gives "junk/fsm007.3df"; names longer than 63
            // characters are truncated.
            std::snprintf(name, sizeof name, "%s/%s%03d.3df", s.dir, s.stem, f);
            put_3df(t, name, sequence_frame(s.stem, f), s.format);
        }
    }
    // base textures named apart from their first frame (same bytes)
    auto copy = [&](const std::string &from, const std::string &to) {
        auto it = t.files.find(from);
        // Nothing is copied unless the source frame was produced above.
        if (it != t.files.end()) t.put(to, it->second);
    };
    // Each copy runs only when its directory is wanted.
    if (t.wants("prairie")) copy("prairie/IGN000.3df", "prairie/IGNITE.3df");
    if (t.wants("junk")) {
        copy("junk/fsm000.3df", "junk/FSM000.3df");
        copy("junk/DIG000.3df", "junk/dig000.3df");
    }
}

} // namespace cg
