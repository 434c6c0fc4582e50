// OpenFlight helpers shared by the reader and the writer: node constructors,
// the opcode name table, colour codes and tree counts.
#include "formats/openflight.h"

#include <cstdio>

// Builds a group node whose name is copied from `name` and whose group fields keep their defaults;
// comments, matrix, extras, children and subfaces start empty, and replicate is 0.
FltNode flt_group(std::string_view name)
{
    FltNode n;
    n.name = name;
    n.body = FltGroup{};
    return n;
}

// Builds an object node in the same way as flt_group, with default FltObject fields.
FltNode flt_object(std::string_view name)
{
    FltNode n;
    n.name = name;
    n.body = FltObject{};
    return n;
}

// Builds a face node with no vertices and texture, material and colour code at -1; vertex indices
// from flt_add_vertex are appended to face().vertices afterwards.
FltNode flt_face(std::string_view name)
{
    FltNode n;
    n.name = name;
    n.body = FltFace{};
    return n;
}

uint32_t flt_add_vertex(FltFile &file, const FltVertex &vertex)
{
    file.vertices.push_back(vertex);
    // The index is the new size minus one, so the first vertex added gets 0; faces and light
    // points refer to vertices by this index.
    return uint32_t(file.vertices.size() - 1);
}

// The format's own record names, used in the reader's messages.
static const char *opcode_name(int op)
{
    // Opcodes with no case here (15, 18, 24 and so on) fall to nullptr, which flt_opcode_name
    // turns into a fallback name.
    switch (op) {
    case 1: return "header";
    case 2: return "group";
    case 3: return "level_of_detail";
    case 4: return "object";
    case 5: return "polygon";
    case 6: return "vtx_with_id";
    case 7: return "vtx_short";
    case 8: return "vtx_shd_old";
    case 9: return "vtx_shd_norm_old";
    case 10: return "push_level";
    case 11: return "pop_level";
    case 12: return "translate_old";
    case 13: return "degree_of_freedom_old";
    case 14: return "degree_of_freedom";
    case 16: return "instance_ref_old";
    case 17: return "instance_def_old";
    case 19: return "push_subface";
    case 20: return "pop_subface";
    case 21: return "push_extension";
    case 22: return "pop_extension";
    case 23: return "continuation";
    case 31: return "comment";
    case 32: return "color_table";
    case 33: return "long_id";
    case 40: return "translate_old2";
    case 41: return "rotate_about_point_old";
    case 42: return "rotate_about_edge_old";
    case 43: return "scale_old";
    case 44: return "translate_old3";
    case 45: return "scale_nonuniform_old";
    case 46: return "rotate_about_point_old2";
    case 47: return "rotate_scale_to_point_old";
    case 48: return "put_old";
    case 49: return "matrix";
    case 50: return "vector";
    case 51: return "bounding_box_old";
    case 52: return "multitexture";
    case 53: return "uv_list";
    case 55: return "binary_separating_plane";
    case 60: return "replicate";
    case 61: return "instance_ref";
    case 62: return "instance_def";
    case 63: return "external_ref";
    case 64: return "texture_pattern_file_ref";
    case 65: return "eyepoint_palette_old";
    case 66: return "material_table";
    case 67: return "vtx_table";
    case 68: return "vtx_shd";
    case 69: return "vtx_shd_norm";
    case 70: return "vtx_shd_norm_txr";
    case 71: return "vtx_shd_txr";
    case 72: return "vtx_list";
    case 73: return "level_of_detail_dp";
    case 74: return "bounding_box";
    case 76: return "rotate_about_edge";
    case 77: return "scale_old2";
    case 78: return "translate";
    case 79: return "scale_nonuniform";
    case 80: return "rotate_about_point";
    case 81: return "rotate_scale_to_point";
    case 82: return "put";
    case 83: return "eyepoint_trackplane_palette";
    case 84: return "mesh";
    case 85: return "local_vertex_pool";
    case 86: return "mesh_primitive";
    case 87: return "road_segment";
    case 88: return "road_zone";
    case 89: return "morph_vtx_list";
    case 90: return "linkage_palette";
    case 91: return "sound_bead";
    case 92: return "road_path";
    case 93: return "sound_palette";
    case 94: return "general_matrix";
    case 95: return "text_bead";
    case 96: return "switch_bead";
    case 97: return "line_style_palette";
    case 98: return "clip_region";
    case 100: return "extension";
    case 101: return "light_source";
    case 102: return "light_source_palette";
    case 105: return "bounding_sphere";
    case 106: return "bounding_cylinder";
    case 107: return "bounding_convex_hull";
    case 108: return "bounding_volume_center";
    case 109: return "bounding_volume_orientation";
    case 110: return "bounding_histogram";
    case 111: return "light_point";
    case 112: return "texture_mapping_palette";
    case 113: return "material_palette";
    case 114: return "name_table";
    case 115: return "cat";
    case 116: return "cat_data";
    case 119: return "bounding_histogram2";
    case 122: return "push_attribute";
    case 123: return "pop_attribute";
    case 125: return "adaptive_attribute";
    case 126: return "curve";
    case 127: return "road_construction";
    case 128: return "light_point_appearance_palette";
    case 129: return "light_point_animation_palette";
    case 130: return "indexed_light_point";
    case 131: return "light_point_system";
    case 132: return "indexed_string";
    case 133: return "shader_palette";
    case 135: return "extended_material_header";
    case 136: return "extended_material_ambient";
    case 137: return "extended_material_diffuse";
    case 138: return "extended_material_specular";
    case 139: return "extended_material_emissive";
    case 140: return "extended_material_alpha";
    case 141: return "extended_material_light_map";
    case 142: return "extended_material_normal_map";
    case 143: return "extended_material_bump_map";
    case 145: return "extended_material_shadow_map";
    case 147: return "extended_material_reflection_map";
    case 148: return "extension_guid_palette";
    case 149: return "extension_field_boolean";
    case 150: return "extension_field_integer";
    case 151: return "extension_field_float";
    case 152: return "extension_field_double";
    case 153: return "extension_field_string";
    case 154: return "extension_field_xml";
    default: return nullptr;
    }
}

