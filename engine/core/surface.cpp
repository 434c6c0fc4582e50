/*
 * Builds terrain surfaces from triangle lists and answers per-frame ground queries on them.
 * GVI_sur_create drops triangles that are non-finite or flat when seen from above, precomputes
 * each kept triangle's slope, then bins the triangles into a rows x columns grid over the x-z
 * extent, stored as compressed rows. Queries map a world (x, z) through the surface's placement
 * into surface coordinates, pick one grid entry, and test only that entry's triangles with
 * tolerant edge functions. A hit is moved to the front of its entry, so lookups reorder refs. All
 * surfaces sit on one singly linked list in g_sur, which also holds the size limits read at build
 * time.
 */
#include "engine/core/surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kind.h"
#include "engine/core/message.h"

// One triangle. Corners in surface coordinates; the height gradient is
// precomputed so that a height query is two multiplications.
struct GV_SurCell {
    // Three corners stored as x, y, z each; the x-z tests ignore every y.
    float corner[9];
    GV_Sur *sur;
    double gx, gz;     // dy/dx and dy/dz of the triangle's plane
    double tolerance;  // edge-function slack: points on an edge count as inside
    float orientation; // +1 or -1: sign of the triangle's area seen from above
};

struct GV_Sur {
    uint32_t kind;  // GV_KIND_SUR, 0 once freed
    std::string name;
    // Bounding rectangle of all kept corners in surface coordinates; all zero for a surface with
    // no triangles.
    float xmin, xmax, zmin, zmax;
    // Set by choose_grid; both are zero for an empty surface, whose first then holds a single 0.
    int rows, columns;
    // Grid entries in compressed rows: the triangles of entry i are
    // refs[first[i] .. first[i + 1]).
    std::vector<uint32_t> first;
    // Indices into cells; a triangle spanning several entries appears once per entry, and query
    // hits reorder each entry's slice.
    std::vector<uint32_t> refs;
    // Only filled during creation, so the GV_SurCell pointers handed out stay put while the
    // surface lives.
    std::vector<GV_SurCell> cells;
    // Non-zero skips the map and the vertical s, t transform; GVI_sur_set_placement clears it even
    // when given an identity map.
    int identity;
    // World-to-surface x-z map a, b, c, d, e, f as laid out in surface.h.
    float map[6];
    // Surface-to-world height scale and offset: world y = s y + t.
    float s, t;
    float heading_offset;
    GV_Sur *next;
};

