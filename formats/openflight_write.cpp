// OpenFlight writer: the 15.8/16.x record layout that OpenSceneGraph and the
// engine's reader both accept. Every child block is inside push/pop, a face's
// vertex list inside its own push/pop, subfaces after it; nothing follows the
// final pop.
#include "formats/bytes.h"
#include "formats/openflight.h"

#include <algorithm>

namespace {

// The 16-bit length field of every record counts the record's own 4-byte header, so 65535 is the
// largest record and 65531 bytes the largest body.
constexpr size_t MAX_RECORD = 65535;
// Each offset takes 4 bytes after the 4-byte header, so a full list record is 4 + 4 * 16382 =
// 65532 bytes long.
constexpr size_t MAX_VERTEX_LIST = (MAX_RECORD - 4) / 4;   // 16382 offsets

// Holds the state of one flt_write call. vertex_palette fills vertex_offsets and vertex_list reads
// it, so the palette has to be written before any node.
struct Writer {
    const FltFile &file;
    std::vector<uint8_t> &out;
    FmtMessages *messages;
    // Everything is appended to out, so out.size() is always the current write position, and
    // begin, finish and the offset bookkeeping depend on that.
    ByteWriter w{out, true};
    // Offsets count from the start of the vertex palette record, whose 8-byte header puts the
    // first vertex at offset 8.
    std::vector<uint32_t> vertex_offsets{};   // byte offset of each palette vertex
    // Only fail clears this. Writing goes on after a failure so that every problem is reported,
    // and flt_write then throws away the whole output.
    bool ok = true;

    // Starts a record; finish() patches its length.
    size_t begin(uint16_t opcode)
    {
        // This is the position of the opcode; finish patches the length field 2 bytes after it.
        size_t at = out.size();
        w.u16(opcode);
        w.u16(0);
        return at;
    }
    void finish(size_t at)
    {
        // The length covers the 4-byte header as well. For example, the 40 bytes of group fields
        // give a group record length of 44.
        size_t len = out.size() - at;
        w.patch_u16(at + 2, uint16_t(len));
    }
    // Push and pop records have no body, so their length is just the 4-byte header.
    void control(uint16_t opcode)
    {
        w.u16(opcode);
        w.u16(4);
    }
    // A record of any size: the body beyond one record goes into
    // continuation records.
    void record(uint16_t opcode, std::span<const uint8_t> body)
    {
        // A body of 70000 bytes goes out as a 65535-byte record carrying 65531 bytes, then a
        // continuation of length 4473 carrying the other 4469. An empty body gives a single 4-byte
        // record and no continuation.
        size_t first = std::min(body.size(), MAX_RECORD - 4);
        w.u16(opcode);
        w.u16(uint16_t(first + 4));
        w.bytes(body.subspan(0, first));
        for (size_t pos = first; pos < body.size();) {
            size_t n = std::min(body.size() - pos, MAX_RECORD - 4);
            w.u16(FLT_OP_CONTINUATION);
            w.u16(uint16_t(n + 4));
            w.bytes(body.subspan(pos, n));
            pos += n;
        }
    }
    // The node name ties the message to the failing record; clearing ok makes flt_write return -1.
    void fail(const char *what, const std::string &node)
    {
        fmt_message(messages, FMT_ERROR, "flt_write: %s (node \"%s\")\n", what, node.c_str());
        ok = false;
    }

