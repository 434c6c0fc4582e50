// tunnel/: the long tunnel with its hall, exit chamber and end chamber, the
// pipes, pillars, turrets, screens, barrels and the catwalk.
#include "tools/contentgen/fields.h"
#include "tools/contentgen/font.h"
#include "tools/contentgen/gen.h"
#include "tools/contentgen/modelutil.h"
#include "tools/contentgen/noise.h"
#include "tools/contentgen/texlib.h"
#include "game/worlds/world_positions.h"

#include <cmath>

namespace cg {

namespace {

using R = TunnelRooms;

// ---------------------------------------------------------------- textures

Canvas panels(const char *name, Colour base, int n, bool bolts) {
    Canvas c(256, 256);
    noise_fill(c, base, 0.12, 8, seed_of(name));
    // Panel pitch in pixels; with n 4 it is 64. The dark 2-pixel seams sit on each panel's left
    // and top edge, so the tile's right and bottom edges meet the next tile's seam. Bolts sit 8
    // pixels in from each panel corner.
    double p = 256.0 / n;
    for (int k = 0; k < n; ++k) {
        c.rect(k * p, 0, k * p + 2, 256, shade(base, 0.6));
        c.rect(0, k * p, 256, k * p + 2, shade(base, 0.6));
        if (bolts)
            for (int j = 0; j < n; ++j)
                for (Vec2 q : {Vec2{k * p + 8, j * p + 8}, Vec2{k * p + p - 8, j * p + 8}, Vec2{k * p + 8, j * p + p - 8}, Vec2{k * p + p - 8, j * p + p - 8}})
                    c.ellipse(q.x, q.y, 2.2, 2.2, shade(base, 1.4));
    }
    return c;
}

Canvas tunnel_floor_tex() {
    Canvas c(256, 256);
    noise_fill(c, col(0.42, 0.42, 0.4), 0.2, 8, seed_of("tnfloor"), 5);
    // guide lines along the tube (v runs along it)
    for (double x : {20.0, 236.0}) c.rect(x, 0, x + 6, 256, col(0.85, 0.7, 0.15));
    // Centre dashes 32 pixels long every 64 pixels, four per tile.
    for (int y = 0; y < 256; y += 64) c.rect(124, y, 132, y + 32, col(0.8, 0.8, 0.8));
    return c;
}

Canvas ribbed() {
    Canvas c(128, 128);
    noise_fill(c, col(0.3, 0.32, 0.35), 0.1, 4, seed_of("tnceil"));
    for (int y = 0; y < 128; ++y) {
        // Eight light-and-dark bands down the tile, with a brightness factor between 0.5 and 1.1.
        double k = 0.8 + 0.3 * std::sin(y * 2 * kPi * 8 / 128);
        for (int x = 0; x < 128; ++x) c.at(x, y) = shade(c.at(x, y), k);
    }
    return c;
}

Canvas screen() {
    Canvas c(128, 64, col(0.02, 0.1, 0.08));
    // Every other row is slightly brighter, giving a scan-line look.
    for (int y = 0; y < 64; y += 2)
        for (int x = 0; x < 128; ++x) c.at(x, y) = col(0.03, 0.14, 0.1);
    const Font &f = default_font();
    c.text(f, 6, 14, 10, "SECTOR 7 STATUS", col(0.3, 1, 0.5));
    c.text(f, 6, 28, 9, "PRESSURE  OK", col(0.3, 1, 0.5));
    c.text(f, 6, 40, 9, "VENT 3    OPEN", col(0.3, 1, 0.5));
    c.text(f, 6, 52, 9, "ALERT  LEVEL 2", col(1, 0.7, 0.2));
    // A bar graph of ten bars, 3 pixels apart, each 4 pixels taller than the last.
    for (int k = 0; k < 10; ++k) c.rect(92 + k * 3, 60 - k * 4, 94 + k * 3, 60, col(0.3, 0.9, 1));
    return c;
}

Canvas lamp() {
    Canvas c(32, 32);
    // White glow in alpha, fully opaque out to a quarter of the half-size, then fading to the
    // edges.
    radial_glow(c, 0.25, 1.0, 1.5);
    return c;
}

Canvas barrel_tex() {
    Canvas c(64, 64);
    noise_fill(c, col(0.15, 0.3, 0.55), 0.1, 4, seed_of("tnbarrel"));
    // Dark hoops at three heights and a yellow label band.
    for (double y : {10.0, 30.0, 50.0}) c.rect(0, y, 64, y + 3, col(0.1, 0.15, 0.25));
    c.rect(20, 18, 44, 28, col(0.95, 0.8, 0.1));
    return c;
}

Canvas sky_panel() {
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // d reaches 1 only at about 90 pixels from the centre, that is, at the corners. The
            // warm tint is therefore full only there, and the centre stays near white.
            double d = std::hypot(x - 64, y - 64) / 90;
            c.at(x, y) = mix(col(1, 1, 0.97), col(1.0, 0.92, 0.68), clamp01(d));
        }
    return c;
}

// ---------------------------------------------------------------- geometry

// Baked light along the tube: warm pools under the lamps, dark blue between.
RGBA tube_light(double z, double h) {
    // Phase is the distance from the start wall modulo the 3000 lamp spacing that tube() uses. cos
    // squared gives 1 at phase 0 (under a lamp) and 0 at phase 0.5, halfway between lamps.
    double phase = std::fmod(std::fabs(z - R::kStartZ), 3000.0) / 3000.0;
    double pool = std::pow(std::cos(phase * kPi), 2);   // 1 under a lamp
    // Brightening toward the exit: weight 1 at the exit z, about 0.37 at 4000 away and about 0.02
    // at 8000 away.
    double exit = std::exp(-std::pow((z - positions::kTunnelExitZ) / 4000, 2));
    Colour dark = col(0.16, 0.2, 0.34), warm = col(1.0, 0.85, 0.6);
    // h is the height as a fraction of the tube top, so higher points take more of the warm pool.
    Colour c = mix(dark, warm, pool * (0.45 + 0.4 * h));
    c = mix(c, col(1.0, 0.92, 0.68), exit);
    return rgb(c.r, c.g, c.b);
}

// Cross-section of the tube (lateral offset, height above the floor),
// counter-clockwise seen looking along -z from inside: floor left to
// right, up the right wall, over the arch, down the left wall.
std::vector<Vec2> tube_section() {
    // Eleven points: the two floor corners, the top of the right wall, seven arch points at pi/8
    // steps, and the top of the left wall. The polygon closes from the left wall top back to the
    // first floor corner.
    std::vector<Vec2> s = {{-R::kTubeHalf, 0}, {R::kTubeHalf, 0}, {R::kTubeHalf, R::kTubeWall}};
    for (int k = 1; k < 8; ++k) {
        double a = kPi * k / 8;
        s.push_back({R::kTubeHalf * std::cos(a), R::kTubeWall + R::kTubeHalf * std::sin(a)});
    }
    s.push_back({-R::kTubeHalf, R::kTubeWall});
    return s;
}

// Builds a tube from z0 down to z1 that follows tunnel_centre(z). It makes one ring of section
// vertices per segment boundary, quads between consecutive rings, and lamp quads along the
// ceiling.
void tube(Model &m, Node &into, double z0, double z1) {
    Builder b(m, into);
    std::vector<Vec2> sec = tube_section();
    // About one ring every 1000 units. z0 is the larger z, so the tube runs toward -z.
    int segs = std::max(1, int(std::round((z0 - z1) / 1000)));
    std::vector<std::vector<uint32_t>> rings;
    std::vector<double> zs;
    double perim = 0;
    std::vector<double> acc = {0};
    // acc[i] is the perimeter length up to section point i. acc has one more entry than the
    // section, so the repeated closing vertex gets u = full perimeter / 2000 instead of 0.
    for (size_t i = 1; i <= sec.size(); ++i) {
        perim += std::hypot(sec[i % sec.size()].x - sec[i - 1].x, sec[i % sec.size()].y - sec[i - 1].y);
        acc.push_back(perim);
    }
    for (int k = 0; k <= segs; ++k) {
        double z = lerp(z0, z1, double(k) / segs);
        TunnelSection c = tunnel_centre(z);
        std::vector<uint32_t> ring;
        // Each ring repeats its first point at the end, so the closing edge has its own texture
        // coordinate.
        for (size_t i = 0; i <= sec.size(); ++i) {
            const Vec2 &q = sec[i % sec.size()];
            Vec3 p{c.x + q.x, c.floor + q.y, z};
            // Floor points face up and wall points face inward horizontally. The y term only
            // applies above the wall top, so arch points face toward the arch centre.
            Vec3 n = q.y <= 0.5 ? Vec3{0, 1, 0} : normalize(Vec3{-q.x, -(q.y - R::kTubeWall) * (q.y > R::kTubeWall), 0});
            ring.push_back(b.vertex(p, n, acc[i] / 2000, -z / 2000, tube_light(z, q.y / R::kTubeTop)));
        }
        rings.push_back(ring);
        zs.push_back(z);
    }
    for (int k = 0; k < segs; ++k) {
        for (size_t i = 0; i < sec.size(); ++i) {
            // Edge 0 (floor corner to floor corner) is the floor. Edges 3 to 9 take the ceiling
            // texture, and edges 1, 2 and 10 take the wall texture.
            bool floor = i == 0;
            b.mat = Material{};
            b.mat.light = kVertexUnlit;
            b.mat.texture = m.texture(floor ? "tnfloor.rgb" : i >= 3 && i < 10 ? "tnceil.rgb" : "tnwall.rgb");
            // Only the floor faces carry the terrain flag.
            b.mat.terrain = floor;
            if (floor) {
                // the floor's own texture coordinates: across and along
                auto fv = [&](int kk, int ii) {
                    Vertex v = m.verts[rings[size_t(kk)][size_t(ii)]];
                    return b.vertex(v.p, v.n, ii == 0 ? 0.0 : 1.0, -zs[size_t(kk)] / 2400, v.c);
                };
                b.face({fv(k, 0), fv(k, 1), fv(k + 1, 1), fv(k + 1, 0)});
            } else {
                // Quad between rings k and k + 1 along section edge i. It shares its ring vertices
                // with the neighbouring quads.
                b.face({rings[size_t(k)][i], rings[size_t(k)][i + 1], rings[size_t(k + 1)][i + 1], rings[size_t(k + 1)][i]});
            }
        }
    }
    // ceiling strip lamps every 3000
    b.mat = unlit_tex(b, "tnlamp.rgb", true);
    b.mat.colour = {255, 230, 180, 255};
    // The first lamp is at the first multiple of 3000 from kStartZ at or beyond z1, then one every
    // 3000 up to z0, matching tube_light's pools. Each lamp is a 240 by 600 quad 8 below the tube
    // top.
    for (double z = std::ceil((z1 - R::kStartZ) / 3000) * 3000 + R::kStartZ; z <= z0; z += 3000) {
        TunnelSection c = tunnel_centre(z);
        double y = c.floor + R::kTubeTop - 8;
        b.quad({c.x - 120, y, z + 300}, {c.x + 120, y, z + 300}, {c.x + 120, y, z - 300}, {c.x - 120, y, z - 300});
    }
}

// A wall at constant z with a tube-shaped opening at x `ox` (or none when
// ox is NAN), from x0 to x1, floor y0, height h; faces toward `facing` z.
void wall_with_opening(Builder &b, double z, double x0, double x1, double y0, double h, double ox, int facing) {
    std::vector<Vec2> pieces;
    auto rect = [&](double xa, double xb, double ya, double yb) {
        // Empty or inverted rectangles are skipped, for example when the opening reaches a wall
        // end.
        if (xb <= xa || yb <= ya) return;
        // counter-clockwise seen from the facing side
        if (facing > 0) b.quad({xa, ya, z}, {xb, ya, z}, {xb, yb, z}, {xa, yb, z}, {xa / 2000, ya / 2000}, {xb / 2000, ya / 2000}, {xb / 2000, yb / 2000}, {xa / 2000, yb / 2000});
        else b.quad({xb, ya, z}, {xa, ya, z}, {xa, yb, z}, {xb, yb, z}, {xb / 2000, ya / 2000}, {xa / 2000, ya / 2000}, {xa / 2000, yb / 2000}, {xb / 2000, yb / 2000});
    };
    if (std::isnan(ox)) {
        rect(x0, x1, y0, y0 + h);
        return;
    }
    // The opening spans the tube width. The pieces left and right of it run full height, and the
    // piece over it starts at the arch top.
    double l = ox - R::kTubeHalf, r = ox + R::kTubeHalf;
    rect(x0, l, y0, y0 + h);
    rect(r, x1, y0, y0 + h);
    rect(l, r, y0 + R::kTubeTop, y0 + h);
    // spandrels between the arch and its corners
    for (int side : {-1, 1}) {
        Vec3 corner{side < 0 ? l : r, y0 + R::kTubeTop, z};
        for (int k = 0; k < 4; ++k) {
            double a0 = side < 0 ? kPi - k * kPi / 8 : k * kPi / 8, a1 = side < 0 ? kPi - (k + 1) * kPi / 8 : (k + 1) * kPi / 8;
            Vec3 p0{ox + R::kTubeHalf * std::cos(a0), y0 + R::kTubeWall + R::kTubeHalf * std::sin(a0), z};
            Vec3 p1{ox + R::kTubeHalf * std::cos(a1), y0 + R::kTubeWall + R::kTubeHalf * std::sin(a1), z};
            std::vector<Vec3> t = {corner, p0, p1};
            Vec3 n = cross(t[1] - t[0], t[2] - t[0]);
            // Winding is flipped when the sign of the normal's z disagrees with the facing side.
            if ((n.z > 0) != (facing > 0)) std::swap(t[1], t[2]);
            b.poly(t, {{0, 0}, {0.5, 0}, {0.5, 0.5}});
        }
    }
}

// An open box room seen from inside: floor (terrain), ceiling, side walls;
// the end walls are made by the caller.
void room(Model &m, Node &into, double x0, double x1, double z0, double z1, double floor, double h, const RGBA &light) {
    Builder b(m, into);
    // Every room vertex carries the same baked light colour.
    auto vtx = [&](Vec3 p, Vec3 n, double u, double v) { return b.vertex(p, n, u, v, light); };
    b.mat = Material{};
    b.mat.light = kVertexUnlit;
    b.mat.texture = m.texture("tnfloor.rgb");
    b.mat.terrain = true;
    // floor in strips so that baked light and texture stay detailed
    for (double z = z0; z > z1; z -= 1500) {
        double za = z, zb = std::max(z - 1500, z1);
        b.face({vtx({x0, floor, za}, {0, 1, 0}, x0 / 2400, -za / 2400), vtx({x1, floor, za}, {0, 1, 0}, x1 / 2400, -za / 2400),
                vtx({x1, floor, zb}, {0, 1, 0}, x1 / 2400, -zb / 2400), vtx({x0, floor, zb}, {0, 1, 0}, x0 / 2400, -zb / 2400)});
    }
    b.mat.terrain = false;
    b.mat.texture = m.texture("tnceil.rgb");
    double top = floor + h;
    // The ceiling's winding reverses the floor's, so it faces down.
    b.face({vtx({x0, top, z1}, {0, -1, 0}, x0 / 2000, -z1 / 2000), vtx({x1, top, z1}, {0, -1, 0}, x1 / 2000, -z1 / 2000),
            vtx({x1, top, z0}, {0, -1, 0}, x1 / 2000, -z0 / 2000), vtx({x0, top, z0}, {0, -1, 0}, x0 / 2000, -z0 / 2000)});
    b.mat.texture = m.texture("tnwall.rgb");
    // west wall faces +x, east wall faces -x
    b.face({vtx({x0, floor, z0}, {1, 0, 0}, z0 / 2000, floor / 2000), vtx({x0, floor, z1}, {1, 0, 0}, z1 / 2000, floor / 2000),
            vtx({x0, top, z1}, {1, 0, 0}, z1 / 2000, top / 2000), vtx({x0, top, z0}, {1, 0, 0}, z0 / 2000, top / 2000)});
    b.face({vtx({x1, floor, z1}, {-1, 0, 0}, z1 / 2000, floor / 2000), vtx({x1, floor, z0}, {-1, 0, 0}, z0 / 2000, floor / 2000),
            vtx({x1, top, z0}, {-1, 0, 0}, z0 / 2000, top / 2000), vtx({x1, top, z1}, {-1, 0, 0}, z1 / 2000, top / 2000)});
}

// Adds a group named after the catalogue and returns a new object node inside it. Each call makes
// a fresh pair.
Node &part(Model &m, const std::string &catalogue, const std::string &object) {
    Node &g = add_node(m.root, Node::Group, catalogue);
    return add_node(g, Node::Object, object);
}

// Assembles the tunnel model. The tubes, start wall and hall go into __shell, the exit and end
// chambers into their own groups, and each prop into its own catalogue group and object.
Model build_tunnel() {
    Model m;
    m.name = "tunnel";
    Node &shell = add_node(m.root, Node::Group, "__shell");
    // tube runs
    tube(m, shell, R::kStartZ, R::kHallZ0);
    tube(m, shell, R::kHallZ1, R::kExitZ0);
    tube(m, shell, R::kExitZ1, R::kEndZ0);
    Builder b(m, shell);
    // end wall behind the start, with a hazard-striped door (faces -z)
    b.mat = lit_tex(b, "tnmetal.rgb");
    b.mat.light = kFaceUnlit;
    b.mat.colour = {150, 150, 170, 255};
    {
        TunnelSection c = tunnel_centre(R::kStartZ);
        std::vector<Vec2> sec = tube_section();
        std::vector<Vec3> p;
        std::vector<Vec2> uv;
        for (auto it = sec.rbegin(); it != sec.rend(); ++it) {
            p.push_back({c.x + it->x, c.floor + it->y, R::kStartZ});
            uv.push_back({it->x / 1200, it->y / 1200});
        }
        b.poly(p, uv);
        b.mat = lit_tex(b, "tnhazard.rgb");
        b.mat.light = kFaceUnlit;
        // The door stands 5 units in front of the wall, so the two surfaces do not overlap.
        b.quad({c.x + 600, c.floor, R::kStartZ - 5}, {c.x - 600, c.floor, R::kStartZ - 5}, {c.x - 600, c.floor + 1600, R::kStartZ - 5}, {c.x + 600, c.floor + 1600, R::kStartZ - 5}, {0, 0}, {3, 0}, {3, 4}, {0, 4});
    }
    // hall
    RGBA hall_light = rgb(0.55, 0.58, 0.7);
    room(m, shell, R::kHallX0, R::kHallX1, R::kHallZ0, R::kHallZ1, R::kHallFloor, R::kHallHeight, hall_light);
    b.mat = lit_tex(b, "tnwall.rgb");
    b.mat.light = kFaceUnlit;
    b.mat.colour = {150, 155, 175, 255};
    // Each hall end wall has an opening where the tube meets it and faces into the hall.
    wall_with_opening(b, R::kHallZ0, R::kHallX0, R::kHallX1, R::kHallFloor, R::kHallHeight, tunnel_centre(R::kHallZ0).x, -1);
    wall_with_opening(b, R::kHallZ1, R::kHallX0, R::kHallX1, R::kHallFloor, R::kHallHeight, tunnel_centre(R::kHallZ1).x, 1);
    // hazard frames above the openings
    b.mat = lit_tex(b, "tnhazard.rgb");
    b.mat.light = kFaceUnlit;
    // Hazard strips 2600 wide and 200 high sit 4 units on the hall side of each end wall, just
    // above its opening.
    for (auto [z, facing] : {std::pair{R::kHallZ0 - 4, -1}, std::pair{R::kHallZ1 + 4, 1}}) {
        double ox = tunnel_centre(facing < 0 ? R::kHallZ0 : R::kHallZ1).x, y = R::kHallFloor + R::kTubeTop;
        if (facing > 0) b.quad({ox - 1300, y, z}, {ox + 1300, y, z}, {ox + 1300, y + 200, z}, {ox - 1300, y + 200, z}, {0, 0}, {8, 0}, {8, 0.6}, {0, 0.6});
        else b.quad({ox + 1300, y, z}, {ox - 1300, y, z}, {ox - 1300, y + 200, z}, {ox + 1300, y + 200, z}, {0, 0}, {8, 0}, {8, 0.6}, {0, 0.6});
    }
    // lamp posts under the two spotlights
    b.mat = lit_tex(b, "tnmetal.rgb");
    for (const positions::Pose &spot : positions::kSpotlights) {
        const positions::Point3 lp = spot.position;
        // Each post stands on the hall floor under a spotlight. The cylinder stops 60 below the
        // light, and a box head surrounds the light's height.
        b.frame = Frame::at({lp.x, R::kHallFloor, lp.z});
        b.cylinder(40, 30, 0, lp.y - R::kHallFloor - 60, 6, false, false);
        b.box({-80, lp.y - R::kHallFloor - 60, -80}, {80, lp.y - R::kHallFloor + 40, 80}, 0, 0);
        b.frame = Frame{};
    }
    // exit chamber with the skylight
    Node &exitn = add_node(m.root, Node::Group, "__exit");
    RGBA exit_light = rgb(0.95, 0.88, 0.7);
    room(m, exitn, R::kExitX0, R::kExitX1, R::kExitZ0, R::kExitZ1, R::kExitFloor, R::kExitHeight, exit_light);
    b.into(exitn);
    b.mat = lit_tex(b, "tnwall.rgb");
    b.mat.light = kFaceUnlit;
    b.mat.colour = {230, 215, 190, 255};
    // Exit chamber end walls face into the chamber, with openings at the tube centre.
    wall_with_opening(b, R::kExitZ0, R::kExitX0, R::kExitX1, R::kExitFloor, R::kExitHeight, tunnel_centre(R::kExitZ0).x, -1);
    wall_with_opening(b, R::kExitZ1, R::kExitX0, R::kExitX1, R::kExitFloor, R::kExitHeight, tunnel_centre(R::kExitZ1).x, 1);
    {
        // skylight shaft: 2000 square over the exit, bright panel 2000 above the ceiling
        double top = R::kExitFloor + R::kExitHeight, cx = 44000, cz = positions::kTunnelExitZ, hs = 1000;
        b.mat = lit_tex(b, "tnmetal.rgb");
        b.mat.light = kFaceUnlit;
        b.mat.colour = {255, 240, 210, 255};
        b.quad({cx - hs, top, cz + hs}, {cx + hs, top, cz + hs}, {cx + hs, top + 2000, cz + hs}, {cx - hs, top + 2000, cz + hs});
        b.quad({cx + hs, top, cz - hs}, {cx - hs, top, cz - hs}, {cx - hs, top + 2000, cz - hs}, {cx + hs, top + 2000, cz - hs});
        b.quad({cx - hs, top, cz - hs}, {cx - hs, top, cz + hs}, {cx - hs, top + 2000, cz + hs}, {cx - hs, top + 2000, cz - hs});
        b.quad({cx + hs, top, cz + hs}, {cx + hs, top, cz - hs}, {cx + hs, top + 2000, cz - hs}, {cx + hs, top + 2000, cz + hs});
        b.mat = unlit_tex(b, "tnsky.rgb", false);
        // A sky panel caps the shaft 2000 above the chamber ceiling.
        b.quad({cx - hs, top + 2000, cz - hs}, {cx + hs, top + 2000, cz - hs}, {cx + hs, top + 2000, cz + hs}, {cx - hs, top + 2000, cz + hs});
    }
    // end chamber and the far end wall with doors
    Node &endn = add_node(m.root, Node::Group, "__end");
    room(m, endn, R::kEndX0, R::kEndX1, R::kEndZ0, R::kEndZ1, R::kEndFloor, R::kEndHeight, rgb(0.4, 0.45, 0.6));
    b.into(endn);
    b.mat = lit_tex(b, "tnwall.rgb");
    b.mat.light = kFaceUnlit;
    b.mat.colour = {140, 150, 175, 255};
    wall_with_opening(b, R::kEndZ0, R::kEndX0, R::kEndX1, R::kEndFloor, R::kEndHeight, tunnel_centre(R::kEndZ0).x, -1);
    b.mat = lit_tex(b, "tnmetal.rgb");
    b.mat.light = kFaceUnlit;
    b.mat.colour = {140, 150, 175, 255};
    // The far end wall has no opening.
    wall_with_opening(b, R::kEndZ1, R::kEndX0, R::kEndX1, R::kEndFloor, R::kEndHeight, NAN, 1);
    b.mat = lit_tex(b, "tnhazard.rgb");
    b.mat.light = kFaceUnlit;
    // Two hazard doors, 1000 wide and 2000 high, centred 1300 either side of x 43000 and 5 units
    // inside the wall.
    for (double dx : {-1300.0, 1300.0})
        b.quad({43000 + dx - 500, R::kEndFloor, R::kEndZ1 + 5}, {43000 + dx + 500, R::kEndFloor, R::kEndZ1 + 5}, {43000 + dx + 500, R::kEndFloor + 2000, R::kEndZ1 + 5}, {43000 + dx - 500, R::kEndFloor + 2000, R::kEndZ1 + 5}, {0, 0}, {2, 0}, {2, 4}, {0, 4});

    // pipes crossing the tube: one long polygon per face, along x
    for (int k = 0; k < 24; ++k) {
        // Pipes are placed every 2000 from z -88000. Their height above floor + 2200 steps through
        // 0, 150 and 300 in a repeating cycle of three.
        double z = -88000 - 2000 * k;
        TunnelSection c = tunnel_centre(z);
        double y = c.floor + 2200 + 300 * ((k % 3) / 2.0);
        Node &p = part(m, "pip", "pip_g");
        Builder pb(m, p);
        pb.mat = lit_tex(pb, "tnpipe.rgb");
        // The frame runs along +x from 1250 left of the tube centre, so the 2500-long cylinder
        // spans the tube.
        pb.frame = Frame::along({c.x - 1250, y, z}, {1, 0, 0});
        pb.cylinder(60, 60, 0, 2500, 6, false, false, 600);
    }
    // hall pillars
    for (double x : {44000.0, 47600.0})
        for (int k = 0; k < 6; ++k) {
            // Two rows of six pillars 1250 apart from z -71125, each rising from the hall floor to
            // the hall ceiling.
            double z = -71125 - 1250 * k;
            Node &p = part(m, "pil", "pil_g");
            Builder pb(m, p);
            pb.mat = lit_tex(pb, "tnmetal.rgb");
            pb.box({x - 150, R::kHallFloor, z - 150}, {x + 150, R::kHallFloor + R::kHallHeight, z + 150}, 600, 1u << 2 | 1u << 3);
        }
    // wall turrets, alternating sides of tube C
    for (int k = 0; k < 8; ++k) {
        double z = -91000 - 5500 * k;
        TunnelSection c = tunnel_centre(z);
        // Odd k goes on the +x wall and even k on the -x wall.
        double side = k % 2 ? 1 : -1;
        double wx = c.x + side * R::kTubeHalf, y = c.floor + 1350;
        Node &p = part(m, "trt", "trt_g");
        Builder pb(m, p);
        pb.mat = lit_tex(pb, "tnturret.rgb");
        // Built from the wall inward: a mount 140 deep, a body from 140 to 320 out, a dome on the
        // body, and a barrel aimed back toward the tube centre, slightly up and toward +z.
        pb.box({std::min(wx, wx - side * 140), y - 160, z - 100}, {std::max(wx, wx - side * 140), y - 100, z + 100}, 0, 0);
        pb.box({std::min(wx - side * 140, wx - side * 320), y - 100, z - 130}, {std::max(wx - side * 140, wx - side * 320), y + 60, z + 130}, 0, 0);
        pb.frame = Frame::at({wx - side * 230, y + 60, z});
        pb.ellipsoid(110, 70, 110, 6, 3);
        pb.frame = Frame::along({wx - side * 230, y + 40, z}, normalize(Vec3{-side, 0.1, 0.3}));
        pb.cylinder(16, 14, 60, 420, 5, false, true);
        pb.frame = Frame{};
    }
    // wall screens on brackets
    for (int k = 0; k < 10; ++k) {
        double z = -89500 - 4500 * k;
        TunnelSection c = tunnel_centre(z);
        // Screens alternate walls, with even k on the +x wall, and stand 60 in from the wall.
        double side = k % 2 ? -1 : 1;
        double wx = c.x + side * (R::kTubeHalf - 60), y = c.floor + 1100;
        Node &p = part(m, "scn", "scn_g");
        Builder pb(m, p);
        pb.mat = unlit_tex(pb, "tnscreen.rgb", false);
        // The vertex order is reversed between the two sides, so both screens are wound the same
        // way as seen from the tube centre.
        if (side > 0) pb.quad({wx, y, z + 250}, {wx, y, z - 250}, {wx, y + 300, z - 250}, {wx, y + 300, z + 250});
        else pb.quad({wx, y, z - 250}, {wx, y, z + 250}, {wx, y + 300, z + 250}, {wx, y + 300, z - 250});
        pb.mat = lit_tex(pb, "tnmetal.rgb");
        // A small bracket box joins the screen to the wall.
        pb.box({std::min(wx, wx + side * 60), y + 100, z - 30}, {std::max(wx, wx + side * 60), y + 200, z + 30}, 0, 0);
    }
    // barrels along the floor edges
    for (int k = 0; k < 20; ++k) {
        // Barrels about every 2300, pushed a further 0, 300 or 600 in a cycle of three, standing
        // 120 inside alternating walls.
        double z = -88700 - 2300 * k - (k % 3) * 300;
        TunnelSection c = tunnel_centre(z);
        double side = k % 2 ? 1 : -1;
        Node &p = part(m, "bar", "bar_g");
        Builder pb(m, p);
        pb.mat = lit_tex(pb, "tnbarrel.rgb");
        pb.frame = Frame::at({c.x + side * (R::kTubeHalf - 120), c.floor, z});
        pb.cylinder(60, 60, 0, 200, 8, false, true);
        pb.frame = Frame{};
    }
    // catwalk across the exit chamber at z -86200, floor + 2500: two halves
    for (int half = 0; half < 2; ++half) {
        // The catwalk is split at x 44000 into two separately named parts.
        Node &p = part(m, half ? "brgrtin2" : "brgltin2", half ? "brgr_g" : "brgl_g");
        Builder pb(m, p);
        // A deck 300 wide centred on z -86200, with its underside at floor + 2400. This is the
        // same z band and height that track_limits caps camera tracks under, with 300 of
        // clearance.
        double x0 = half ? 44000 : R::kExitX0, x1 = half ? R::kExitX1 : 44000, y = R::kExitFloor + 2500, z = -86200;
        pb.mat = lit_tex(pb, "tnmetal.rgb");
        pb.box({x0, y - 100, z - 150}, {x1, y, z + 150}, 600, 0);
        pb.mat = lit_tex(pb, "tnhazard.rgb");
        // Hazard-textured railings 110 high along both deck edges, with the texture repeating
        // every 400 along x.
        for (double zz : {z - 150, z + 150}) card(pb, {x0, y, zz}, {x1, y, zz}, {x1, y + 110, zz}, {x0, y + 110, zz}, {0, 0}, {(x1 - x0) / 400, 0}, {(x1 - x0) / 400, 0.3}, {0, 0.3});
    }
    return m;
}

} // namespace