namespace {

// Default for both limits, restored by GVI_sur_init.
constexpr int DEFAULT_LIMIT = 2000000;
// Names are stored and compared truncated to this many characters.
constexpr int NAME_MAX = 255;

// Module state: the surface list with a tail for constant-time append, and two limits read only
// while a surface is built, so changing them leaves existing surfaces as they are.
struct SurfaceModule {
    GV_Sur *head = nullptr;
    GV_Sur *tail = nullptr;
    int max_triangles = DEFAULT_LIMIT;
    int max_entries = DEFAULT_LIMIT;
};
SurfaceModule g_sur;

// A surface counts as live by its kind tag, which GVI_sur_free zeroes.
bool valid(const GV_Sur *sur) { return GVI_kind_is(sur, GV_KIND_SUR); }
bool valid_cell(const GV_SurCell *cell) { return cell && valid(cell->sur); }

// Twice the signed area of the triangle's projection on the x-z plane.
double projected_area2(const float *c)
{
    // Computed in doubles; its sign fixes the cell's orientation and its value divides the
    // gradient. Example: corners (0,0,0), (1,1,0), (0,2,1) give 1 x 1 - 0 x 0 = 1.
    return (double(c[3]) - c[0]) * (double(c[8]) - c[2]) - (double(c[6]) - c[0]) * (double(c[5]) - c[2]);
}

// Edge function of edge (a, b) at q: positive on the left seen from above
// with the triangle's orientation folded in by the caller.
inline double edge(const float *a, const float *b, double qx, double qz)
{
    return (double(b[0]) - a[0]) * (qz - a[2]) - (double(b[2]) - a[2]) * (qx - a[0]);
}

// Does the triangle's projection contain (xs, zs)? Points on an edge count as
// inside, so that neighbouring triangles leave no gap.
bool contains(const GV_SurCell &c, double xs, double zs)
{
    // With orientation folded in, each edge function is non-negative inside for either winding.
    // Example: for x-z corners (0,0), (1,0), (0,1), area2 is 1 and q = (0.2, 0.2) gives 0.2 on the
    // first edge.
    const float *p0 = c.corner, *p1 = c.corner + 3, *p2 = c.corner + 6;
    double o = c.orientation;
    return o * edge(p0, p1, xs, zs) >= -c.tolerance && o * edge(p1, p2, xs, zs) >= -c.tolerance &&
           o * edge(p2, p0, xs, zs) >= -c.tolerance;
}

inline double plane_height(const GV_SurCell &c, double xs, double zs)
{
    // For the example triangle (gx 1, gz 2) the point (1, 0) gives 0 + 1 x 1 = 1, the second
    // corner's height.
    return c.corner[1] + c.gx * (xs - c.corner[0]) + c.gz * (zs - c.corner[2]);
}

void to_surface(const GV_Sur *sur, float x, float z, double *xs, double *zs)
{
    // Identity surfaces skip the multiply, so x and z pass through unchanged.
    if (sur->identity) {
        *xs = x;
        *zs = z;
        return;
    }
    const float *m = sur->map;
    *xs = double(m[0]) * x + double(m[1]) * z + m[2];
    *zs = double(m[3]) * x + double(m[4]) * z + m[5];
}

// Index of the grid entry holding (xs, zs), or -1 outside the extent. A
// point on the maximum edge belongs to the last row or column.
long entry_of(const GV_Sur *sur, double xs, double zs)
{
    // An empty surface or a degenerate extent has no entries; this also keeps the divisions below
    // away from zero.
    if (sur->cells.empty() || sur->xmax <= sur->xmin || sur->zmax <= sur->zmin) return -1;
    // Written as a negated test so NaN coordinates are rejected too.
    if (!(xs >= sur->xmin && xs <= sur->xmax && zs >= sur->zmin && zs <= sur->zmax)) return -1;
    // Example: extent x 0..10 with 4 columns puts xs = 2.5 in column int(4 x 0.25) = 1, while xs =
    // 10 gives 4, clamped below to 3.
    int row = int(sur->rows * ((zs - sur->zmin) / (double(sur->zmax) - sur->zmin)));
    int column = int(sur->columns * ((xs - sur->xmin) / (double(sur->xmax) - sur->xmin)));
    row = std::min(row, sur->rows - 1);
    column = std::min(column, sur->columns - 1);
    return long(row) * sur->columns + column;
}

// Moves the reference at position k of an entry's list to its front.
void move_to_front(GV_Sur *sur, long entry, uint32_t k)
{
    uint32_t *list = &sur->refs[sur->first[entry]];
    uint32_t found = list[k];
    // Shifts the k earlier references up by one; example: [7, 3, 9] with k = 2 becomes [9, 7, 3].
    // Other entries are untouched.
    memmove(list + 1, list, k * sizeof(uint32_t));
    list[0] = found;
}

// Edge functions of a triangle as e(x, z) = a x + b z + c, positive inside.
struct EdgeLines {
    double a[3], b[3], c[3];
    explicit EdgeLines(const GV_SurCell &t)
    {
        for (int e = 0; e < 3; e++) {
            // Expands o((qx - px)(z - pz) - (qz - pz)(x - px)) into a x + b z + c, so the
            // rectangle test can pick a corner from the signs of a and b.
            const float *p = t.corner + 3 * e, *q = t.corner + 3 * ((e + 1) % 3);
            double dx = double(q[0]) - p[0], dz = double(q[2]) - p[2];
            a[e] = -t.orientation * dz;
            b[e] = t.orientation * dx;
            c[e] = t.orientation * (dz * p[0] - dx * p[2]);
        }
    }
};

// Does the triangle's projection overlap the rectangle [x0, x1] x [z0, z1]?
// Separating-axis test on the triangle's three edges (the rectangle's own
// axes are covered by the caller's bounding-rectangle loop): for each edge
// only the rectangle's corner farthest inside needs testing.
bool overlaps_rectangle(const GV_SurCell &t, const EdgeLines &l, double x0, double x1, double z0, double z1)
{
    for (int e = 0; e < 3; e++) {
        // A linear function's largest value over a rectangle is at the corner picked by its
        // coefficients' signs; if even that is below the slack, the whole rectangle lies outside
        // this edge.
        double best = l.a[e] * (l.a[e] > 0 ? x1 : x0) + l.b[e] * (l.b[e] > 0 ? z1 : z0) + l.c[e];
        if (best < -t.tolerance) return false;
    }
    return true;
}

void build_cells(GV_Sur *sur, const float *triangles, int count)
{
    // The vector never grows past the limit, so reserving up to it is enough.
    sur->cells.reserve(size_t(std::min(count, g_sur.max_triangles)));
    int kept = 0;
    for (int i = 0; i < count; i++) {
        const float *c = triangles + 9 * size_t(i);
        double area2 = projected_area2(c);
        bool finite = true;
        for (int k = 0; k < 9; k++) finite = finite && std::isfinite(c[k]);
        // Zero projected area would divide by zero in the gradient and can contain no point;
        // skipped triangles do not count against the limit.
        if (!finite || area2 == 0.0) continue;
        // The warning appears only when a further usable triangle exists beyond the limit; the
        // rest are then not examined.
        if (kept == g_sur.max_triangles) {
            G_msg(stderr, G_MSG_SEV_WARNING, 0,
                  "GVI_geo_generate_surface: %s: more than %d triangles, the rest are left out\n", sur->name.c_str(),
                  g_sur.max_triangles);
            break;
        }
        GV_SurCell cell;
        memcpy(cell.corner, c, sizeof cell.corner);
        cell.sur = sur;
        cell.orientation = area2 > 0 ? 1.0f : -1.0f;
        cell.tolerance = 1e-9 * std::fabs(area2);
        // Plane y = y0 + gx (x - x0) + gz (z - z0) through the three corners.
        double ax = double(c[3]) - c[0], ay = double(c[4]) - c[1], az = double(c[5]) - c[2];
        double bx = double(c[6]) - c[0], by = double(c[7]) - c[1], bz = double(c[8]) - c[2];
        // Cramer's rule on ay = gx ax + gz az, by = gx bx + gz bz, whose determinant is area2.
        // Example: a = (1,1,0), b = (0,2,1), area2 = 1, so gx = 1 and gz = 2.
        cell.gx = (ay * bz - by * az) / area2;
        cell.gz = (by * ax - ay * bx) / area2;
        sur->cells.push_back(cell);
        kept++;
    }
}

void choose_grid(GV_Sur *sur)
{
    double wx = double(sur->xmax) - sur->xmin, wz = double(sur->zmax) - sur->zmin;
    // About one grid entry per triangle: each entry then lists a handful.
    double wanted = std::clamp<double>(double(sur->cells.size()) / 2, 1.0, g_sur.max_entries);
    // Columns follow the extent's aspect so entries come out roughly square; wz is positive
    // because each kept triangle has area. Example: 800 triangles over 200 x 100 give wanted 400,
    // columns round(sqrt(800)) = 28, rows int(400 / 28) = 14.
    int columns = int(std::lround(std::sqrt(wanted * wx / wz)));
    columns = std::clamp(columns, 1, g_sur.max_entries);
    // Rows are capped so rows x columns stays within the entry limit.
    int rows = std::clamp(int(wanted / columns), 1, std::max(1, g_sur.max_entries / columns));
    sur->rows = rows;
    sur->columns = columns;
}

void build_grid(GV_Sur *sur)
{
    // Infinite start values let the first corner set each bound.
    sur->xmin = sur->zmin = INFINITY;
    sur->xmax = sur->zmax = -INFINITY;
    for (const GV_SurCell &c : sur->cells)
        for (int k = 0; k < 3; k++) {
            sur->xmin = std::min(sur->xmin, c.corner[3 * k]);
            sur->xmax = std::max(sur->xmax, c.corner[3 * k]);
            sur->zmin = std::min(sur->zmin, c.corner[3 * k + 2]);
            sur->zmax = std::max(sur->zmax, c.corner[3 * k + 2]);
        }
    choose_grid(sur);
    long entries = long(sur->rows) * sur->columns;
    G_msg(stderr, G_MSG_SEV_INFO, 0, "GVI_geo_generate_surface: allocating %d x %d cell array (%d bytes)\n",
          sur->rows, sur->columns, int((entries + 1) * sizeof(uint32_t)));
    // Entry width and height; both are positive since a non-empty surface has area in x and z.
    double cw = (double(sur->xmax) - sur->xmin) / sur->columns;
    double ch = (double(sur->zmax) - sur->zmin) / sur->rows;
    // Every (entry, triangle) overlap once, then sorted into the entries by
    // counting.
    std::vector<uint32_t> pair_entry, pair_cell;
    pair_entry.reserve(sur->cells.size() * 4);
    pair_cell.reserve(sur->cells.size() * 4);
    for (size_t i = 0; i < sur->cells.size(); i++) {
        const GV_SurCell &c = sur->cells[i];
        float x0 = std::min({c.corner[0], c.corner[3], c.corner[6]});
        float x1 = std::max({c.corner[0], c.corner[3], c.corner[6]});
        float z0 = std::min({c.corner[2], c.corner[5], c.corner[8]});
        float z1 = std::max({c.corner[2], c.corner[5], c.corner[8]});
        // Clamping sends the maximum edge and any rounding spill to the last row or column,
        // matching entry_of.
        int c0 = std::clamp(int((x0 - sur->xmin) / cw), 0, sur->columns - 1);
        int c1 = std::clamp(int((x1 - sur->xmin) / cw), 0, sur->columns - 1);
        int r0 = std::clamp(int((z0 - sur->zmin) / ch), 0, sur->rows - 1);
        int r1 = std::clamp(int((z1 - sur->zmin) / ch), 0, sur->rows - 1);
        // A bounding rectangle inside one entry means the triangle overlaps that entry, so the
        // separating test is skipped.
        bool single = c0 == c1 && r0 == r1;
        EdgeLines lines(c);
        for (int r = r0; r <= r1; r++)
            for (int col = c0; col <= c1; col++) {
                // The rectangle is grown a little so that rounding never
                // drops a triangle that touches an entry's border.
                double ex0 = sur->xmin + col * cw, ez0 = sur->zmin + r * ch;
                double gx = cw * 1e-6, gz = ch * 1e-6;
                if (single || overlaps_rectangle(c, lines, ex0 - gx, ex0 + cw + gx, ez0 - gz, ez0 + ch + gz)) {
                    pair_entry.push_back(uint32_t(long(r) * sur->columns + col));
                    pair_cell.push_back(uint32_t(i));
                }
            }
    }
    // Counting sort: count per entry into first[e + 1], prefix-sum so first[e] is each entry's
    // start, then scatter through a copy of the starts. Pairs arrive in triangle order, so each
    // entry lists ascending indices until queries reorder them.
    sur->first.assign(size_t(entries) + 1, 0);
    for (uint32_t e : pair_entry) sur->first[size_t(e) + 1]++;
    for (long e = 0; e < entries; e++) sur->first[size_t(e) + 1] += sur->first[size_t(e)];
    sur->refs.resize(pair_entry.size());
    std::vector<uint32_t> fill(sur->first.begin(), sur->first.end() - 1);
    for (size_t k = 0; k < pair_entry.size(); k++) sur->refs[fill[pair_entry[k]]++] = pair_cell[k];
}

} // namespace