    void header();
    void color_palette();
    void materials();
    void textures();
    void vertex_palette();
    void node(const FltNode &n, int depth);
    void node_record(const FltNode &n);
    void ancillaries(const FltNode &n);
    void face_fields(const FltFace &f, bool mesh);
    void vertex_list(const std::vector<uint32_t> &vertices, const std::vector<uint32_t> &morph,
                     const std::string &node_name);
    void long_id_and_comments(const std::string &name, bool has_id_field,
                              const std::vector<std::string> &comments);
};

void Writer::header()
{
    const FltHeader &h = file.header;
    // The fields go out in a fixed order, and each zeros() call keeps the later fields at their
    // record offsets, so removing or resizing one shifts everything after it.
    size_t at = begin(FLT_OP_HEADER);
    w.text(h.id, 8);
    w.i32(h.revision);
    w.i32(h.edit_revision);
    w.text(h.date, 32);
    w.zeros(8);                    // next group, LOD, object, face IDs
    w.i16(h.unit_multiplier);
    w.u8(h.units);
    w.u8(h.texture_white);
    w.u32(h.flags);
    w.zeros(24);
    w.i32(h.projection);
    w.zeros(28);
    w.i16(0);                      // next DOF ID
    w.i16(h.vertex_storage);
    w.i32(h.origin);
    w.f64(h.sw_x);
    w.f64(h.sw_y);
    w.f64(h.delta_x);
    w.f64(h.delta_y);
    w.zeros(4);                    // next sound, path IDs
    w.zeros(8);
    w.zeros(8);                    // next clip region, text, BSP, switch IDs
    w.zeros(4);
    w.f64(h.sw_lat);
    w.f64(h.sw_lon);
    w.f64(h.ne_lat);
    w.f64(h.ne_lon);
    w.f64(h.origin_lat);
    w.f64(h.origin_lon);
    w.f64(h.lambert_upper_lat);
    w.f64(h.lambert_lower_lat);
    w.zeros(8);                    // next light source, light point, road, CAT IDs
    w.zeros(8);
    w.i32(h.ellipsoid);
    w.zeros(4);                    // next adaptive, curve IDs
    w.i16(h.utm_zone);
    w.zeros(6);
    w.f64(h.delta_z);
    w.f64(h.radius);
    w.zeros(4);                    // next mesh, light point system IDs
    w.zeros(4);
    w.f64(h.earth_major_axis);
    w.f64(h.earth_minor_axis);
    // The length is patched before the long ID is written, so it covers only the header record.
    finish(at);
    // A header ID longer than 7 characters follows as a long ID, then the file comments, then any
    // extra records kept for the header, in that order.
    long_id_and_comments(h.id, true, file.comments);
    // Extra records go through record(), so a body longer than one record continues in
    // continuation records.
    for (const FltRecord &r : file.header_extras) record(r.opcode, r.body);
}

void Writer::color_palette()
{
    // Always a full palette: a reader that takes face colours from codes
    // must find one (OpenSceneGraph crashes without it).
    if (file.colors.size() > 1024) fmt_message(messages, FMT_WARNING, "flt_write: colour palette cut to 1024 entries\n");
    // The record is always 4 + 128 + 4096 = 4228 bytes, whatever the number of colours.
    size_t at = begin(FLT_OP_COLOR_PALETTE);
    w.zeros(128);
    // Missing entries are filled with 0xFFFFFFFF: with 3 colours, entries 3 to 1023 all hold
    // 0xFFFFFFFF. Colours past entry 1023 are dropped.
    for (size_t i = 0; i < 1024; i++) w.u32(i < file.colors.size() ? file.colors[i] : 0xFFFFFFFFu);
    finish(at);
}

void Writer::materials()
{
    for (const FltMaterial &m : file.materials) {
        // One record per material, in file order, each with the four colour arrays written element
        // by element.
        size_t at = begin(FLT_OP_MATERIAL);
        w.i32(m.index);
        w.text(m.name, 12);
        w.u32(m.flags);
        for (float v : m.ambient) w.f32(v);
        for (float v : m.diffuse) w.f32(v);
        for (float v : m.specular) w.f32(v);
        for (float v : m.emissive) w.f32(v);
        w.f32(m.shininess);
        w.f32(m.alpha);
        w.zeros(4);
        finish(at);
    }
}

void Writer::textures()
{
    for (const FltTexture &t : file.textures) {
        // The 199-character limit leaves one byte of the 200-byte name field unused by text.
        if (t.file.size() > 199) fail("texture file name longer than 199 characters", t.file);
        size_t at = begin(FLT_OP_TEXTURE_PALETTE);
        w.text(t.file, 200);
        w.i32(t.pattern);
        w.i32(t.x);
        w.i32(t.y);
        finish(at);
    }
}

static uint16_t vertex_opcode(const FltVertex &v)
{
    // Opcodes from FLT_OP_VERTEX_C to FLT_OP_VERTEX_CT are kept; any other opcode is written as
    // FLT_OP_VERTEX_CNT, the layout with both a normal and a UV.
    return v.opcode >= FLT_OP_VERTEX_C && v.opcode <= FLT_OP_VERTEX_CT ? v.opcode : uint16_t(FLT_OP_VERTEX_CNT);
}

static uint32_t vertex_record_size(uint16_t opcode)
{
    // The sizes follow from the fields written: 4 header + 2 colour name + 2 flags + 24 position +
    // 4 packed colour + 4 colour code = 40. A normal adds 12 plus 4 padding (56), a UV adds 8
    // (48), and both give 64.
    switch (opcode) {
    case FLT_OP_VERTEX_C: return 40;
    case FLT_OP_VERTEX_CN: return 56;
    case FLT_OP_VERTEX_CT: return 48;
    default: return 64;
    }
}

void Writer::vertex_palette()
{
    // With no vertices no palette record is written and vertex_offsets stays empty, so any face
    // vertex index later fails.
    if (file.vertices.empty()) return;
    // The first pass computes every offset and the total before anything is written, because the
    // palette header holds the total. A CNT vertex then a C vertex give offsets 8 and 72 and a
    // total of 112.
    uint64_t total = 8;
    vertex_offsets.reserve(file.vertices.size());
    for (const FltVertex &v : file.vertices) {
        vertex_offsets.push_back(uint32_t(total));
        total += vertex_record_size(vertex_opcode(v));
    }
    // The total goes into an int32 field; summing in uint64 keeps large totals from wrapping
    // before this check.
    if (total > 0x7FFFFFFF) {
        fail("vertex palette larger than 2 GB", "");
        return;
    }
    w.u16(FLT_OP_VERTEX_PALETTE);
    // The palette's own length field covers only its 8-byte header; the i32 after it holds the
    // total that includes every vertex record.
    w.u16(8);
    w.i32(int32_t(total));
    out.reserve(out.size() + total);
    for (const FltVertex &v : file.vertices) {
        uint16_t op = vertex_opcode(v);
        // Each vertex uses the same opcode and size as the first pass, so the stored offsets point
        // at the start of its record.
        w.u16(op);
        w.u16(uint16_t(vertex_record_size(op)));
        w.u16(v.color_name_index);
        w.u16(v.flags);
        for (double c : v.xyz) w.f64(c);
        if (op == FLT_OP_VERTEX_CN || op == FLT_OP_VERTEX_CNT)
            for (float c : v.normal) w.f32(c);
        if (op == FLT_OP_VERTEX_CNT || op == FLT_OP_VERTEX_CT) {
            w.f32(v.uv[0]);
            w.f32(v.uv[1]);
        }
        w.u32(v.packed_color);
        w.i32(v.color_code);
        // The four zero bytes after the colour code bring a normal layout from 52 to 56 bytes, or
        // from 60 to 64.
        if (op == FLT_OP_VERTEX_CN || op == FLT_OP_VERTEX_CNT) w.zeros(4);
    }
}

void Writer::long_id_and_comments(const std::string &name, bool has_id_field,
                                  const std::vector<std::string> &comments)
{
    // Names of up to 7 characters fit the ID field; longer ones (and names of
    // records without an ID field) follow as a long ID.
    if (name.size() > 7 || (!has_id_field && !name.empty())) {
        // The name is cut to 65530 characters so the text and its NUL fit in one record body.
        std::string text = name.substr(0, std::min(name.size(), MAX_RECORD - 5));
        std::vector<uint8_t> body(text.begin(), text.end());
        body.push_back(0);
        while (body.size() % 4) body.push_back(0);
        // Capped at 65531 bytes, so record() never adds a continuation here.
        record(FLT_OP_LONG_ID, std::span<const uint8_t>(body.data(), std::min(body.size(), MAX_RECORD - 4)));
    }
    // One comment record per string, NUL-terminated and not padded: 65530 characters + NUL + 4
    // header = 65535, the largest record.
    for (const std::string &c : comments) {
        if (c.size() > MAX_RECORD - 5) fmt_message(messages, FMT_WARNING, "flt_write: comment cut to one record\n");
        std::string text = c.substr(0, std::min(c.size(), MAX_RECORD - 5));
        std::vector<uint8_t> body(text.begin(), text.end());
        body.push_back(0);
        w.u16(FLT_OP_COMMENT);
        w.u16(uint16_t(body.size() + 4));
        w.bytes(body);
    }
}

void Writer::face_fields(const FltFace &f, bool mesh)
{
    // Offsets as in the face record; the mesh record has 4 reserved bytes
    // after the ID, so every field sits 4 bytes later.
    if (mesh) w.zeros(4);
    w.i32(f.ir_color);
    w.i16(f.priority);
    w.u8(f.draw_type);
    w.u8(f.texture_white);
    w.u16(f.color_name_index);
    w.u16(f.alt_color_name_index);
    w.u8(0);
    w.u8(f.template_mode);
    w.i16(f.detail_texture);
    w.i16(f.texture);
    w.i16(f.material);
    w.i16(f.surface_material);
    w.i16(f.feature_id);
    w.i32(f.ir_material);
    w.u16(f.transparency);
    w.u8(f.lod_generation);
    w.u8(f.line_style);
    w.u32(f.flags);
    w.u8(f.light_mode);
    w.zeros(7);
    w.u32(f.packed_primary);
    w.u32(f.packed_alternate);
    w.i16(f.texture_mapping);
    w.zeros(2);
    w.i32(f.color_code);
    w.i32(f.alt_color_code);
    w.zeros(2);
    // The shader field is filled only when the header revision is 1600 or later; earlier revisions
    // get 0 there.
    w.i16(file.header.revision >= 1600 ? f.shader : int16_t(0));
}

void Writer::node_record(const FltNode &n)
{
    // Each case writes a fixed layout between begin and finish. Raw nodes instead go through
    // record() with their stored opcode.
    switch (n.kind()) {
    case FLT_GROUP: {
        const FltGroup &g = n.group();
        size_t at = begin(FLT_OP_GROUP);
        w.text(n.name, 8);
        w.i16(g.priority);
        w.zeros(2);
        w.u32(g.flags);
        w.i16(g.special1);
        w.i16(g.special2);
        w.i16(g.significance);
        w.u8(uint8_t(g.layer));
        w.zeros(5);
        w.i32(g.loop_count);
        w.f32(g.loop_duration);
        w.f32(g.last_frame_duration);
        finish(at);
        break;
    }
    case FLT_OBJECT: {
        const FltObject &o = n.object();
        size_t at = begin(FLT_OP_OBJECT);
        w.text(n.name, 8);
        w.u32(o.flags);
        w.i16(o.priority);
        w.u16(o.transparency);
        w.i16(o.special1);
        w.i16(o.special2);
        w.i16(o.significance);
        w.zeros(2);
        finish(at);
        break;
    }
    case FLT_FACE: {
        size_t at = begin(FLT_OP_FACE);
        w.text(n.name, 8);
        face_fields(n.face(), false);
        finish(at);
        break;
    }
    case FLT_LOD: {
        const FltLod &l = n.lod();
        size_t at = begin(FLT_OP_LOD);
        w.text(n.name, 8);
        w.zeros(4);
        w.f64(l.switch_in);
        w.f64(l.switch_out);
        w.i16(l.special1);
        w.i16(l.special2);
        w.u32(l.flags);
        for (double c : l.center) w.f64(c);
        w.f64(l.transition_range);
        w.f64(l.significant_size);
        finish(at);
        break;
    }
    case FLT_DOF: {
        const FltDof &d = n.dof();
        // Each range is four doubles, 32 bytes.
        auto range = [&](const FltDofRange &r) { w.f64(r.min); w.f64(r.max); w.f64(r.current); w.f64(r.increment); };
        size_t at = begin(FLT_OP_DOF);
        w.text(n.name, 8);
        w.zeros(4);
        for (double c : d.origin) w.f64(c);
        for (double c : d.x_axis_point) w.f64(c);
        for (double c : d.xy_plane_point) w.f64(c);
        // Translate and scale ranges go out from index 2 down to 0, rotate ranges from 0 up to 2.
        range(d.translate[2]);
        range(d.translate[1]);
        range(d.translate[0]);
        range(d.rotate[0]);
        range(d.rotate[1]);
        range(d.rotate[2]);
        range(d.scale[2]);
        range(d.scale[1]);
        range(d.scale[0]);
        w.u32(d.flags);
        w.zeros(4);
        finish(at);
        break;
    }
    case FLT_SWITCH: {
        const FltSwitch &s = n.switch_();
        // Clamping words per mask to at least 1 keeps the division and modulus below from ever
        // dividing by zero.
        int32_t words = std::max<int32_t>(s.words_per_mask, 1);
        size_t masks = s.masks.size() / size_t(words);
        // The 28 bytes are the header plus the fixed fields. The mask words must split evenly:
        // with 2 words per mask, 6 values give 3 masks and 7 values fail. At most 16376 mask words
        // are accepted.
        if (28 + s.masks.size() * 4 > MAX_RECORD || s.masks.size() % size_t(words)) {
            fail("switch masks do not fit one record or do not match words per mask", n.name);
            // On failure no switch record is written at all.
            return;
        }
        size_t at = begin(FLT_OP_SWITCH);
        w.text(n.name, 8);
        w.zeros(4);
        w.u32(s.current_mask);
        w.i32(int32_t(masks));
        w.i32(words);
        for (uint32_t m : s.masks) w.u32(m);
        finish(at);
        break;
    }
    case FLT_EXTERNAL_REF: {
        const FltExternalRef &e = n.external_ref();
        if (e.file.size() > 199) fail("external reference file name longer than 199 characters", n.name);
        size_t at = begin(FLT_OP_EXTERNAL_REF);
        // The external reference record has no 8-byte ID, so the node name goes out only as a long
        // ID from ancillaries.
        w.text(e.file, 200);
        w.zeros(4);
        w.u32(e.flags);
        w.i16(e.view_as_bbox);
        w.zeros(2);
        finish(at);
        break;
    }
    case FLT_INSTANCE_DEF:
    case FLT_INSTANCE_REF: {
        bool def = n.kind() == FLT_INSTANCE_DEF;
        size_t at = begin(def ? FLT_OP_INSTANCE_DEF : FLT_OP_INSTANCE_REF);
        // Instance records hold two zero bytes and the instance number, and no name.
        w.zeros(2);
        w.i16(def ? std::get<FltInstanceDef>(n.body).number : std::get<FltInstanceRef>(n.body).number);
        finish(at);
        break;
    }
    case FLT_MESH: {
        size_t at = begin(FLT_OP_MESH);
        w.text(n.name, 8);
        // The mesh uses the same attribute layout as a face, shifted 4 bytes by face_fields.
        face_fields(n.mesh().attributes, true);
        finish(at);
        break;
    }
    case FLT_LIGHT_POINT: {
        const FltLightPoint &p = n.light_point();
        size_t at = begin(FLT_OP_LIGHT_POINT);
        w.text(n.name, 8);
        w.i16(p.surface_material);
        w.i16(p.feature_id);
        w.u32(p.back_color);
        w.i32(p.display_mode);
        w.f32(p.intensity_front);
        w.f32(p.intensity_back);
        w.f32(p.min_defocus);
        w.f32(p.max_defocus);
        w.i32(p.fading_mode);
        w.i32(p.fog_punch_mode);
        w.i32(p.directional_mode);
        w.i32(p.range_mode);
        w.f32(p.min_pixel_size);
        w.f32(p.max_pixel_size);
        w.f32(p.actual_size);
        w.f32(p.falloff_pixel_size);
        w.f32(p.falloff_exponent);
        w.f32(p.falloff_scalar);
        w.f32(p.falloff_clamp);
        w.f32(p.fog_scalar);
        w.zeros(4);
        w.f32(p.size_threshold);
        w.i32(p.directionality);
        w.f32(p.lobe_horizontal);
        w.f32(p.lobe_vertical);
        w.f32(p.lobe_roll);
        w.f32(p.directional_falloff);
        w.f32(p.directional_ambient);
        w.f32(p.period);
        w.f32(p.phase_delay);
        w.f32(p.enabled_period);
        w.f32(p.significance);
        w.i32(p.draw_order);
        w.u32(p.flags);
        for (float c : p.axis) w.f32(c);
        finish(at);
        break;
    }
    case FLT_INDEXED_LIGHT_POINT: {
        const auto &p = std::get<FltIndexedLightPoint>(n.body);
        size_t at = begin(FLT_OP_INDEXED_LIGHT_POINT);
        w.text(n.name, 8);
        w.i32(p.appearance);
        w.i32(p.animation);
        w.i32(p.draw_order);
        finish(at);
        break;
    }
    case FLT_LIGHT_POINT_SYSTEM: {
        const auto &s = std::get<FltLightPointSystem>(n.body);
        size_t at = begin(FLT_OP_LIGHT_POINT_SYSTEM);
        w.text(n.name, 8);
        w.f32(s.intensity);
        w.i32(s.animation_state);
        w.u32(s.flags);
        finish(at);
        break;
    }
    case FLT_LIGHT_SOURCE: {
        const auto &s = std::get<FltLightSource>(n.body);
        size_t at = begin(FLT_OP_LIGHT_SOURCE);
        w.text(n.name, 8);
        w.zeros(4);
        w.i32(s.palette_index);
        w.zeros(4);
        w.u32(s.flags);
        w.zeros(4);
        for (double c : s.position) w.f64(c);
        w.f32(s.yaw);
        w.f32(s.pitch);
        finish(at);
        break;
    }
    case FLT_RAW_NODE: {
        const auto &r = std::get<FltRawNode>(n.body);
        // The stored body is written unchanged; if it is longer than one record, it continues in
        // continuation records.
        record(r.opcode, r.body);
        break;
    }
    }
}

// Records without an 8-byte ID field carry their name only as a long ID.
static bool has_id_field(const FltNode &n)
{
    // These three kinds are written without w.text(n.name, 8), so long_id_and_comments writes any
    // non-empty name of theirs as a long ID.
    switch (n.kind()) {
    case FLT_EXTERNAL_REF:
    case FLT_INSTANCE_DEF:
    case FLT_INSTANCE_REF: return false;
    default: return true;
    }
}

void Writer::ancillaries(const FltNode &n)
{
    if (n.kind() == FLT_MESH) {
        // The local vertex pool directly follows its mesh.
        const FltVertexPool &p = n.mesh().pool;
        // The pool body is built in its own buffer so that record() can split it into
        // continuations once its full size is known.
        std::vector<uint8_t> body;
        ByteWriter b{body, true};
        b.u32(p.count);
        b.u32(p.mask);
        int layers = 0;
        // Counts the set bits among the eight UV layer bits, 0x08000000 down to 0x00100000.
        for (int k = 0; k < 8; k++)
            if (p.mask & (0x08000000u >> k)) layers++;
        // Each array must match the count for the attributes the mask selects. uvs must hold
        // exactly 2 * layers * count values, so it must be empty when no layer bit is set.
        bool sizes_ok = (!(p.mask & 0x80000000u) || p.positions.size() == 3 * size_t(p.count)) &&
                        (!(p.mask & 0x60000000u) || p.colors.size() == p.count) &&
                        (!(p.mask & 0x10000000u) || p.normals.size() == 3 * size_t(p.count)) &&
                        p.uvs.size() == size_t(2 * layers) * p.count;
        if (!sizes_ok) {
            fail("local vertex pool arrays do not match its count and mask", n.name);
            return;
        }
        // Attributes are interleaved per vertex: 3 doubles of position, one colour word when
        // either colour bit is set, 3 floats of normal, then u and v per layer. With positions,
        // normals, one UV layer and count 3, each vertex takes 44 bytes and the body 140.
        for (uint32_t i = 0; i < p.count; i++) {
            if (p.mask & 0x80000000u)
                for (int c = 0; c < 3; c++) b.f64(p.positions[3 * i + c]);
            if (p.mask & 0x60000000u) b.u32(p.colors[i]);
            if (p.mask & 0x10000000u)
                for (int c = 0; c < 3; c++) b.f32(p.normals[3 * i + c]);
            for (int l = 0; l < layers; l++) {
                // uvs is vertex-major: layer l of vertex i starts at index (i * layers + l) * 2.
                b.f32(p.uvs[(size_t(i) * layers + l) * 2]);
                b.f32(p.uvs[(size_t(i) * layers + l) * 2 + 1]);
            }
        }
        record(FLT_OP_LOCAL_VERTEX_POOL, body);
    }
    // After the pool come the long ID and comments, then the matrix, replicate and extra records,
    // all before the node's push.
    long_id_and_comments(n.name, has_id_field(n), n.comments);
    if (!n.matrix.empty()) {
        if (n.matrix.size() != 16) {
            fail("matrix is not 16 values", n.name);
        } else {
            w.u16(FLT_OP_MATRIX);
            // 68 = 4 header bytes + 16 floats.
            w.u16(68);
            for (float v : n.matrix) w.f32(v);
        }
    }
    // Written only for a non-zero count, as an 8-byte record: the count and 2 padding bytes.
    if (n.replicate) {
        w.u16(FLT_OP_REPLICATE);
        w.u16(8);
        w.i16(n.replicate);
        w.zeros(2);
    }
    for (const FltRecord &r : n.extras) record(r.opcode, r.body);
}

void Writer::vertex_list(const std::vector<uint32_t> &vertices, const std::vector<uint32_t> &morph,
                         const std::string &node_name)
{
    // All indices are checked before anything is written, so a failing list leaves no partial
    // vertex-list record.
    for (uint32_t v : vertices)
        if (v >= vertex_offsets.size()) {
            fail("vertex index outside the vertex palette", node_name);
            return;
        }
    // A non-empty morph list replaces the plain vertex list; each entry pairs a vertex's offset
    // with its morph vertex's offset.
    if (!morph.empty()) {
        if (morph.size() != vertices.size()) {
            fail("morph vertex list does not pair with the vertex list", node_name);
            return;
        }
        for (uint32_t v : morph)
            if (v >= vertex_offsets.size()) {
                fail("morph vertex index outside the vertex palette", node_name);
                return;
            }
        // 8191 pairs per record, each record 4 + 8 * 8191 = 65532 bytes; 20000 pairs go out as
        // 8191, 8191 and 3618.
        for (size_t start = 0; start < vertices.size(); start += MAX_VERTEX_LIST / 2) {
            size_t n = std::min(vertices.size() - start, MAX_VERTEX_LIST / 2);
            w.u16(FLT_OP_MORPH_VERTEX_LIST);
            w.u16(uint16_t(4 + 8 * n));
            for (size_t i = 0; i < n; i++) {
                w.u32(vertex_offsets[vertices[start + i]]);
                w.u32(vertex_offsets[morph[start + i]]);
            }
        }
        return;
    }
    // Lists longer than one record are split; readers append them.
    for (size_t start = 0; start < vertices.size(); start += MAX_VERTEX_LIST) {
        size_t n = std::min(vertices.size() - start, MAX_VERTEX_LIST);
        w.u16(FLT_OP_VERTEX_LIST);
        w.u16(uint16_t(4 + 4 * n));
        for (size_t i = 0; i < n; i++) w.u32(vertex_offsets[vertices[start + i]]);
    }
}

void Writer::node(const FltNode &n, int depth)
{
    // The depth limit bounds the recursion; top-level nodes start at depth 1, so 1000 levels are
    // accepted.
    if (depth > 1000) {
        fail("tree nested too deeply", n.name);
        return;
    }
    // The record comes first and then its ancillaries, so the pool, long ID, matrix and extra
    // records directly follow the node record.
    node_record(n);
    ancillaries(n);
    const std::vector<uint32_t> *vertices = nullptr;
    const std::vector<uint32_t> *morph = nullptr;
    // Light points have no morph list; this shared empty vector lets vertex_list take both lists
    // by reference.
    static const std::vector<uint32_t> none;
    switch (n.kind()) {
    case FLT_FACE: vertices = &n.face().vertices; morph = &n.face().morph_vertices; break;
    case FLT_LIGHT_POINT: vertices = &n.light_point().vertices; morph = &none; break;
    case FLT_INDEXED_LIGHT_POINT: vertices = &std::get<FltIndexedLightPoint>(n.body).vertices; morph = &none; break;
    default: break;
    }
    bool primitives = n.kind() == FLT_MESH && !n.mesh().primitives.empty();
    bool has_vertices = vertices && !vertices->empty();
    // A push is written only when the block will hold something, so a leaf without vertices or
    // primitives has no push/pop.
    if (has_vertices || primitives || !n.children.empty()) {
        control(FLT_OP_PUSH);
        if (has_vertices) vertex_list(*vertices, *morph, n.name);
        if (primitives) {
            for (const FltMeshPrimitive &p : n.mesh().primitives) {
                // Index sizes other than 1 or 2 are written as 4.
                uint16_t size = p.index_size == 1 || p.index_size == 2 ? p.index_size : 4;
                uint32_t limit = size == 1 ? 0xFFu : size == 2 ? 0xFFFFu : 0xFFFFFFFFu;
                std::vector<uint8_t> body;
                ByteWriter b{body, true};
                b.i16(p.type);
                b.u16(size);
                b.u32(uint32_t(p.indices.size()));
                for (uint32_t i : p.indices) {
                    // Every index must fit the chosen size and lie inside the mesh's pool; the
                    // loop stops at the first bad one.
                    if (i > limit || i >= n.mesh().pool.count) {
                        fail("mesh primitive index outside the vertex pool or its index size", n.name);
                        break;
                    }
                    if (size == 1) b.u8(uint8_t(i));
                    else if (size == 2) b.u16(uint16_t(i));
                    else b.u32(i);
                }
                // Three 2-byte indices give a body of 8 + 6 = 14 bytes.
                record(FLT_OP_MESH_PRIMITIVE, body);
            }
        }
        // Children come after the vertex list and primitives, inside the same push.
        for (const FltNode &c : n.children) node(c, depth + 1);
        control(FLT_OP_POP);
    }
    // Subfaces get their own subface block after the node's pop.
    if (!n.subfaces.empty()) {
        control(FLT_OP_PUSH_SUBFACE);
        for (const FltNode &s : n.subfaces) node(s, depth + 1);
        control(FLT_OP_POP_SUBFACE);
    }
}

} // namespace

int flt_write(const FltFile &file, std::vector<uint8_t> *out, FmtMessages *messages)
{
    // Cleared first, so every -1 return leaves the buffer empty.
    out->clear();
    // Revisions below 1510 are rejected before anything is written.
    if (file.header.revision < 1510) {
        fmt_message(messages, FMT_ERROR, "flt_write: revision %d not written (15.1 or later only)\n",
                    file.header.revision);
        return -1;
    }
    Writer wr{file, *out, messages};
    wr.header();
    wr.color_palette();
    wr.materials();
    wr.textures();
    // Extra palettes kept as raw records go before the vertex palette, in their stored order.
    for (const FltRecord &r : file.palettes) wr.record(r.opcode, r.body);
    wr.vertex_palette();
    if (!file.nodes.empty()) {
        // All top-level nodes share one push/pop pair.
        wr.control(FLT_OP_PUSH);
        for (const FltNode &n : file.nodes) wr.node(n, 1);
        wr.control(FLT_OP_POP);
    }
    // Any fail during writing throws away the partial output.
    if (!wr.ok) {
        out->clear();
        return -1;
    }
    return 0;
}
