/*
 * Builds the camera tracks of the worlds and writes them as track files. track_plans() lists
 * control points per slot. track_samples() turns a plan into a dense centripetal Catmull-Rom
 * polyline with interpolated speed, then walks it by arc length, taking a sample every 4 frames of
 * travel. It keeps those samples between the ground-and-obstacle floor and any ceiling from
 * track_limits() through repeated lift-and-smooth passes, and finally derives pitch, heading and
 * roll. gen_tracks() adds each plan's y_offset only when writing, so all clearance work uses
 * played heights.
 */
#include "tools/contentgen/tracks.h"

#include "tools/contentgen/fields.h"
#include "tools/contentgen/gen.h"
#include "tools/contentgen/grid.h"
#include "tools/contentgen/prairie.h"
#include "tools/contentgen/worlds.h"
#include "game/worlds/world_positions.h"

#include "formats/track.h"

#include <cmath>
#include <cstdio>

namespace cg {

namespace {

// Maps an angle into (-pi, pi], so heading differences never jump by a full turn.
double wrap_angle(double a) {
    while (a <= -kPi) a += 2 * kPi;
    while (a > kPi) a -= 2 * kPi;
    return a;
}

// Centripetal Catmull-Rom point between p1 and p2 (Barry and Goldman).
Vec3 catmull_rom(const Vec3 &p0, const Vec3 &p1, const Vec3 &p2, const Vec3 &p3, double u) {
    // Knot spacing is the square root of the chord length. Chords are floored at 1e-6, so repeated
    // control points cannot produce a zero interval and a division by zero.
    auto knot = [](double t, const Vec3 &a, const Vec3 &b) { return t + std::sqrt(std::max(length(b - a), 1e-6)); };
    double t0 = 0, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
    // u 0..1 maps onto the middle interval t1..t2, so the curve passes through p1 at u 0 and
    // through p2 at u 1.
    double t = lerp(t1, t2, u);
    Vec3 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
    Vec3 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
    Vec3 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
    Vec3 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
    Vec3 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
    return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

// A dense polyline through the points (64 steps per span) with the speed
// interpolated along it.
struct Dense {
    // Polyline points: 64 per span plus the closing end point.
    std::vector<Vec3> p;
    // Speed at each point, lerped between the speeds of the span's two control points.
    std::vector<double> speed;
    // Cumulative length from the first point; arc[0] is 0 and arc.back() is the total length.
    std::vector<double> arc;
};

Dense densify(const TrackPlan &plan) {
    const std::vector<Vec3> &q = plan.points;
    int n = int(q.size());
    auto pt = [&](int i) -> Vec3 {
        // Closed plans wrap indices, so the spline out of the last point leads back into the
        // first.
        if (plan.closed) return q[size_t(((i % n) + n) % n)];
        if (i < 0) return q[0] * 2 - q[1];                     // clamped ends: reflected phantoms
        if (i >= n) return q[size_t(n - 1)] * 2 - q[size_t(n - 2)];
        return q[size_t(i)];
    };
    auto spd = [&](int i) {
        // A single value applies to every point; otherwise speeds are indexed per point with the
        // same wrap.
        if (plan.speeds.size() == 1) return plan.speeds[0];
        return plan.speeds[size_t(((i % n) + n) % n)];
    };
    Dense d;
    // A closed plan has one span per point, including the closing span; an open plan has n - 1.
    int spans = plan.closed ? n : n - 1;
    for (int s = 0; s < spans; ++s)
        for (int k = 0; k < 64; ++k) {
            double u = k / 64.0;
            d.p.push_back(catmull_rom(pt(s - 1), pt(s), pt(s + 1), pt(s + 2), u));
            d.speed.push_back(lerp(spd(s), spd(s + 1), u));
        }
    // The u = 1 end of the last span is never produced inside the loop, so the end point, or the
    // start again when closed, is appended.
    d.p.push_back(plan.closed ? q[0] : q[size_t(n - 1)]);
    d.speed.push_back(spd(plan.closed ? 0 : n - 1));
    d.arc.push_back(0);
    for (size_t i = 1; i < d.p.size(); ++i) d.arc.push_back(d.arc.back() + length(d.p[i] - d.p[i - 1]));
    return d;
}

Vec3 at_arc(const Dense &d, double s, double *speed) {
    // upper_bound finds the first vertex whose arc exceeds s. Clamping to 1..size-1, together with
    // clamping t, makes s past the end return the last point and s below 0 return the first.
    size_t i = size_t(std::upper_bound(d.arc.begin(), d.arc.end(), s) - d.arc.begin());
    i = std::clamp<size_t>(i, 1, d.arc.size() - 1);
    // The 1e-9 floor guards zero-length segments that come from duplicate points.
    double t = (s - d.arc[i - 1]) / std::max(d.arc[i] - d.arc[i - 1], 1e-9);
    t = clamp01(t);
    if (speed) *speed = lerp(d.speed[i - 1], d.speed[i], t);
    return lerp(d.p[i - 1], d.p[i], t);
}

// Only these three worlds have a height grid. The tunnel and Chicago have their own cases in
// track_limits, and any other world gets no limits.
const HeightGrid *world_grid(World w) {
    switch (w) {
    case World::Prairie: return &prairie_grid();
    case World::Canyon: return &canyon_grid();
    case World::Water: return &water_grid();
    default: return nullptr;
    }
}

} // namespace

// Highest top of the obstacles standing at (x, z).
double obstacle_top(World w, double x, double z) {
    // Static, so the obstacle lists are built once, on the first call.
    static const std::vector<Obstacle> prairie = prairie_obstacles(), canyon = canyon_obstacles(), water = water_obstacles();
    const std::vector<Obstacle> *list = w == World::Prairie ? &prairie : w == World::Canyon ? &canyon : w == World::Water ? &water : nullptr;
    // Stays at -1e30 when no obstacle covers the point, so taking the max with the ground height
    // leaves the ground.
    double top = -1e30;
    if (list)
        for (const Obstacle &o : *list)
            if (dist2d(x, z, o.x, o.z) <= o.r) top = std::max(top, o.top);
    return top;
}

bool track_limits(World w, double x, double z, double *lo, double *hi) {
    *hi = 1e9;
    // Tunnel: both limits come from the floor and ceiling under the point, with 300 of clearance
    // from each. A point outside the tunnel floor gets no limits.
    if (w == World::Tunnel) {
        double floor;
        if (!tunnel_floor(x, z, &floor)) return false;
        *lo = floor + 300;
        *hi = floor + tunnel_ceiling(x, z) - 300;
        // the catwalk across the exit chamber (bottom 2400 above the floor)
        if (z <= -86050 + 150 && z >= -86350 - 150) *hi = std::min(*hi, floor + 2400 - 300);
        return true;
    }
    // Chicago always has limits: 200 above the roof at the point, with no ceiling.
    if (w == World::Chicago) {
        *lo = chicago_roof(x, z) + 200;
        return true;
    }
    const HeightGrid *g = world_grid(w);
    double h;
    // Other worlds need both a grid and a grid height at (x, z); otherwise the point is
    // unconstrained.
    if (!g || !g->height(x, z, &h)) return false;
    *lo = std::max(h, obstacle_top(w, x, z)) + track_clearance(w);
    return true;
}

std::vector<TrackSample> track_samples(const TrackPlan &plan) {
    Dense d = densify(plan);
    double total = d.arc.back();
    std::vector<Vec3> pos;
    // Steps by 4 frames of travel at the local speed; speed 60 gives a sample every 240 units. A
    // closed loop stops just short of the total so the start is not sampled twice, and an open
    // track runs just past it so the end point is included.
    for (double s = 0; s < total - (plan.closed ? 1e-6 : -1e-6);) {
        double speed;
        pos.push_back(at_arc(d, s, &speed));
        s += 4 * speed;
        // At most 1024 samples are kept, which also ends the walk if the speed is zero.
        if (pos.size() >= 1024) break;
    }
    int n = int(pos.size());
    // clearance: lift violating samples (their own and the interpolated
    // frames toward the next sample), then re-smooth, until clean
    auto next = [&](int i) { return plan.closed ? (i + 1) % n : std::min(i + 1, n - 1); };
    // Up to 200 passes. Each pass finds every violation, moves the offending samples, then
    // smooths, and the loop ends at the first pass with no violation.
    for (int iter = 0; iter < 200; ++iter) {
        // need is the lowest y each sample must reach and cap the highest it may keep; -1e30 and
        // 1e30 mean no bound.
        std::vector<double> need(static_cast<size_t>(n), -1e30), cap(static_cast<size_t>(n), 1e30);
        bool clean = true;
        for (int i = 0; i < n; ++i) {
            const Vec3 &a = pos[size_t(i)], &b = pos[size_t(next(i))];
            // Checks the sample itself and the three quarter points toward the next sample, which
            // are the frames played between samples.
            for (int k = 0; k < 4; ++k) {
                Vec3 f = lerp(a, b, k / 4.0);
                double lo, hi;
                if (!track_limits(plan.world, f.x, f.z, &lo, &hi)) continue;
                double over = f.y - lo;
                if (over < 0) {
                    clean = false;
                    // Raises the sample by the deficit plus 1: with f.y 100, lo 150 (over -50) and
                    // a.y 120, need becomes 171. A frame past the sample (k > 0) lies between both
                    // samples, so the next sample is raised the same way.
                    need[size_t(i)] = std::max(need[size_t(i)], a.y - over + 1);
                    if (k > 0) need[size_t(next(i))] = std::max(need[size_t(next(i))], b.y - over + 1);
                }
                double under = hi - f.y;
                if (under < 0) {
                    clean = false;
                    // Mirror of the lift for the ceiling: the sample is lowered by the excess plus
                    // 1.
                    cap[size_t(i)] = std::min(cap[size_t(i)], a.y + under - 1);
                    if (k > 0) cap[size_t(next(i))] = std::min(cap[size_t(next(i))], b.y + under - 1);
                }
            }
        }
        if (clean) break;
        // need is applied first and cap second, so where both bound a sample the cap wins.
        for (int i = 0; i < n; ++i) pos[size_t(i)].y = std::min(std::max(pos[size_t(i)].y, need[size_t(i)]), cap[size_t(i)]);
        // re-smooth the heights over 9 samples, never below what was needed
        std::vector<double> sm(static_cast<size_t>(n));
        // Box average over up to 9 samples. Open tracks average fewer samples near their ends
        // instead of wrapping.
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            int cnt = 0;
            for (int k = -4; k <= 4; ++k) {
                int j = i + k;
                if (plan.closed) j = ((j % n) + n) % n;
                else if (j < 0 || j >= n) continue;
                sum += pos[size_t(j)].y;
                ++cnt;
            }
            sm[size_t(i)] = sum / cnt;
        }
        // Smoothing can undo a lift, so need and cap are applied again, and the next pass
        // re-checks every frame.
        for (int i = 0; i < n; ++i) pos[size_t(i)].y = std::min(std::max(sm[size_t(i)], need[size_t(i)]), cap[size_t(i)]);
    }
    // angles from the tangent
    std::vector<TrackSample> out(static_cast<size_t>(n));
    // Closed tracks wrap their neighbours; open ones clamp, which gives one-sided differences at
    // both ends.
    auto idx = [&](int i) { return plan.closed ? ((i % n) + n) % n : std::clamp(i, 0, n - 1); };
    std::vector<double> heading(static_cast<size_t>(n)), pitch(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Central difference of the two neighbours gives the tangent.
        Vec3 t = pos[size_t(idx(i + 1))] - pos[size_t(idx(i - 1))];
        // Heading is 0 when moving toward -z and pi/2 when moving toward -x.
        heading[size_t(i)] = std::atan2(-t.x, -t.z);
        // Pitch is the climb angle of the tangent, limited to plus or minus 0.4 rad.
        pitch[size_t(i)] = std::clamp(std::atan2(t.y, std::hypot(t.x, t.z)), -0.4, 0.4);
    }
    std::vector<double> roll(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double dh = wrap_angle(heading[size_t(idx(i + 1))] - heading[size_t(idx(i - 1))]);
        // Roll banks in proportion to the wrapped heading change across the two neighbours: a
        // change of 0.1 rad gives 0.17 rad, limited to plus or minus 0.6.
        roll[size_t(i)] = std::clamp(3.4 * dh / 2, -0.6, 0.6);
    }
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        int cnt = 0;
        // Roll is averaged over up to 5 samples; open tracks use fewer near their ends.
        for (int k = -2; k <= 2; ++k) {
            int j = i + k;
            if (!plan.closed && (j < 0 || j >= n)) continue;
            sum += roll[size_t(idx(j))];
            ++cnt;
        }
        out[size_t(i)].p = pos[size_t(i)];
        out[size_t(i)].rot = {pitch[size_t(i)], wrap_angle(heading[size_t(i)]), sum / cnt};
    }
    return out;
}