void GVI_sur_init()
{
    while (g_sur.head) GVI_sur_free(g_sur.head);
    g_sur.max_triangles = DEFAULT_LIMIT;
    g_sur.max_entries = DEFAULT_LIMIT;
}

void GVI_sur_set_limits(int max_triangles, int max_entries)
{
    // New limits affect only surfaces built afterwards.
    if (max_triangles > 0) g_sur.max_triangles = max_triangles;
    if (max_entries > 0) g_sur.max_entries = max_entries;
}

int GVI_sur_create(const char *name, const float *triangles, int count, GV_Sur **out)
{
    if (out) *out = nullptr;
    // A zero count with null triangles is accepted and yields an empty surface.
    if (!name || count < 0 || (count > 0 && !triangles)) return -1;
    // Value-initialisation zeroes the remaining fields, including t, heading_offset and next.
    GV_Sur *sur = new GV_Sur();
    sur->kind = GV_KIND_SUR;
    sur->name.assign(name, strnlen(name, NAME_MAX));
    sur->identity = 1;
    sur->map[0] = sur->map[4] = 1.0f;
    sur->s = 1.0f;
    build_cells(sur, triangles, count);
    // An empty surface still gets first = {0} and a zero extent, so entry_of returns -1 and
    // queries find nothing.
    if (sur->cells.empty()) {
        sur->xmin = sur->xmax = sur->zmin = sur->zmax = 0.0f;
        sur->rows = sur->columns = 0;
        sur->first.assign(1, 0);
    } else {
        build_grid(sur);
    }
    // Appending keeps creation order, so GV_sur_inq_by_name returns the earliest of equal names.
    if (g_sur.tail) g_sur.tail->next = sur;
    else g_sur.head = sur;
    g_sur.tail = sur;
    if (out) *out = sur;
    return 0;
}

