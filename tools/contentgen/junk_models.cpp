// junk/: the common models. Built at world size in engine axes, then divided
// by the import request's scale so that the program's scale restores it.
#include "tools/contentgen/gen.h"
#include "tools/contentgen/junk_models.h"
#include "tools/contentgen/modelutil.h"
#include "tools/contentgen/noise.h"

#include <cmath>

namespace cg {

namespace {

const RGBA kWhite{255, 255, 255, 255};

// Frame with local y along the engine -z axis (noses of vehicles).
Frame nose_frame(const Vec3 &o) { return Frame::along(o, {0, 0, -1}); }

} // namespace

// The missile's nose points toward engine -z. It has a textured body and cone under the nose
// frame, four fins, and two crossed translucent flame cards behind the tail.
Model build_missile() {
    Model m;
    m.name = "misl";
    Builder b(m, m.root);
    b.mat = lit_tex(b, "jkmisl.rgb");
    // Under the nose frame, local +y maps to engine -z. The body (local -120..70) and cone
    // (70..120) therefore put the tip at engine z -120 and the tail at z +120.
    b.frame = nose_frame({0, 0, 0});
    // local y runs from the tail (-120) to the nose (+120)
    b.cylinder(12, 12, -120, 70, 6, true, false);
    b.cylinder(12, 0, 70, 120, 6, false, false);
    // The default frame is restored here, and the fin and flame corners below are given in that
    // frame.
    b.frame = Frame{};
    b.mat = lit_colour({200, 200, 205, 255});
    // Fins sit at 45, 135, 225 and 315 degrees about z. Each card is a trapezoid with its root at
    // radius 10 over z 70..120 and its tip at radius 30 over z 100..120, so the fins sweep toward
    // the tail.
    for (int k = 0; k < 4; ++k) {
        double a = k * kPi / 2 + kPi / 4;
        Vec3 r{std::cos(a), std::sin(a), 0};
        card(b, r * 10 + Vec3{0, 0, 120}, r * 10 + Vec3{0, 0, 70}, r * 30 + Vec3{0, 0, 100}, r * 30 + Vec3{0, 0, 120});
    }
    // The flame is two cards crossed in the x-z and y-z planes. They run from z 122, just past the
    // tail at 120, to z 160, blended at 85 percent opacity.
    b.mat = unlit_colour({255, 170, 60, 255});
    b.mat.blend = true;
    b.mat.opacity = 0.85;
    card(b, {-14, 0, 122}, {14, 0, 122}, {14, 0, 160}, {-14, 0, 160});
    card(b, {0, -14, 122}, {0, 14, 122}, {0, 14, 160}, {0, -14, 160});
    return m;
}

Model build_circle() {
    Model m;
    m.name = "circle";
    Builder b(m, m.root);
    b.mat = unlit_tex(b, "jkring.rgb", true);
    b.mat.colour = {110, 255, 255, 255};
    b.mat.two_sided = true;
    // annulus in the engine x-y plane facing +z
    b.frame.ax = {1, 0, 0};
    b.frame.ay = {0, 0, 1};
    b.frame.az = {0, -1, 0};
    b.annulus(100, 140, 24, 160);
    // Following the file note, the divisor 0.2 must match the import scale so the ring returns at
    // radii 100..140.
    unscale_model(m, {0.2, 0.2, 0.2});
    return m;
}

Model build_tank() {
    Model m;
    m.name = "tank";
    Builder b(m, m.root);
    // hull with a sloped glacis, over the tracks
    b.mat = lit_tex(b, "jktank.rgb");
    // The hull section is swept across x -140..140. Its top edge falls from -95 to -150 as the
    // first coordinate goes from -190 to -340, which forms the sloped front.
    prism_x(b, {{340, -205}, {340, -95}, {-190, -95}, {-340, -150}, {-340, -205}}, -140, 140, 340);
    // track boxes and road wheels
    b.mat = lit_tex(b, "jktread.rgb");
    for (int side : {-1, 1}) {
        // The tracks span x -172..-120 and 120..172, so each overlaps the hull side at ±140 by 20
        // units.
        double x0 = side < 0 ? -172 : 120, x1 = side < 0 ? -120 : 172;
        b.box({x0, -235, -345}, {x1, -140, 345}, 120, 4);
    }
    b.mat = lit_colour({60, 62, 50, 255});
    for (int side : {-1, 1})
        for (int k = 0; k < 5; ++k) {
            // There are five road wheels per side, at z -250, -125, 0, 125 and 250. They are
            // centred at x ±173, one unit beyond the track's outer face at ±172.
            double z = -250 + k * 125;
            Frame f = Frame::along({side * 173.0, -195, z}, {double(side), 0, 0});
            // Each wheel uses its own Builder with a copy of the material. Its frame can then be
            // set without touching b's frame.
            Builder w(m, m.root);
            w.mat = b.mat;
            w.frame = f;
            w.annulus(0, 34, 8);
        }
    // turret and its bustle
    Node &trt = add_node(m.root, Node::Group, "trt");
    b.into(trt);
    b.mat = lit_tex(b, "jktank.rgb");
    b.cylinder(112, 88, -95, -5, 8, false, true, 0, kPi / 8);
    b.box({-70, -85, 60}, {70, -15, 170}, 140);
    b.mat = lit_colour({70, 74, 52, 255});
    b.frame = Frame::at({40, -5, 30});
    b.cylinder(22, 20, 0, 14, 6, false, true);
    b.frame = Frame{};
    // gun tube from the turret axis forward
    Node &barrel = add_node(m.root, Node::Group, "barrel");
    b.into(barrel);
    b.mat = lit_colour({66, 70, 48, 255});
    // Under the nose frame, local y 60..540 becomes engine z -60..-540, so the tube points
    // forward. The segment 540..580 adds the wider muzzle.
    b.frame = nose_frame({0, 0, 0});
    b.cylinder(16, 12, 60, 540, 6, false, false);
    b.cylinder(18, 18, 540, 580, 6, true, true);
    b.frame = Frame{};
    unscale_model(m, {0.9, 0.9, 0.9});
    return m;
}

Model build_f22() {
    Model m;
    m.name = "f22";
    Builder b(m, m.root);
    b.mat = lit_tex(b, "jkplane.rgb");
    // fuselage: a flattened lathe from the nozzles (local y -150) to the nose (+200)
    b.frame = nose_frame({0, 0, 0}).scaled(1.25, 1.0, 0.8);
    b.lathe({{24, -150}, {30, -100}, {30, 0}, {24, 90}, {14, 150}, {0, 200}}, 8);
    b.frame = Frame{};
    // delta wings (top and bottom faces)
    auto wing = [&](double side) {
        // The root chord runs z -50..130 at x ±24, and the tip runs z 95..130 at x ±130. The
        // leading edge therefore sweeps back from z -50 to 95.
        Vec3 root0{side * 24, -2, -50}, root1{side * 24, -2, 130}, tip1{side * 130, -4, 130}, tip0{side * 130, -4, 95};
        std::vector<Vec3> top = {root0, tip0, tip1, root1};
        // Mirroring x reverses the winding. Reversing the left wing's corner order keeps its top
        // face facing up like the right wing's.
        if (side < 0) std::reverse(top.begin(), top.end());
        b.poly_planar(top, 200);
        // The bottom face takes the top corners in reverse order, so it faces the other way. It
        // also sits 3 units lower, which gives the wing thickness.
        std::vector<Vec3> bottom(top.rbegin(), top.rend());
        for (Vec3 &p : bottom) p.y -= 3;
        b.poly_planar(bottom, 200);
    };
    wing(1);
    wing(-1);
    // stabilisers
    auto stab = [&](double side) {
        std::vector<Vec3> top = {{side * 22, -4, 115}, {side * 78, -5, 150}, {side * 78, -5, 165}, {side * 22, -4, 160}};
        if (side < 0) std::reverse(top.begin(), top.end());
        b.poly_planar(top, 200);
        std::vector<Vec3> bottom(top.rbegin(), top.rend());
        for (Vec3 &p : bottom) p.y -= 3;
        b.poly_planar(bottom, 200);
    };
    stab(1);
    stab(-1);
    // twin canted tails
    for (double side : {-1.0, 1.0}) {
        // A cant of 0.35 rad leans each tail outward, since up = (sin cant, cos cant, 0) with cant
        // positive on the right and negative on the left.
        double cant = 0.35 * side;
        Vec3 base0{side * 20, 14, 70}, base1{side * 20, 14, 150};
        Vec3 up{std::sin(cant), std::cos(cant), 0};
        card(b, base1, base0, base0 + up * 40 + Vec3{0, 0, 60}, base1 + up * 70 + Vec3{0, 0, 20});
    }
    // twin nozzles at x +-18, y -6
    b.mat = lit_colour({70, 70, 75, 255});
    for (double side : {-1.0, 1.0}) {
        // The nozzle shells span local y -150..-120, which is engine z 120..150 at the tail.
        b.frame = nose_frame({side * 18, -6, 0});
        b.cylinder(11, 12, -150, -120, 6, false, false);
        b.frame = Frame{};
        b.mat = unlit_colour({255, 140, 50, 255});
        // The unlit glow disc sits at z 149 facing +z, one unit inside the nozzle's open end at
        // 150.
        b.frame = Frame::along({side * 18, -6, 149}, {0, 0, 1});
        b.annulus(0, 10, 6);
        b.frame = Frame{};
        // The nozzle material is restored for the loop's second side.
        b.mat = lit_colour({70, 70, 75, 255});
    }
    // canopy
    b.mat = lit_colour({30, 40, 55, 255});
    b.frame = Frame::at({0, 20, -95});
    b.ellipsoid(16, 14, 45, 6, 4);
    b.frame = Frame{};
    // intakes
    b.mat = lit_tex(b, "jkplane.rgb");
    // The intake boxes span x 26..44 on the right and -44..-26 on the left, with the smaller
    // corner always given first.
    for (double side : {-1.0, 1.0}) b.box({side > 0 ? 26.0 : -44.0, -22, -70}, {side > 0 ? 44.0 : -26.0, 2, 10}, 100, 1u << 4);
    b.mat = unlit_colour({20, 20, 22, 255});
    // The dark mouth quads sit at z -70.5, half a unit in front of the intake boxes' front face at
    // -70. They cover it without sharing its depth.
    for (double side : {-1.0, 1.0}) b.quad({side > 0 ? 44.0 : -26.0, -22, -70.5}, {side > 0 ? 26.0 : -44.0, -22, -70.5}, {side > 0 ? 26.0 : -44.0, 2, -70.5}, {side > 0 ? 44.0 : -26.0, 2, -70.5});
    unscale_model(m, {1.2, 1.2, 1.2});
    return m;
}

Model build_heli() {
    Model m;
    m.name = "heli";
    Builder b(m, m.root);
    b.mat = lit_tex(b, "jkheli.rgb");
    // pod: fuselage centre at the origin, nose -z
    b.frame = Frame::at({0, 10, -120});
    b.ellipsoid(170, 150, 330, 10, 6);
    b.frame = Frame{};
    // engine housing on top
    b.box({-70, 130, -80}, {70, 175, 180}, 150, 1u << 2);
    // tail boom and fin
    b.frame = Frame::along({0, 60, 150}, {0, 0, 1});
    // The boom runs 650 units from z 150 back to z 800 and tapers from radius 55 to 22. It ends
    // where the tail rotor and fin cards are placed.
    b.cylinder(55, 22, 0, 650, 6, false, true);
    b.frame = Frame{};
    card(b, {0, 40, 760}, {0, 40, 830}, {0, 230, 840}, {0, 200, 790});
    card(b, {-130, 60, 720}, {130, 60, 720}, {130, 60, 780}, {-130, 60, 780});
    // glazed nose
    b.mat = lit_colour({40, 55, 70, 255});
    b.frame = Frame::at({0, 40, -330});
    b.ellipsoid(120, 95, 140, 8, 4);
    b.frame = Frame{};
    // skids and struts
    b.mat = lit_colour({45, 45, 45, 255});
    for (double side : {-1.0, 1.0}) {
        b.box({side * 130 - 8, -160, -330}, {side * 130 + 8, -148, 280}, 0, 0);
        // Two struts per side, at z -180 and 140, rise from y -150 (inside the skid's -160..-148)
        // to y -60.
        for (double z : {-180.0, 140.0}) b.box({side * 110 - 6, -150, z - 6}, {side * 130 + 6, -60, z + 6}, 0, 1u << 2 | 1u << 3);
    }
    // tail rotor disc (translucent)
    b.mat = lit_colour({60, 60, 60, 255});
    b.mat.blend = true;
    b.mat.opacity = 0.35;
    b.mat.two_sided = true;
    // The tail rotor disc sits at x 28 facing +x, beside the fin in the x = 0 plane. It is blended
    // at 35 percent and two-sided, so it shows from both sides.
    b.frame = Frame::along({28, 150, 800}, {1, 0, 0});
    b.annulus(0, 95, 8);
    b.frame = Frame{};
    // main rotor: hub and four blades, centred on the vertical axis
    Node &blade = add_node(m.root, Node::Group, "hblade");
    b.into(blade);
    b.mat = lit_colour({35, 35, 38, 255});
    b.frame = Frame::at({0, 150, 0});
    b.cylinder(26, 20, 0, 40, 6, false, true);
    for (int k = 0; k < 4; ++k) {
        // Each blade frame is yawed by 45 + k·90 degrees about the hub axis at y 172, inside the
        // hub's y 150..190. The box runs along local -z from 30 to 550 units out, so the blade
        // starts just clear of the hub.
        b.frame = Frame::at({0, 172, 0}).yawed(k * kPi / 2 + kPi / 4);
        b.box({-20, -3, -550}, {20, 3, -30}, 0, 1u << 5);
    }
    b.frame = Frame{};
    return m;
}

Model build_patriot() {
    Model m;
    m.name = "patr";
    Builder b(m, m.root);
    b.mat = lit_tex(b, "jkpatr.rgb");
    // trailer deck with drawbar (front is -z)
    b.box({-130, 55, -260}, {130, 110, 260}, 260, 1u << 2);
    // The drawbar extends from the deck's front edge at z -260 forward to z -390.
    b.box({-12, 55, -390}, {12, 75, -260}, 0, 1u << 2 | 1u << 5);
    // wheels
    b.mat = lit_colour({30, 30, 30, 255});
    for (double side : {-1.0, 1.0})
        for (double z : {120.0, 210.0}) {
            Builder w(m, m.root);
            w.mat = b.mat;
            // Wheels sit at x ±132, just outside the deck's ±130. Each cylinder runs 30 units back
            // from its outward-facing frame origin.
            w.frame = Frame::along({side * 132, 50, z}, {side, 0, 0});
            w.cylinder(50, 50, -30, 0, 8, false, true);
        }
    // A-frame supports from the deck to the launcher
    b.mat = lit_tex(b, "jkpatr.rgb");
    for (double side : {-1.0, 1.0}) {
        b.box({side * 100 - 12, 110, 40}, {side * 100 + 12, 250, 64}, 0, 1u << 2 | 1u << 3);
        b.box({side * 100 - 12, 110, 150}, {side * 100 + 12, 200, 174}, 0, 1u << 2 | 1u << 3);
    }
    // four canisters along the missile axis (0, sin 0.45, cos 0.45), tails as computed for the rack
    Vec3 axis{0, std::sin(0.45), std::cos(0.45)};
    const Vec3 tails[4] = {{-45, 304, 103}, {45, 304, 103}, {-45, 244, 133}, {45, 244, 133}};
    for (const Vec3 &tl : tails) {
        Frame f = Frame::along(tl, axis);
        b.frame = f;
        // In each canister frame, local y runs along the axis. The box is a 60 by 60 tube from 10
        // behind the tail point to 410 ahead of it.
        b.box({-30, -10, -30}, {30, 410, 30}, 200, 0);
        b.frame = Frame{};
    }
    return m;
}

Model build_patrmisl() {
    Model m;
    m.name = "patrmisl";
    // Unlike most models here, this geometry goes into an Object node named pm_body rather than
    // directly into the root.
    Node &body = add_node(m.root, Node::Object, "pm_body");
    Builder b(m, body);
    b.mat = lit_tex(b, "jkpmisl.rgb");
    // nozzle at the origin, nose toward +z
    b.frame = Frame::along({0, 0, 0}, {0, 0, 1});
    // The body spans z 10..260 and the cone 260..320 along +z. The nozzle below fills z 0..10,
    // widening from radius 14 to 18.
    b.cylinder(20, 20, 10, 260, 8, true, false);
    b.cylinder(20, 0, 260, 320, 8, false, false);
    b.frame = Frame{};
    b.mat = lit_colour({190, 190, 195, 255});
    for (int k = 0; k < 4; ++k) {
        double a = k * kPi / 2;
        Vec3 r{std::cos(a), std::sin(a), 0};
        card(b, r * 18 + Vec3{0, 0, 20}, r * 18 + Vec3{0, 0, 80}, r * 42 + Vec3{0, 0, 40}, r * 42 + Vec3{0, 0, 20});
    }
    b.mat = lit_colour({60, 60, 60, 255});
    b.frame = Frame::along({0, 0, 0}, {0, 0, 1});
    b.cylinder(14, 18, 0, 10, 6, true, false);
    b.frame = Frame{};
    unscale_model(m, {0.8, 0.8, 0.8});
    return m;
}

Model build_parabola() {
    Model m;
    m.name = "parab";
    Builder b(m, m.root);
    // base truck and turntable (top level: the hittable part)
    b.mat = lit_tex(b, "jkstal.rgb");
    b.box({-120, -95, -210}, {120, -10, 210}, 200, 1u << 2);
    b.box({-110, -95, -300}, {110, -20, -210}, 150, 1u << 2);
    b.mat = lit_colour({80, 84, 70, 255});
    b.cylinder(100, 90, -10, 20, 8, false, true);
    // yoke
    Node &anten = add_node(m.root, Node::Group, "pt2anten");
    b.into(anten);
    b.mat = lit_colour({210, 210, 205, 255});
    b.box({-215, 0, -55}, {215, 26, -25}, 0, 0);
    for (double side : {-1.0, 1.0}) b.box({side * 200 - 14, 26, -55}, {side * 200 + 14, 260, -25}, 0, 1u << 2);
    // dish: shallow paraboloid around (0, 200, 40), opening toward +z
    const double R = 280, depth = 70, cy = 200, cz = 40;
    auto dish_point = [&](double r, double a, double back) -> Vec3 {
        double z = cz - depth * (1 - (r / R) * (r / R)) - back;
        return {r * std::cos(a), cy + r * std::sin(a), z};
    };
    Node &front = add_node(m.root, Node::Group, "pt2dish");
    b.into(front);
    b.mat = lit_tex(b, "jkdish.rgb");
    b.mat.light = kVertexLit;
    // There are three rings of eight 45-degree sectors. Ring 0 has r0 = 0, where p00 and p01 both
    // fall at the centre, so it is drawn as a triangle.
    for (int ring = 0; ring < 3; ++ring)
        for (int k = 0; k < 8; ++k) {
            double r0 = R * ring / 3, r1 = R * (ring + 1) / 3;
            double a0 = k * kPi / 4, a1 = (k + 1) * kPi / 4;
            // UVs project the point onto the texture: x = -R..R maps to u 0..1, and y - cy = -R..R
            // maps to v 0..1.
            auto uv = [&](const Vec3 &p) { return Vec2{0.5 + p.x / (2 * R), 0.5 + (p.y - cy) / (2 * R)}; };
            Vec3 p00 = dish_point(r0, a0, 0), p01 = dish_point(r0, a1, 0), p10 = dish_point(r1, a0, 0), p11 = dish_point(r1, a1, 0);
            // front faces toward +z: counter-clockwise seen from +z
            if (ring == 0) b.poly({p00, p10, p11}, {uv(p00), uv(p10), uv(p11)});
            else b.poly({p00, p10, p11, p01}, {uv(p00), uv(p10), uv(p11), uv(p01)});
        }
    Node &back = add_node(m.root, Node::Group, "pt2dish2");
    b.into(back);
    b.mat = lit_colour({190, 192, 195, 255});
    for (int ring = 0; ring < 3; ++ring)
        for (int k = 0; k < 8; ++k) {
            double r0 = R * ring / 3, r1 = R * (ring + 1) / 3;
            double a0 = k * kPi / 4, a1 = (k + 1) * kPi / 4;
            // The back shell lies 6 units behind the front. Its corners are taken in reverse
            // order, so its faces point toward -z.
            Vec3 p00 = dish_point(r0, a0, 6), p01 = dish_point(r0, a1, 6), p10 = dish_point(r1, a0, 6), p11 = dish_point(r1, a1, 6);
            if (ring == 0) b.poly({p00, p11, p10}, {{0, 0}, {1, 1}, {1, 0}});
            else b.poly({p00, p01, p11, p10}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        }
    // rim band
    for (int k = 0; k < 8; ++k) {
        double a0 = k * kPi / 4, a1 = (k + 1) * kPi / 4;
        // The rim band joins the back shell's edge (back 6) to the front's (back 0) at r = R,
        // closing the 6-unit gap between them.
        b.quad(dish_point(R, a0, 6), dish_point(R, a1, 6), dish_point(R, a1, 0), dish_point(R, a0, 0));
    }
    // feed grille on four struts
    Node &grill = add_node(m.root, Node::Group, "pt1grill");
    b.into(grill);
    b.mat = lit_tex(b, "jkgrill.rgb");
    b.mat.blend = true;
    card(b, {-40, cy - 40, 200}, {40, cy - 40, 200}, {40, cy + 40, 200}, {-40, cy + 40, 200});
    b.mat = lit_colour({200, 200, 200, 255});
    for (int k = 0; k < 4; ++k) {
        double a = k * kPi / 2 + kPi / 4;
        // The four struts sit at 45 + k·90 degrees. Each runs from the dish at 0.95 R to a point
        // 30 units off the axis in the grille plane at z 200.
        Vec3 rim = dish_point(R * 0.95, a, 0), feed{30 * std::cos(a), cy + 30 * std::sin(a), 200};
        // side is perpendicular to both the strut and z and scaled to 5, so each strut card is 10
        // wide. The strut always has an x or y component here, so the cross product is never zero.
        Vec3 side = normalize(cross(feed - rim, {0, 0, 1})) * 5;
        card(b, rim - side, feed - side, feed + side, rim + side);
    }
    // counterweight box behind the dish
    Node &cw = add_node(m.root, Node::Group, "pt1back");
    b.into(cw);
    b.mat = lit_tex(b, "jkstal.rgb");
    // The counterweight spans z -160..-80, behind the dish centre, whose back shell lies at z -36.
    b.box({-60, cy - 60, -160}, {60, cy + 60, -80}, 120, 0);
    unscale_model(m, {0.4, 0.4, 0.4});
    return m;
}

Model build_staline() {
    Model m;
    m.name = "6misl";
    Builder b(m, m.root);
    b.mat = lit_tex(b, "jkstal.rgb");
    b.box({-120, -20, -260}, {120, 15, 260}, 200, 1u << 2);
    b.mat = lit_tex(b, "jktread.rgb");
    // The track boxes span x 120..150 and -150..-120, alongside the hull's ±120.
    for (double side : {-1.0, 1.0}) b.box({side > 0 ? 120.0 : -150.0, -35, -250}, {side > 0 ? 150.0 : -120.0, 5, 250}, 100, 1u << 2);
    b.mat = lit_colour({50, 52, 44, 255});
    for (double side : {-1.0, 1.0})
        for (int k = 0; k < 4; ++k) {
            Builder w(m, m.root);
            w.mat = b.mat;
            // Four wheels per side sit at z -180, -60, 60 and 180, at x ±151, one unit past the
            // tracks' outer faces at ±150.
            w.frame = Frame::along({side * 151, -15, -180 + k * 120.0}, {side, 0, 0});
            w.annulus(0, 20, 8);
        }
    Node &topbase = add_node(m.root, Node::Group, "topbase");
    b.into(topbase);
    b.mat = lit_tex(b, "jkstal.rgb");
    b.cylinder(110, 110, 15, 30, 8, false, true, 0, kPi / 8);
    for (double side : {-1.0, 1.0}) b.box({side * 72 - 8, 30, -40}, {side * 72 + 8, 70, 40}, 0, 1u << 2);
    Node &top = add_node(m.root, Node::Group, "top");
    b.into(top);
    b.mat = lit_tex(b, "jkstal.rgb");
    b.box({-64, 12, -200}, {64, 78, 160}, 128, 0);
    Node &holes = add_node(m.root, Node::Group, "topholes");
    b.into(holes);
    b.mat = unlit_colour({10, 10, 10, 255});
    // The six launch holes sit at x -40, 0 and 40 and y 30 and 60. Each is a hexagon of radius 13
    // at z -201, one unit in front of the top box's front face at -200.
    for (double x : {-40.0, 0.0, 40.0})
        for (double y : {30.0, 60.0}) {
            std::vector<Vec3> hex;
            std::vector<Vec2> uv;
            for (int k = 0; k < 6; ++k) {
                double a = -k * kPi / 3;   // clockwise seen from +z = counter-clockwise from -z
                hex.push_back({x + 13 * std::cos(a), y + 13 * std::sin(a), -201});
                uv.push_back({0, 0});
            }
            b.poly(hex, uv);
        }
    return m;
}

Model build_fsm() {
    Model m;
    m.name = "fsm";
    Builder b(m, m.root);
    b.mat = unlit_tex(b, "FSM000.3df", true);
    // The quad is 400 by 300 (4:3). Only y is divided by 0.75, so the import scale must match per
    // axis to restore that shape.
    b.quad({-200, -150, 0}, {200, -150, 0}, {200, 150, 0}, {-200, 150, 0});
    unscale_model(m, {1.0, 0.75, 1.0});
    return m;
}

Model build_racer() {
    Model m;
    m.name = "racep";
    Builder b(m, m.root);
    b.mat = lit_tex(b, "jkracep.rgb");
    // closed hull lofted from the nose (-300) to the tail (+300); sections
    // are (half-width, top, bottom) with the canopy bulge around the eye
    struct Sec { double z, w, top, bot; };
    // Each entry is (z, half-width, top, bottom). The nose section is only 4 wide, and the body is
    // widest at 70 over z 0..100.
    const Sec secs[] = {{-300, 4, -20, -30}, {-230, 40, 0, -55}, {-120, 66, 45, -70}, {0, 70, 58, -70},
                        {100, 70, 40, -70}, {220, 62, 30, -62}, {300, 50, 20, -50}};
    const int ns = int(sizeof secs / sizeof secs[0]);
    std::vector<Frame> frames;
    std::vector<std::vector<Vec2>> sections;
    for (const Sec &s : secs) frames.push_back(Frame::look({0, 0, s.z}, {0, 0, -1}, {0, 1, 0}));
    // one section shape scaled per ring: octagon from the unit shape
    auto section = [](const Sec &s) {
        std::vector<Vec2> p;
        const double ux[8] = {1, 0.7, 0, -0.7, -1, -0.7, 0, 0.7};
        const double uy[8] = {0, 0.75, 1, 0.75, 0, -0.8, -1, -0.8};
        // mid and half map the unit octagon's y range -1..1 onto bottom..top. For example, at z 0,
        // mid = -6 and half = 64.
        double mid = (s.top + s.bot) / 2, half = (s.top - s.bot) / 2;
        for (int i = 0; i < 8; ++i) p.push_back({s.w * ux[i], mid + half * uy[i]});
        return p;
    };
    // loft with varying sections: build ring by ring
    std::vector<std::vector<uint32_t>> rings;
    for (int k = 0; k < ns; ++k) {
        std::vector<Vec2> sec = section(secs[k]);
        std::vector<uint32_t> ring;
        // Each ring has nine vertices. The ninth repeats the first position with u = 1, so the
        // last segment gets its own seam vertices instead of wrapping from u 0.875 back to 0.
        for (int i = 0; i <= 8; ++i) {
            const Vec2 &q = sec[size_t(i % 8)];
            Vec3 p{q.x, q.y, secs[k].z};
            double mid = (secs[k].top + secs[k].bot) / 2;
            // The normal is a rough outward direction. Its x is divided by the half-width, held at
            // least 1 so the 4-wide nose does not blow it up, and its y offset is divided by a
            // fixed 60.
            Vec3 n = normalize({q.x / std::max(secs[k].w, 1.0), (q.y - mid) / 60, 0});
            // v runs from 0 at the nose (z -300) to 1 at the tail (z 300).
            ring.push_back(b.vertex(p, n, i / 8.0, (secs[k].z + 300) / 600));
        }
        rings.push_back(ring);
    }
    // Segment i of ring k is joined to the same segment of ring k + 1, giving 6 gaps times 8
    // segments, or 48 quads.
    for (int k = 0; k + 1 < ns; ++k)
        for (int i = 0; i < 8; ++i) b.face({rings[k][i], rings[k][i + 1], rings[k + 1][i + 1], rings[k + 1][i]});
    // tail cap facing +z
    {
        // The tail cap reuses the last section at z 300, with every UV at the texture centre.
        std::vector<Vec2> sec = section(secs[ns - 1]);
        std::vector<Vec3> cap;
        std::vector<Vec2> uv;
        for (int i = 0; i < 8; ++i) {
            cap.push_back({sec[size_t(i)].x, sec[size_t(i)].y, 300});
            uv.push_back({0.5, 0.5});
        }
        b.poly(cap, uv);
    }
    // canopy glass over the eye: its upper half only, whose faces turn away
    // from the eye below it (a lower half would face the eye and be drawn
    // across the top of the view)
    b.mat = lit_colour({25, 45, 70, 255});
    b.frame = Frame::at({0, 40, -60});
    b.ellipsoid(48, 24, 110, 8, 2, true);
    b.frame = Frame{};
    // side pods with the missile rails, behind the eye
    b.mat = lit_tex(b, "jkracep.rgb");
    for (double side : {-1.0, 1.0}) {
        // The side pods span x ±110..170 over z 0..220. The thinner rail boxes at x ±60..112
        // bridge from the hull to the pods.
        b.box({side > 0 ? 110.0 : -170.0, -40, 0}, {side > 0 ? 170.0 : -110.0, -10, 220}, 110, 0);
        b.box({side > 0 ? 60.0 : -112.0, -34, 40}, {side > 0 ? 112.0 : -60.0, -16, 180}, 110, 1u << 0 | 1u << 1);
    }
    // twin fins
    b.mat = lit_colour({30, 60, 170, 255});
    for (double side : {-1.0, 1.0}) {
        Vec3 base0{side * 45, 25, 200}, base1{side * 45, 25, 300};
        // up leans each fin outward by about 20 degrees, since (0.35, 0.94) is close to unit
        // length.
        Vec3 up{side * 0.35, 0.94, 0};
        card(b, base0, base1, base1 + up * 95, base0 + up * 60 + Vec3{0, 0, 60});
    }
    // engine glow
    b.mat = unlit_colour({255, 160, 60, 255});
    b.mat.blend = true;
    b.mat.opacity = 0.8;
    // The glow card sits at z 305, just behind the tail cap at 300. The brighter disc sits at z
    // 302 between the two.
    card(b, {-40, -28, 305}, {40, -28, 305}, {40, 28, 305}, {-40, 28, 305});
    b.mat = unlit_colour({255, 230, 150, 255});
    b.frame = Frame::along({0, 0, 302}, {0, 0, 1});
    b.annulus(0, 26, 8);
    b.frame = Frame{};
    return m;
}

Model build_burn() {
    Model m;
    m.name = "burn";
    Builder b(m, m.root);
    b.mat = lit_tex(b, "jkburn.rgb");
    // jittered icosahedron
    const double t = (1 + std::sqrt(5.0)) / 2;
    // These are the 12 vertices of a regular icosahedron: (0, ±1, ±t) and its cyclic permutations,
    // where t is the golden ratio.
    std::vector<Vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    Rng rng("burn");
    // Each vertex is pushed onto a sphere of radius 60 times a random factor of 0.7..1.15, which
    // is 42..69 units.
    for (Vec3 &p : v) p = normalize(p) * (60 * rng.range(0.7, 1.15));
    // The 20 triangles cover the 12 vertices, and each triangle gets the same three UVs.
    const int f[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                          {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                          {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    for (auto &tr : f) b.tri(v[tr[0]], v[tr[1]], v[tr[2]], {0, 0}, {1, 0}, {0.5, 1});
    return m;
}

Model build_portal() {
    Model m;
    m.name = "portal";
    Builder b(m, m.root);
    // four beacons on the rim (static)
    b.mat = unlit_colour({255, 220, 60, 255});
    for (int k = 0; k < 4; ++k) {
        double a = k * kPi / 2;
        // The beacons sit at radius 530 on the ±x and ±y axes, just outside the torus at 470.
        octahedron(b, {530 * std::cos(a), 530 * std::sin(a), 0}, 40);
    }
    // outer finned ring, in the engine x-y plane
    Node &rot1 = add_node(m.root, Node::Group, "rot1");
    b.into(rot1);
    b.mat = lit_tex(b, "jkpframe.rgb");
    b.torus(470, 35, 24, 4);
    b.mat = lit_colour({60, 60, 70, 255});
    for (int k = 0; k < 6; ++k) {
        // Six fins sit at 30 + k·60 degrees, running from radius 500 to 600. Each tapers in z from
        // ±30 at the inner edge to ±10 at the outer edge.
        double a = k * kPi / 3 + kPi / 6;
        Vec3 r{std::cos(a), std::sin(a), 0};
        card(b, r * 500 + Vec3{0, 0, -30}, r * 600 + Vec3{0, 0, -10}, r * 600 + Vec3{0, 0, 10}, r * 500 + Vec3{0, 0, 30});
    }
    // inner vortex disc
    Node &rot2 = add_node(m.root, Node::Group, "rot2");
    b.into(rot2);
    b.mat = unlit_tex(b, "jkportal.rgb", true);
    b.mat.two_sided = true;
    b.mat.opacity = 0.9;
    // This is the same axis mapping as build_circle, so the disc lies the way the circle's annulus
    // does.
    b.frame.ax = {1, 0, 0};
    b.frame.ay = {0, 0, 1};
    b.frame.az = {0, -1, 0};
    b.annulus(0, 420, 24);
    b.frame = Frame{};
    return m;
}

Model build_hud() {
    Model m;
    m.name = "hud";
    Builder b(m, m.root);
    // everything in NDC at z 0 facing +z, unlit
    auto panel = [&](double x0, double y0, double x1, double y1) {
        b.quad({x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0});
    };
    // radar scope and bezels (ungrouped)
    b.mat = unlit_tex(b, "jkhudrad.rgb", true);
    panel(-0.93, -0.89, -0.51, -0.38);
    b.mat = unlit_tex(b, "jkhudfrm.rgb", true);
    // energy bar bezel: four thin bars around the bar's area
    panel(-0.14, -0.975, 0.54, -0.965);
    panel(-0.14, -0.925, 0.54, -0.915);
    panel(-0.14, -0.965, -0.13, -0.925);
    panel(0.53, -0.965, 0.54, -0.925);
    // compass bezel ring
    for (int k = 0; k < 16; ++k) {
        double a0 = k * kPi / 8, a1 = (k + 1) * kPi / 8;
        // p traces an ellipse about (0.81, -0.76) with radii 0.12 by 0.16. s = 1 gives the inner
        // edge and 1.12 the outer, and the band has 16 sectors of 22.5 degrees.
        auto p = [&](double a, double s) { return Vec3{0.81 + 0.12 * s * std::cos(a), -0.76 + 0.16 * s * std::sin(a), 0}; };
        b.quad(p(a0, 1.0), p(a0, 1.12), p(a1, 1.12), p(a1, 1.0), {0, 0}, {0, 1}, {1, 1}, {1, 0});
    }
    // corner brackets
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0}) {
            double x = sx * 0.97, y = sy * 0.955;
            // min and max keep each bar's corners ordered for panel whatever the signs. For sx =
            // sy = 1, the horizontal bar spans x 0.85..0.97, y 0.943..0.955, and the vertical one
            // spans x 0.961..0.97, y 0.795..0.955.
            panel(std::min(x, x - sx * 0.12), std::min(y, y - sy * 0.012), std::max(x, x - sx * 0.12), std::max(y, y - sy * 0.012));
            panel(std::min(x, x - sx * 0.009), std::min(y, y - sy * 0.16), std::max(x, x - sx * 0.009), std::max(y, y - sy * 0.16));
        }
    // video panel
    Node &vid = add_node(m.root, Node::Group, "vid");
    b.into(vid);
    b.mat = unlit_tex(b, "jkhudvid.rgb", false);
    panel(0.55, 0.45, 0.95, 0.75);
    // fuel icons, left to right: fuel5, fuel01 .. fuel04
    const char *icons[5] = {"fuel5", "fuel01", "fuel02", "fuel03", "fuel04"};
    for (int i = 0; i < 5; ++i) {
        Node &n = add_node(m.root, Node::Group, icons[i]);
        b.into(n);
        b.mat = unlit_tex(b, "jkhudic.rgb", true);
        // Icon centres step by 0.085 from -0.90: -0.90, -0.815, -0.73, -0.645 and -0.56. Each icon
        // sits in its own group, named in the order of icons.
        double cx = -0.90 + 0.085 * i, cy = 0.80;
        panel(cx - 0.035, cy - 0.05, cx + 0.035, cy + 0.05);
    }
    Node &port = add_node(m.root, Node::Group, "port");
    b.into(port);
    b.mat = unlit_tex(b, "jkhudprt.rgb", true);
    // The port panel measures 0.18 by 0.24 and is centred at (-0.73, 0.80), the same point as the
    // third icon.
    panel(-0.73 - 0.09, 0.80 - 0.12, -0.73 + 0.09, 0.80 + 0.12);
    // Following the file note, each NDC axis is divided by its own factor, and the import scale
    // brings the HUD back to the -1..1 range.
    unscale_model(m, {0.0036, 0.00477, 0.004});
    return m;
}

Model build_compass() {
    Model m;
    m.name = "gimbl";
    Builder b(m, m.root);
    b.mat = unlit_tex(b, "jkcompas.rgb", false);
    // The globe's y radius of 33.3 is 1.332 times its x and z radius of 25, which is the factor
    // applied to the ring below.
    b.ellipsoid(25, 33.3, 25, 14, 8);
    b.mat = unlit_colour({230, 230, 230, 255});
    b.mat.two_sided = true;
    b.frame.ax = {1, 0, 0};
    b.frame.ay = {0, 0, 1};
    b.frame.az = {0, -1, 0};
    // The ring is stretched by 1.332 on its third local axis, which these axes send to engine -y,
    // so it follows the globe's taller axis. Its radii of 26.5..28.5 sit just outside the globe's
    // 25.
    b.frame = b.frame.scaled(1, 1, 1.332);
    b.annulus(26.5, 28.5, 16);
    b.frame = Frame{};
    return m;
}

Model build_fini() {
    Model m;
    m.name = "fini";
    Builder b(m, m.root);
    b.mat = lit_tex(b, "jkstone.rgb");
    for (double x : {-500.0, 500.0}) {
        // The pillars stand at x ±500, 120 units square and 900 tall. Each is capped by four
        // triangles meeting at an apex at y 960.
        b.box({x - 60, 0, -60}, {x + 60, 900, 60}, 120, 1u << 2 | 1u << 3);
        b.tri({x - 60, 900, 60}, {x + 60, 900, 60}, {x, 960, 0});
        b.tri({x + 60, 900, 60}, {x + 60, 900, -60}, {x, 960, 0});
        b.tri({x + 60, 900, -60}, {x - 60, 900, -60}, {x, 960, 0});
        b.tri({x - 60, 900, -60}, {x - 60, 900, 60}, {x, 960, 0});
    }
    b.mat = lit_tex(b, "jkfini.rgb");
    // u runs 0..3.5 across the 880-wide banner, so the texture repeats three and a half times.
    card(b, {-440, 650, 0}, {440, 650, 0}, {440, 900, 0}, {-440, 900, 0}, {0, 0}, {3.5, 0}, {3.5, 1}, {0, 1});
    return m;
}

Model build_buoy() {
    Model m;
    m.name = "fuela";
    Builder b(m, m.root);
    b.mat = lit_tex(b, "jkbuoy.rgb");
    // The lower lathe goes from the bottom point at y -160 out to radius 110 at y -36. The upper
    // one mirrors it from y 36 to the top at 160, leaving the band y -36..36 to the cylinders
    // below.
    b.lathe({{0, -160}, {62, -138}, {110, -36}}, 12);
    b.lathe({{110, 36}, {62, 138}, {0, 160}}, 12);
    Node &lit = add_node(m.root, Node::Group, "lit");
    b.into(lit);
    b.mat = unlit_colour({200, 255, 80, 255});
    // The lit band at radius 111 sits one unit outside the dark band at 110. Both cover y -36..36,
    // each in its own group.
    b.cylinder(111, 111, -36, 36, 12, false, false);
    Node &dark = add_node(m.root, Node::Group, "dark");
    b.into(dark);
    b.mat = lit_colour({70, 90, 40, 255});
    b.cylinder(110, 110, -36, 36, 12, false, false);
    Node &glow = add_node(m.root, Node::Group, "glow");
    b.into(glow);
    b.mat = unlit_tex(b, "jkglow.rgb", true);
    b.mat.colour = {210, 255, 110, 255};
    // Three 520 by 520 cards lie in the three axis planes through the centre, so the glow shows
    // from any direction.
    const double r = 260;
    card(b, {-r, -r, 0}, {r, -r, 0}, {r, r, 0}, {-r, r, 0});
    card(b, {0, -r, r}, {0, -r, -r}, {0, r, -r}, {0, r, r});
    card(b, {-r, 0, r}, {r, 0, r}, {r, 0, -r}, {-r, 0, -r});
    unscale_model(m, {0.2, 0.2, 0.2});
    return m;
}

Model build_slow() {
    Model m;
    m.name = "slow";
    Builder b(m, m.root);
    b.mat = unlit_tex(b, "SLO000.3df", true);
    b.mat.two_sided = true;
    // open band: u repeats four times around
    std::vector<uint32_t> lo, hi;
    // Each edge has 17 vertices. The last repeats the first position with u = 4, so u advances
    // 0.25 per segment and the texture repeats four times around without wrapping back to 0.
    for (int i = 0; i <= 16; ++i) {
        double a = 2 * kPi * i / 16;
        // n is the outward unit normal on a radius-420 circle in the x-z plane, and the band spans
        // y -100..100.
        Vec3 n{std::sin(a), 0, std::cos(a)};
        lo.push_back(b.vertex(n * 420 + Vec3{0, -100, 0}, n, 4.0 * i / 16, 0));
        hi.push_back(b.vertex(n * 420 + Vec3{0, 100, 0}, n, 4.0 * i / 16, 1));
    }
    for (int i = 0; i < 16; ++i) b.face({lo[i], lo[i + 1], hi[i + 1], hi[i]});
    unscale_model(m, {0.85, 0.80, 0.85});
    return m;
}

void gen_junk_models(Tree &t) {
    // Each model is written as its own file under junk/, named after the model.
    put_flt(t, "junk/misl.flt", build_missile());
    put_flt(t, "junk/circle.flt", build_circle());
    put_flt(t, "junk/tank.flt", build_tank());
    Model f22 = build_f22();
    put_flt(t, "junk/f22.flt", f22);
    put_flt(t, "junk/heli.flt", build_heli());
    put_flt(t, "junk/patr.flt", build_patriot());
    put_flt(t, "junk/patrmisl.flt", build_patrmisl());
    put_flt(t, "junk/parab.flt", build_parabola());
    put_flt(t, "junk/6misl.flt", build_staline());
    put_flt(t, "junk/fsm.flt", build_fsm());
    put_flt(t, "junk/racep.flt", build_racer());
    put_flt(t, "junk/burn.flt", build_burn());
    put_flt(t, "junk/portal.flt", build_portal());
    put_flt(t, "junk/hud.flt", build_hud());
    put_flt(t, "junk/gimbl.flt", build_compass());
    put_flt(t, "junk/fini.flt", build_fini());
    put_flt(t, "junk/fuela.flt", build_buoy());
    put_flt(t, "junk/slow.flt", build_slow());
}

} // namespace cg