std::string flt_opcode_name(int opcode)
{
    // Known opcodes return their table name directly; only unnamed ones reach the formatted
    // fallback.
    if (const char *n = opcode_name(opcode)) return n;
    char buf[32];
    // The %3.3d format pads to at least three digits: opcode 15 gives "unknown_record_015" and
    // 1000 gives "unknown_record_1000". The 32-byte buffer holds the 15-character prefix plus any
    // int.
    snprintf(buf, sizeof buf, "unknown_record_%3.3d", opcode);
    return buf;
}

static void set_rgba_white(float rgba[4])
{
    // Opaque white is the result for every colour that cannot be resolved.
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
}

static void unpack_abgr(uint32_t abgr, float intensity, float rgba[4])
{
    // The low byte is red, then green and blue; intensity scales only RGB. Example: 0x80FF0000 at
    // intensity 0.5 gives r=0, g=0, b=0.5, a=128/255≈0.502.
    rgba[0] = float(abgr & 0xFF) / 255.0f * intensity;
    rgba[1] = float((abgr >> 8) & 0xFF) / 255.0f * intensity;
    rgba[2] = float((abgr >> 16) & 0xFF) / 255.0f * intensity;
    rgba[3] = float(abgr >> 24) / 255.0f;
}

void flt_color_code_rgba(const FltFile &file, int32_t code, float rgba[4])
{
    // The output is set to white first, so every early return below leaves white.
    set_rgba_white(rgba);
    if (code < 0) return;
    int32_t revision = file.header.revision;
    // Only revisions 13 and below take the old rules; 14 and the 1420-style numbers use the
    // entry/intensity split below.
    if (revision < 1420 && revision <= 13) {
        // Old codes: bit 0x1000 selects a fixed colour at full intensity,
        // otherwise a variable colour (bits 7-11) at intensity bits 0-6.
        if (code & 0x1000) {
            // The fixed colour index is the low 12 bits; code 0x1005 gives fixed colour 5 at full
            // intensity. An index past old_fixed_colors leaves white.
            size_t i = size_t(code & 0x0FFF);
            if (i < file.old_fixed_colors.size()) unpack_abgr(file.old_fixed_colors[i], 1.0f, rgba);
        } else {
            // Example: code 0x345 (837) gives variable colour (837>>7)&0x1F = 6 at intensity
            // 69/127≈0.543.
            size_t i = size_t((code >> 7) & 0x1F);
            if (i < file.colors.size()) unpack_abgr(file.colors[i], float(code & 0x7F) / 127.0f, rgba);
        }
        return;
    }
    // The code is non-negative here, so division and modulo are too: code 300 gives entry 2 at
    // intensity 44/127≈0.346, code 127 gives entry 0 at full intensity, and code 128 gives entry 1
    // at intensity 0.
    size_t entry = size_t(code / 128);
    if (entry >= file.colors.size()) return;
    unpack_abgr(file.colors[entry], float(code % 128) / 127.0f, rgba);
}