int GVI_sur_free(GV_Sur *sur)
{
    if (!valid(sur)) return -1;
    GV_Sur *prev = nullptr;
    // Finds the predecessor to relink the singly linked list; the tail moves back to it when the
    // last surface is freed.
    for (GV_Sur *s = g_sur.head; s && s != sur; s = s->next) prev = s;
    if (prev) prev->next = sur->next;
    else if (g_sur.head == sur) g_sur.head = sur->next;
    if (g_sur.tail == sur) g_sur.tail = prev;
    sur->kind = 0;
    delete sur;
    return 0;
}

int GVI_sur_set_placement(GV_Sur *sur, const float map[6], float s, float t, float heading_offset)
{
    if (!valid(sur) || !map) return -1;
    memcpy(sur->map, map, sizeof sur->map);
    sur->s = s;
    sur->t = t;
    sur->heading_offset = heading_offset;
    // From here on to_surface and the height queries apply map, s and t.
    sur->identity = 0;
    return 0;
}

int GVI_sur_set_identity(GV_Sur *sur)
{
    if (!valid(sur)) return -1;
    // Same map that GVI_sur_create sets up.
    static const float identity[6] = {1, 0, 0, 0, 1, 0};
    memcpy(sur->map, identity, sizeof sur->map);
    sur->s = 1.0f;
    sur->t = 0.0f;
    sur->heading_offset = 0.0f;
    sur->identity = 1;
    return 0;
}

