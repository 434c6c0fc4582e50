// Wavefront .obj and .mtl parsing of the same text; every reference a face
// keeps points into its arrays.
#include "formats/obj.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    ObjMesh mesh;
    FmtMessages m;
    obj_parse(text, "fuzz.obj", &mesh, &m);
    for (const ObjElement &e : mesh.elements) {
        // Each element's run of refs must lie inside refs; first is widened to size_t before the
        // sum so it cannot wrap.
        if (size_t(e.first) + e.count > mesh.refs.size()) abort();
        for (uint32_t i = 0; i < e.count; i++) {
            const ObjRef &r = mesh.refs[e.first + i];
            // The arrays are flat triples, so index v needs v * 3 < size; a position is required,
            // while a negative vt or vn means none.
            if (r.v < 0 || size_t(r.v) * 3 >= mesh.positions.size()) abort();
            if (r.vt >= 0 && size_t(r.vt) * 3 >= mesh.texcoords.size()) abort();
            if (r.vn >= 0 && size_t(r.vn) * 3 >= mesh.normals.size()) abort();
        }
    }
    // Colours, when present, match positions one for one.
    if (!mesh.colors.empty() && mesh.colors.size() != mesh.positions.size()) abort();
    std::vector<ObjMaterial> mats;
    mtl_parse(text, "fuzz.mtl", &mats, &m);
    return 0;
}