namespace {
// Copies a pose's position into a Vec3; the orientation is dropped.
Vec3 start_point(const positions::Pose &start) { return {start.position.x, start.position.y, start.position.z}; }
} // namespace

std::vector<TrackPlan> track_plans() {
    std::vector<TrackPlan> plans;
    // slot 0: the prairie tour (played heights; written 70 lower)
    plans.push_back({0, World::Prairie,
                     {{30400, -760, 1195}, {28600, -650, -1200}, {26200, -650, -4800}, {25000, -1900, -5200},
                      {24650, -2350, -3200}, {24350, -2950, -800}, {24152, -3190, 1179}, {23850, -3050, 2900},
                      {23350, -2800, 4500}, {22750, -2150, 6600}, {22450, -1500, 8600}, {22000, -650, 10200},
                      {20800, -500, 8200}, {20434, -540, 5299}, {18500, -550, 4000}, {15000, -450, 3100},
                      {11500, -400, 3000}, {8000, -600, 2800}, {2593, -800, 2000}, {-4000, -1400, 1800},
                      {-9166, -1560, 685}, {-9500, -1800, -3000}, {-8000, -1750, -7000}, {-4500, -1200, -12000},
                      {-600, -1250, -16300}, {1000, -1250, -20500}, {2793, -1170, -20224}, {3600, -1250, -22600},
                      {8500, -800, -22600}, {12500, -850, -22300}, {16185, -850, -23300}, {16600, -900, -19400},
                      {22000, -1000, -19600}, {26500, -1000, -21300}, {29224, -875, -21836}, {31300, -950, -23100},
                      {31200, -900, -18000}, {30300, -850, -13500}, {27300, -150, -10500}, {27300, -650, -4000},
                      {26800, -650, 1000}, {25600, -500, 6500}, {23500, -400, 9300}, {22401, -210, 8600},
                      {22401, -210, 7520}, {22450, -190, 6700}, {23600, -350, 5200}, {27000, -600, 4200},
                      {31000, -700, 3400}, {31700, -750, 2000}},
                     {60}, true, -70});
    // slot 1: the canyon loop
    TrackPlan canyon{1, World::Canyon,
                     {{1500, 600, -2500}, {6000, 1000, 2500}, {14000, 1700, 6500}, {22000, 2400, 10000},
                      start_point(positions::kCanyonStart), {34000, 3000, 4500}, {38000, 3100, -500}, {42000, 3300, -5000},
                      {46000, 3500, -9800}, {50000, 3800, -14000}, {51200, 4600, -15400}, {50500, 6100, -15800},
                      {48000, 7000, -14000}, {40000, 7200, -2000}, {30000, 7000, 8000}, {18000, 6600, 13000},
                      {13000, 6200, 9600}, {12200, 3000, 6300}, {5000, 900, 2300}, {800, 500, -700}},
                     {50}, true, 0};
    plans.push_back(canyon);
    // slot 2: the tunnel, start to the end chamber
    {
        // A tunnel control point: z along the tube, x either absolute or as an offset from the
        // tube centre, height above the floor at that point, and speed.
        struct TP { double z, xo; bool absolute; double above, speed; };
        const TP tp[] = {{-67200, 0, false, 480, 40}, {-69800, 0, false, 900, 60}, {-71300, 44500, true, 900, 30},
                         {-72600, 46600, true, 700, 30}, {-74200, 45200, true, 900, 30}, {-75900, 46500, true, 800, 30},
                         {-77800, 45500, true, 1100, 40}, {-80000, 0, false, 1000, 60}, {-83500, 0, false, 1800, 50},
                         {-85000, 0, false, 2600, 40}, {-86800, 0, false, 1600, 50}, {-90000, 0, false, 1100, 60},
                         {-95000, 0, false, 1100, 60}, {-105000, 0, false, 1150, 60}, {-115000, 0, false, 1200, 60},
                         {-125000, 0, false, 1200, 60}, {-134000, 0, false, 1300, 50}, {-137500, 0, false, 1300, 30}};
        // Open track with one speed per point, so it starts and ends at the table's ends.
        TrackPlan t{2, World::Tunnel, {}, {}, false, 0};
        for (const TP &p : tp) {
            double x = p.absolute ? p.xo : tunnel_centre(p.z).x + p.xo;
            double floor = 0;
            // The return value is unused; floor stays 0 where tunnel_floor finds no floor.
            tunnel_floor(x, p.z, &floor);
            t.points.push_back({x, floor + p.above, p.z});
            t.speeds.push_back(p.speed);
        }
        plans.push_back(t);
    }
    // slot 6: under water, past the shark, the corals, the wreck and the kelp
    plans.push_back({6, World::Water,
                     {start_point(positions::kWaterStart), {-99700, 4700, -4300}, {-102000, 4100, -6500}, {-103000, 3900, -8000},
                      {-103000, 3900, -11500}, {-103000, 3900, -15000}, {-107000, 4000, -18000}, {-110000, 4300, -20000},
                      {-108000, 4600, -24000}, {-101000, 4600, -19000}, {-96000, 4200, -13000}, {-96000, 4200, -9000},
                      {-95000, 4600, -4500}},
                     {50}, true, 0});
    // slot 7: chicago: west along the river, south down the street at x
    // 8000, east between the downtown towers along z 4000, a climb to 9000
    // down the street at x 22000, out over the lake and back to the start;
    // corners are turned inside the street crossings
    plans.push_back({7, World::Chicago,
                     {start_point(positions::kChicagoStart), {31500, 600, 10500}, {28000, 600, 12000}, {16000, 600, 12000}, {9200, 700, 12000},
                      {8200, 900, 11800}, {8000, 1300, 11000}, {8000, 2600, 7500}, {8000, 3000, 5000}, {8150, 3000, 4200},
                      {9000, 3000, 4000}, {12000, 3000, 4000}, {16000, 3200, 4000}, {20500, 5000, 4000}, {21850, 5600, 3800},
                      {22000, 6400, 2800}, {22000, 9000, -2000}, {22000, 9000, -9000}, {24500, 9000, -11500},
                      {31000, 8000, -9000}, {38500, 4500, -3000}, {39000, 1500, 3500}, {36000, 700, 6600}},
                     {60}, true, 0});
    // slot 8: prairie low circuit at ground + 250 (written as played)
    {
        TrackPlan low{8, World::Prairie, {}, {60}, true, 0};
        const positions::Point3 start = positions::kPrairieStart.position;
        const Vec2 route[] = {{start.x, start.z}, {26500, -2000}, {24500, -3500}, {24152, 1179}, {23200, 6000},
                              {19000, 5000}, {14000, 3400}, {11500, 2200}, {7000, -4000}, {4500, -12000},
                              {3300, -17500}, {2000, -21000}, {6000, -23500}, {12000, -22800}, {18000, -22000},
                              {24500, -20500}, {28800, -21000}, {31000, -16000}, {29500, -8000}, {30500, -3000}};
        // Heights are terrain plus 250 at the control points only; the clearance pass still
        // governs the samples between them.
        for (const Vec2 &p : route) low.points.push_back({p.x, prairie_height(p.x, p.y) + 250, p.y});
        plans.push_back(low);
    }
    // slot 9: slot 1 reversed
    TrackPlan rev = canyon;
    rev.slot = 9;
    std::reverse(rev.points.begin(), rev.points.end());
    plans.push_back(rev);
    return plans;
}

void gen_tracks(Tree &t) {
    // Tracks are written only when the tree wants "junk".
    if (!t.wants("junk")) return;
    for (const TrackPlan &plan : track_plans()) {
        std::vector<TrackSample> s = track_samples(plan);
        CameraTrack tr;
        // The samples are stored by index into tr.samples, with count giving how many are used.
        tr.count = int32_t(s.size());
        tr.frame_counter = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            CameraTrackSample &o = tr.samples[i];
            o.position[0] = float(s[i].p.x);
            // y_offset is applied only here, after clearance, so slot 0 is stored 70 below the
            // heights that were checked.
            o.position[1] = float(s[i].p.y + plan.y_offset);
            o.position[2] = float(s[i].p.z);
            o.rotation[0] = float(s[i].rot.x);
            o.rotation[1] = float(s[i].rot.y);
            o.rotation[2] = float(s[i].rot.z);
        }
        char name[32];
        // The file is named by slot number, e.g. junk/9.trk for the reversed canyon.
        std::snprintf(name, sizeof name, "junk/%d.trk", plan.slot);
        t.put(name, camera_track_write(tr));
    }
}

} // namespace cg