GV_Sur *GVI_sur_first() { return g_sur.head; }
// An invalid surface ends the walk with null.
GV_Sur *GVI_sur_next(const GV_Sur *sur) { return valid(sur) ? sur->next : nullptr; }

int GVI_sur_inq_info(const GV_Sur *sur, GVI_SurInfo *info)
{
    if (!info) return -1;
    // Zeroed before the check so a failing call still leaves a defined struct.
    memset(info, 0, sizeof *info);
    if (!valid(sur)) return -1;
    // Points into the surface's own string, usable only while the surface exists.
    info->name = sur->name.c_str();
    info->triangles = int(sur->cells.size());
    info->rows = sur->rows;
    info->columns = sur->columns;
    info->extent[0] = sur->xmin;
    info->extent[1] = sur->xmax;
    info->extent[2] = sur->zmin;
    info->extent[3] = sur->zmax;
    info->list_entries = long(sur->refs.size());
    return 0;
}

int GV_sur_inq_by_name(const char *name, GV_Sur **out)
{
    if (!out) return GVI_refuse(__func__, "out is null");
    *out = nullptr;
    if (!name) return GVI_refuse(__func__, "name is null");
    // Truncated like stored names, so a longer query matches a surface whose name shares its first
    // 255 characters.
    std::string wanted(name, strnlen(name, NAME_MAX));
    for (GV_Sur *s = g_sur.head; s; s = s->next)
        if (s->name == wanted) {
            *out = s;
            break;
        }
    return 0;
}

int GV_sur_inq_cell(GV_Sur *sur, GV_SurCell *hint, float x, float z, GV_SurCell **out)
{
    if (!out) return GVI_refuse(__func__, "out is null");
    *out = nullptr;
    if (!valid(sur)) return GVI_refuse(__func__, "sur is not a surface");
    double xs, zs;
    to_surface(sur, x, z, &xs, &zs);
    // The hint is tried only if it belongs to this surface; a hint hit returns without reordering
    // the entry.
    if (hint && hint->sur == sur && contains(*hint, xs, zs)) {
        *out = hint;
        return 0;
    }
    long entry = entry_of(sur, xs, zs);
    // Outside the extent: no cell, yet still success.
    if (entry < 0) return 0;
    uint32_t begin = sur->first[size_t(entry)], end = sur->first[size_t(entry) + 1];
    for (uint32_t k = begin; k < end; k++) {
        GV_SurCell &c = sur->cells[sur->refs[k]];
        if (contains(c, xs, zs)) {
            // Offsets are relative to the entry's slice, so the found reference becomes the
            // slice's first.
            if (k > begin) move_to_front(sur, entry, k - begin);
            *out = &c;
            return 0;
        }
    }
    return 0;
}

