// 3D Studio chunk parsing; faces and groups read stay consistent.
#include "formats/tds.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TdsFile f;
    FmtMessages m;
    tds_parse(std::span<const uint8_t>(data, size), "fuzz.3ds", &f, &m);
    for (const TdsMesh &mesh : f.meshes) {
        // Faces are flat index triples with one flag per face.
        if (mesh.faces.size() % 3 || mesh.face_flags.size() * 3 != mesh.faces.size()) abort();
        // Each material group's face number must name a face, so number * 3 stays below the index
        // count.
        for (const TdsMaterialGroup &g : mesh.material_groups)
            for (uint16_t face : g.faces)
                if (size_t(face) * 3 >= mesh.faces.size()) abort();
    }
    tds_triangle_count(f);
    return 0;
}
