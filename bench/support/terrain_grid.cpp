/*
 * Builds the benchmarks' terrain grid as an in-memory OpenFlight file and can write it out: a
 * group of n row objects, each with n four-corner faces on a 100-unit grid, heights taken from
 * bench_terrain_height at corner grid numbers so neighbouring faces meet.
 */
#include "bench/support/terrain_grid.h"

#include <cmath>
#include <fstream>
#include <vector>

double bench_terrain_height(int x, int y) { return 200.0 * std::sin(x * 0.05) * std::cos(y * 0.07); }

FltFile bench_terrain_grid(int n, BenchGridStyle style)
{
    FltFile f;
    f.header.revision = 1610;
    f.header.id = "terrain";
    // A 1024-entry colour table, all white; faces and vertices carry packed colours instead.
    f.colors.assign(1024, 0xFFFFFFFFu);
    if (style.textured) f.textures.push_back({"ground.rgb", 0, 0, 0});
    FltNode root = flt_group("terrain_grid");
    for (int y = 0; y < n; y++) {
        FltNode row = flt_object("r" + std::to_string(y));
        for (int x = 0; x < n; x++) {
            FltNode face = flt_face();
            FltFace &fc = face.face();
            fc.flags = FLT_FACE_PACKED_COLOR | FLT_FACE_TERRAIN;
            fc.packed_primary = flt_abgr(90, 140, 60);
            fc.light_mode = style.textured ? FLT_LIGHT_VERTEX_COLOR : FLT_LIGHT_VERTEX_COLOR_LIT;
            if (style.textured) fc.texture = 0;
            const int corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Each face gets four new vertices of its own, so n = 300 writes 360,000 vertices for
            // 90,000 quads.
            for (auto &c : corner) {
                FltVertex v;
                v.opcode = style.textured ? FLT_OP_VERTEX_CNT : FLT_OP_VERTEX_CN;
                v.xyz[0] = (x + c[0]) * kBenchGridCell;
                v.xyz[1] = (y + c[1]) * kBenchGridCell;
                v.xyz[2] = bench_terrain_height(x + c[0], y + c[1]);
                v.normal[2] = 1;
                if (style.textured) {
                    v.uv[0] = float(c[0]);
                    v.uv[1] = float(c[1]);
                }
                v.flags = FLT_VERTEX_PACKED_COLOR;
                // Red runs 100..149 with x % 50, so colours repeat every 50 columns.
                v.packed_color = flt_abgr(uint8_t(100 + x % 50), 150, 70);
                fc.vertices.push_back(flt_add_vertex(f, v));
            }
            row.children.push_back(std::move(face));
        }
        root.children.push_back(std::move(row));
    }
    f.nodes.push_back(std::move(root));
    return f;
}

bool bench_write_terrain_grid(int n, const std::string &path, BenchGridStyle style)
{
    std::vector<uint8_t> bytes;
    if (flt_write(bench_terrain_grid(n, style), &bytes, nullptr) != 0) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
    // False also when the file could not be opened, since the stream's failure carries through the
    // write.
    return bool(out);
}