int GV_sur_inq_cell_3d(GV_Sur *sur, const float point[3], GV_SurCell **out)
{
    if (!out) return GVI_refuse(__func__, "out is null");
    *out = nullptr;
    if (!valid(sur)) return GVI_refuse(__func__, "sur is not a surface");
    if (!point) return GVI_refuse(__func__, "point is null");
    double xs, zs;
    to_surface(sur, point[0], point[2], &xs, &zs);
    // The point's height in surface coordinates (the vertical map inverted).
    double ys = sur->identity || sur->s == 0.0f ? point[1] : (double(point[1]) - sur->t) / sur->s;
    long entry = entry_of(sur, xs, zs);
    if (entry < 0) return 0;
    uint32_t begin = sur->first[size_t(entry)], end = sur->first[size_t(entry) + 1];
    long below = -1, above = -1;
    double below_y = -INFINITY, above_y = INFINITY;
    for (uint32_t k = begin; k < end; k++) {
        const GV_SurCell &c = sur->cells[sur->refs[k]];
        if (!contains(c, xs, zs)) continue;
        double y = plane_height(c, xs, zs);
        // Keeps the highest plane at or below ys and the lowest above it; strict comparisons keep
        // the earlier of equal heights. Example: planes at 2, 5 and 9 with ys 6 pick 5; with ys 1
        // they pick 2.
        if (y <= ys) {
            if (y > below_y) below_y = y, below = k;
        } else if (y < above_y) {
            above_y = y, above = k;
        }
    }
    long chosen = below >= 0 ? below : above;
    if (chosen < 0) return 0;
    *out = &sur->cells[sur->refs[size_t(chosen)]];
    // Reorders as GV_sur_inq_cell does, so the chosen triangle leads its entry next time.
    if (uint32_t(chosen) > begin) move_to_front(sur, entry, uint32_t(chosen) - begin);
    return 0;
}

int GV_sur_inq_height(GV_SurCell *cell, float x, float z, float *y)
{
    if (!y) return GVI_refuse(__func__, "y is null");
    *y = 0.0f;
    if (!valid_cell(cell)) return GVI_refuse(__func__, "cell is not a surface cell");
    const GV_Sur *sur = cell->sur;
    double xs, zs;
    to_surface(sur, x, z, &xs, &zs);
    double ys = plane_height(*cell, xs, zs);
    *y = sur->identity ? float(ys) : float(sur->s * ys + sur->t);
    return 0;
}

int GV_sur_inq_attitude(GV_SurCell *cell, float heading, float *pitch, float *roll)
{
    if (!pitch) return GVI_refuse(__func__, "pitch is null");
    if (!roll) return GVI_refuse(__func__, "roll is null");
    *pitch = *roll = 0.0f;
    if (!valid_cell(cell)) return GVI_refuse(__func__, "cell is not a surface cell");
    // Negated so the forward vector below is (sin a, 0, -cos a); heading 0 then faces -z.
    double a = -(double(heading) + cell->sur->heading_offset);
    // Forward vector lifted onto the plane, normalised.
    double f[3] = {std::sin(a), 0.0, -std::cos(a)};
    // The plane rises gx per unit x and gz per unit z, giving the forward rise. Example: heading 0
    // with gz = -1 gives (0, 1, -1), normalised to (0, 0.707, -0.707), so pitch is asin(0.707) =
    // pi/4.
    f[1] = cell->gx * f[0] + cell->gz * f[2];
    double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double &v : f) v /= fl;
    // The plane's upward normal.
    double n[3] = {-cell->gx, 1.0, -cell->gz};
    // Right vector = forward x normal, normalised.
    double r[3] = {f[1] * n[2] - f[2] * n[1], f[2] * n[0] - f[0] * n[2], f[0] * n[1] - f[1] * n[0]};
    double rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    for (double &v : r) v /= rl;
    // Roll's size is the angle between the right vector and the level right direction (cos a, 0,
    // sin a), positive when the right vector points up; on a flat plane r equals that direction
    // and roll is 0.
    double level = r[0] * std::cos(a) + r[2] * std::sin(a);
    double angle = -std::acos(std::clamp(level, -1.0, 1.0));
    if (r[1] > 0) angle = -angle;
    *pitch = float(std::asin(std::clamp(f[1], -1.0, 1.0)));
    *roll = float(angle);
    return 0;
}

int GV_sur_inq_cell_triangle(GV_SurCell *cell, float triangle[9])
{
    if (!triangle) return GVI_refuse(__func__, "triangle is null");
    if (!valid_cell(cell)) {
        // Zeroed so a failing call leaves no stale corners.
        memset(triangle, 0, 9 * sizeof(float));
        return GVI_refuse(__func__, "cell is not a surface cell");
    }
    memcpy(triangle, cell->corner, 9 * sizeof(float));
    return 0;
}