void flt_face_rgba(const FltFile &file, const FltFace &face, float rgba[4])
{
    // Texture white only counts when a texture pattern is set (texture >= 0). Whichever branch
    // runs, its alpha is overwritten just below, so palette and packed alpha never reach a face.
    // Example: transparency 32768 gives alpha≈0.5.
    if (face.texture_white && face.texture >= 0) set_rgba_white(rgba);
    else if (face.flags & FLT_FACE_PACKED_COLOR) unpack_abgr(face.packed_primary, 1.0f, rgba);
    else flt_color_code_rgba(file, face.color_code, rgba);
    // The packed alpha byte is not used for faces; transparency is.
    rgba[3] = 1.0f - float(face.transparency) / 65535.0f;
}

void flt_vertex_rgba(const FltFile &file, const FltFace &face, const FltVertex &vertex, float rgba[4])
{
    // A packed vertex colour keeps its own alpha, and a colour-code result keeps the palette
    // alpha. Only the face fallback gets alpha from transparency. A negative vertex code falls
    // back to the face colour instead of giving white.
    if (vertex.flags & FLT_VERTEX_PACKED_COLOR) unpack_abgr(vertex.packed_color, 1.0f, rgba);
    else if (!(vertex.flags & FLT_VERTEX_NO_COLOR) && vertex.color_code >= 0)
        flt_color_code_rgba(file, vertex.color_code, rgba);
    else flt_face_rgba(file, face, rgba);
}

double flt_unit_scale(uint8_t units)
{
    // Metres (0) and any unlisted code both return 1.0; for example, 100 database units in feet
    // are 30.48 metres.
    switch (units) {
    case FLT_UNITS_KILOMETRES: return 1000.0;
    case FLT_UNITS_FEET: return 0.3048;
    case FLT_UNITS_INCHES: return 0.0254;
    case FLT_UNITS_NAUTICAL_MILES: return 1852.0;
    default: return 1.0;
    }
}

static long primitive_triangles(const FltMeshPrimitive &p)
{
    long n = long(p.indices.size());
    // Every primitive type counts as n - 2 triangles: 5 strip or fan indices give 3, and a 4-index
    // quad strip gives 2. Fewer than 3 indices give 0.
    return n >= 3 ? n - 2 : 0;
}

static void count_node(const FltNode &n, FltCounts &c)
{
    // The kind comes from the variant index, so FltKind must stay in the order of FltBody. Light
    // sources and raw nodes fall to other_nodes.
    switch (n.kind()) {
    case FLT_GROUP: c.groups++; break;
    case FLT_OBJECT: c.objects++; break;
    case FLT_FACE: {
        c.faces++;
        long v = long(n.face().vertices.size());
        // A face with 4 vertices adds 2 triangles; morph_vertices are not counted.
        if (v >= 3) c.triangles += v - 2;
        break;
    }
    case FLT_LOD: c.lods++; break;
    case FLT_DOF: c.dofs++; break;
    case FLT_SWITCH: c.switches++; break;
    case FLT_EXTERNAL_REF: c.external_refs++; break;
    case FLT_INSTANCE_DEF: c.instance_defs++; break;
    case FLT_INSTANCE_REF: c.instance_refs++; break;
    case FLT_MESH:
        c.meshes++;
        for (const FltMeshPrimitive &p : n.mesh().primitives) c.triangles += primitive_triangles(p);
        break;
    case FLT_LIGHT_POINT:
    case FLT_INDEXED_LIGHT_POINT:
    case FLT_LIGHT_POINT_SYSTEM: c.light_points++; break;
    default: c.other_nodes++; break;
    }
    // Recursion depth follows tree depth. Children are counted before subfaces, and subfaces are
    // counted as nodes of their own kind, usually faces.
    for (const FltNode &child : n.children) count_node(child, c);
    for (const FltNode &sub : n.subfaces) count_node(sub, c);
}

FltCounts flt_count(const FltFile &file)
{
    // Counts start at zero and only file.nodes are walked, so the header and the vertex palette
    // add nothing. An empty tree gives all zeros.
    FltCounts c;
    for (const FltNode &n : file.nodes) count_node(n, c);
    return c;
}