// Writes every texture the model uses under tunnel/, then the model itself. Materials refer to the
// bare file names such as "tnwall.rgb".
void gen_tunnel(Tree &t) {
    put_sgi(t, "tunnel/tnwall.rgb", panels("tnwall", col(0.5, 0.5, 0.5), 4, true), 3);
    put_sgi(t, "tunnel/tnfloor.rgb", tunnel_floor_tex(), 3);
    put_sgi(t, "tunnel/tnceil.rgb", ribbed(), 3);
    {
        Canvas pipe(64, 64);
        noise_fill(pipe, col(0.55, 0.5, 0.42), 0.1, 4, seed_of("tnpipe"));
        // Dark bands every 16 pixels around the pipe texture.
        for (int y = 0; y < 64; y += 16) pipe.rect(0, y, 64, y + 3, col(0.3, 0.28, 0.25));
        put_sgi(t, "tunnel/tnpipe.rgb", pipe, 3);
    }
    {
        Canvas metal(128, 128);
        noise_fill(metal, col(0.45, 0.47, 0.5), 0.1, 4, seed_of("tnmetal"));
        // Seams every 64 pixels, giving two panels per tile each way.
        for (int k = 0; k < 128; k += 64) {
            metal.rect(k, 0, k + 2, 128, col(0.3, 0.3, 0.32));
            metal.rect(0, k, 128, k + 2, col(0.3, 0.3, 0.32));
        }
        put_sgi(t, "tunnel/tnmetal.rgb", metal, 3);
    }
    put_sgi(t, "tunnel/tnscreen.rgb", screen(), 3);
    {
        Canvas hz(64, 64);
        // Stripes with a 16-pixel period, alternating yellow and near-black.
        hazard(hz, col(0.95, 0.75, 0.05), col(0.08, 0.08, 0.08), 16);
        put_sgi(t, "tunnel/tnhazard.rgb", hz, 3);
    }
    put_sgi(t, "tunnel/tnlamp.rgb", lamp(), 2);
    put_sgi(t, "tunnel/tnbarrel.rgb", barrel_tex(), 3);
    put_sgi(t, "tunnel/tnsky.rgb", sky_panel(), 3);
    {
        Canvas gun(64, 64);
        noise_fill(gun, col(0.22, 0.24, 0.27), 0.15, 4, seed_of("tnturret"));
        // A red stripe across the turret texture.
        gun.rect(0, 30, 64, 33, col(0.6, 0.1, 0.08));
        put_sgi(t, "tunnel/tnturret.rgb", gun, 3);
    }
    put_flt(t, "tunnel/tunnel.flt", build_tunnel());
}

} // namespace cg
