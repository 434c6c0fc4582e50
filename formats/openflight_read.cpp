// OpenFlight reader: record framing (continuations joined, lengths checked),
// the push/pop tree, palettes, every vertex record kind and the node records
// of revisions 11 to 16.x. Fields beyond a record's stored length read as
// absent ("none" values), so shorter records of older revisions work. Nothing
// is read outside the given bytes.
#include "formats/bytes.h"
#include "formats/openflight.h"

#include <algorithm>
#include <set>

namespace {

// Turns a byte span into an FltFile. run checks the leading header record, then pulls records one
// at a time through next_record, which frames them, checks lengths and joins continuation bodies,
// and hands each to dispatch. dispatch routes by opcode to the palette, vertex, tree and node
// readers. Node readers call add_node, which appends to the list on top of the push/pop stack and
// makes the node current, so the ancillary records, vertex lists and pushes that follow attach to
// it. While a vertex palette is open, vertex offsets are remembered so later vertex lists can turn
// offsets into indices; problems go to messages, fatal ones set damaged and finished, and finish
// reports what the end of the data leaves open.
constexpr size_t MAX_DEPTH = 512;

// Opcodes the tree treats as node records although the form does not model them.
bool is_unmodelled_node(uint16_t op)
{
    switch (op) {
    case 55: case 87: case 91: case 92: case 95: case 98: case 100: case 115: case 126: case 127:
        return true;
    default:
        return false;
    }
}

// Opcodes whose bodies dispatch stores whole in out->palettes, in file order, without parsing
// them.
bool is_palette(uint16_t op)
{
    switch (op) {
    case 65: case 83: case 90: case 93: case 97: case 102: case 112: case 114:
    case 128: case 129: case 133: case 148:
        return true;
    default:
        return false;
    }
}

// Two opcode ranges. Opcodes from FLT_OP_VERTEX_C up take the first branch of vertex, which reads
// 64-bit coordinates; the older range takes its integer branch. While a palette is open, any
// opcode outside both ranges closes it (see dispatch).
bool is_vertex_record(uint16_t op)
{
    return (op >= FLT_OP_VERTEX_C && op <= FLT_OP_VERTEX_CT) ||
           (op >= FLT_OP_OLD_VERTEX && op <= FLT_OP_OLD_VERTEX_COLOR_NORMAL);
}

// One pushed level of the tree. push and push subface add one; pop and pop subface remove the top
// one and make its owner current again. When no node precedes a push, a copy of the present level
// is pushed, so both levels fill the same list.
struct Level {
    std::vector<FltNode> *list;     // where nodes of this level go
    FltNode *owner;                 // the node whose children (or subfaces) these are; null at the root
    bool subfaces = false;          // a push subface level: its owner takes no vertices from it
};

// State for one read. bytes must outlive the Reader, because the body spans handed to dispatch
// point into bytes or into joined.
struct Reader {
    std::span<const uint8_t> bytes;
    std::string name;
    FltFile *out;
    FmtMessages *messages;

    // Offset of the next record in bytes; next_record advances it past the record and past any
    // continuations joined to it.
    size_t pos = 0;
    // Counts physical records, continuations included, for the record numbers in messages; the
    // first record is 1.
    int record_no = 0;
    // Replaced by the header's value; the colour palette, texture and face readers choose their
    // layouts by it.
    int32_t revision = 1580;
    // damaged makes run return -1. finished stops the record loop and is set by fatal errors or by
    // the pop that closes the root level.
    bool damaged = false;
    bool finished = false;

    std::vector<Level> stack{};
    FltNode *current = nullptr;     // last node record at this level (target of ancillaries and push)
    bool header_current = true;     // ancillaries go to the header

    // Vertex palette: byte offsets of its vertices (ascending) and their indices.
    std::vector<uint32_t> palette_offsets{};
    std::vector<uint32_t> palette_indices{};
    // Offset of the vertex palette record itself; vertex offsets are stored relative to it, which
    // is the measure vertex lists use.
    size_t palette_start = 0;
    bool in_palette = false;
    // Length the palette record declares, compared with what its vertex records take once the
    // palette ends.
    int32_t palette_declared = 0;

    // Vertex lists naming offsets that are not palette vertices: their
    // faces are dropped whole and counted in one message at the end.
    int dropped_faces = 0;
    // Record number and failing offset of the first dropped face, kept for the single summary
    // warning in finish.
    int first_bad_record = 0;
    uint32_t first_bad_offset = 0;
    const FltNode *dropped_holder = nullptr;  // the node whose list was dropped last

    // Unknown opcodes already warned about, so each one is reported only once.
    std::set<int> reported_unknown{};
    // Reused for every continued record, so a body span from next_record is valid only until the
    // next call. Bodies that must outlive that call are copied first.
    std::vector<uint8_t> joined{};    // body with continuations appended

    int run();
    void end_palette(size_t end);
    void finish();
    bool next_record(uint16_t *opcode, std::span<const uint8_t> *body, size_t *start);
    void dispatch(uint16_t op, std::span<const uint8_t> body, size_t start);
    void fail_mid_record();

    void header(FieldReader r);
    void color_palette(FieldReader r);
    void old_material_palette(FieldReader r);
    void material(FieldReader r);
    void texture(FieldReader r);
    void vertex(uint16_t op, FieldReader r, size_t start);
    void vertex_list(FieldReader r, bool morph);
    void push();
    void pop(bool subface);
    void extension_block(std::span<const uint8_t> first_body);
    FltNode &add_node(FltBody body, std::string node_name);
    void node(uint16_t op, FieldReader r);
    void ancillary(uint16_t op, std::span<const uint8_t> body);
    void extra(uint16_t op, std::span<const uint8_t> body);
    FltNode *ancillary_node();
    std::vector<FltRecord> *extras_target();
    FltNode *vertex_holder();
    std::vector<uint32_t> *vertex_target(std::vector<uint32_t> **morph);
    void local_vertex_pool(FieldReader r);
    void mesh_primitive(FieldReader r);
};

// Fatal case: the bytes left are fewer than a record's opcode and length, or fewer than its
// declared length. Both flags are set, so run stops and returns -1.
void Reader::fail_mid_record()
{
    fmt_message(messages, FMT_ERROR, "mgl_file_read_record: file: %s: record %d: file ends in the middle of record\n",
                name.c_str(), record_no);
    damaged = true;
    finished = true;
}

// Reads the next record, joining continuation records to it.
bool Reader::next_record(uint16_t *opcode, std::span<const uint8_t> *body, size_t *start)
{
    // Once finished, nothing more is read, even if bytes remain.
    if (finished || pos >= bytes.size()) return false;
    // Fewer than 4 bytes cannot hold an opcode and a length. They still count as a record, so the
    // message names its number.
    if (bytes.size() - pos < 4) {
        record_no++;
        fail_mid_record();
        return false;
    }
    record_no++;
    uint16_t op = load_be16(&bytes[pos]);
    uint16_t len = load_be16(&bytes[pos + 2]);
    // A pop written little-endian (seen at the end of an old model).
    if (op == 0x0B00 && len == 0x0400) {
        op = FLT_OP_POP;
        len = 4;
    }
    // A length below 4 would not move pos past the opcode and length; with a length of 0 the loop
    // would read the same bytes again. Such a record therefore ends reading as damage.
    if (len < 4) {
        fmt_message(messages, FMT_ERROR, "mgl_file_read_record: file: %s: record %d: invalid record length %u\n",
                    name.c_str(), record_no, unsigned(len));
        damaged = true;
        finished = true;
        return false;
    }
    // The declared length runs past the data, e.g. 100 bytes left and a length of 120.
    if (bytes.size() - pos < len) {
        fail_mid_record();
        return false;
    }
    *start = pos;
    *opcode = op;
    *body = bytes.subspan(pos + 4, len - 4);
    pos += len;
    // Continuation records append their bodies to this record's.
    bool continued = false;
    // Only whole continuations are joined. One that is too short or runs past the data stops the
    // loop and is read as its own record on the next call, where it is reported as an invalid
    // length or a record cut off.
    while (bytes.size() - pos >= 4 && load_be16(&bytes[pos]) == FLT_OP_CONTINUATION) {
        uint16_t clen = load_be16(&bytes[pos + 2]);
        if (clen < 4 || bytes.size() - pos < clen) break;
        if (!continued) {
            // The first continuation copies the record's own body into joined, and later ones
            // append after it. Example: a 24-byte record followed by a 12-byte continuation gives
            // a 20 + 8 = 28-byte body.
            joined.assign(body->begin(), body->end());
            continued = true;
        }
        joined.insert(joined.end(), bytes.begin() + pos + 4, bytes.begin() + pos + clen);
        pos += clen;
        record_no++;
    }
    if (continued) *body = std::span<const uint8_t>(joined);
    return true;
}

int Reader::run()
{
    uint16_t op;
    std::span<const uint8_t> body;
    size_t start;
    // The first record must be a header; otherwise nothing is read and out stays empty.
    if (bytes.size() < 4 || load_be16(&bytes[0]) != FLT_OP_HEADER) {
        fmt_message(messages, FMT_ERROR, "Multigen file does not begin with header record\n");
        return -1;
    }
    while (!finished && next_record(&op, &body, &start)) dispatch(op, body, start);
    // finish runs even after a fatal error, so its warnings and the count of dropped faces still
    // appear.
    finish();
    // out keeps whatever was read before the damage; only the return value tells the caller that
    // it is incomplete.
    if (damaged) {
        fmt_message(messages, FMT_ERROR, "mglink: Unable to complete reading of file:\n");
        fmt_message(messages, FMT_ERROR, "    %s\n", name.c_str());
        return -1;
    }
    return 0;
}

// The palette ends at `end` (the next record, or the end of the data): its
// declared length is compared with what its records take.
void Reader::end_palette(size_t end)
{
    in_palette = false;
    // actual counts from the palette record's own start, so it includes the palette record's
    // length. A negative declared length never matches and is always reported.
    size_t actual = end - palette_start;
    if (palette_declared >= 0 && size_t(palette_declared) == actual) return;
    fmt_message(messages, FMT_WARNING, "%s: vertex palette declares %d bytes, its records take %zu\n", name.c_str(),
                palette_declared, actual);
}

// What the end of the data says: a file cut short inside its palette or
// before the pop that closes its tree is damaged; dropped faces are counted.
void Reader::finish()
{
    // A palette cut short is fatal only when its declared positive length exceeds what was read.
    // Otherwise end_palette compares the lengths and at most warns.
    if (in_palette && !damaged && palette_declared > 0 && size_t(palette_declared) > pos - palette_start) {
        fmt_message(messages, FMT_ERROR, "%s: file ends inside its vertex palette (%zu of its %d bytes)\n",
                    name.c_str(), pos - palette_start, palette_declared);
        damaged = true;
    } else if (in_palette) {
        end_palette(pos);
    }
    // finished is set by the closing pop, so data that ends with levels still open, and without an
    // earlier fatal error, is damaged. Data with no push at all ends with an empty stack and is
    // accepted.
    if (!finished && !damaged && !stack.empty()) {
        fmt_message(messages, FMT_ERROR, "%s: file ends inside %zu pushed levels: it was cut short\n", name.c_str(),
                    stack.size());
        damaged = true;
    }
    if (dropped_faces > 0)
        fmt_message(messages, FMT_WARNING,
                    "%s: %d faces dropped: their vertex lists name offsets that are not vertices of the palette "
                    "(first: record %d, offset %u)\n",
                    name.c_str(), dropped_faces, first_bad_record, first_bad_offset);
}

void Reader::dispatch(uint16_t op, std::span<const uint8_t> body, size_t start)
{
    FieldReader r{body, true};
    // Field offsets below are record offsets (opcode at 0): r reads body
    // offsets, so every record-relative offset is shifted by 4.
    if (in_palette && !is_vertex_record(op)) end_palette(start);
    switch (op) {
    case FLT_OP_HEADER:
        // Only the record numbered 1 fills out->header; any later header record is kept as an
        // extra of the node it follows.
        if (record_no == 1) header(r);
        else extra(op, body);
        return;
    case FLT_OP_PUSH: push(); return;
    case FLT_OP_POP: pop(false); return;
    case FLT_OP_PUSH_SUBFACE: {
        // Subfaces belong to whatever node was read just before the push subface. With no node, or
        // at MAX_DEPTH, a copy of the present level (or the root level) is pushed instead, so the
        // matching pop subface still balances.
        FltNode *owner = header_current ? nullptr : current;
        if (!owner || stack.size() >= MAX_DEPTH) {
            fmt_message(messages, FMT_WARNING, "%s: record %d: push subface without a face\n", name.c_str(), record_no);
            stack.push_back(stack.empty() ? Level{&out->nodes, nullptr} : stack.back());
        } else {
            stack.push_back({&owner->subfaces, owner, true});
        }
        // As after push, the records that follow start a fresh level: there is no current node,
        // and ancillaries no longer go to the header.
        current = nullptr;
        header_current = false;
        return;
    }
    case FLT_OP_POP_SUBFACE: pop(true); return;
    case FLT_OP_PUSH_EXTENSION: extension_block(body); return;
    case FLT_OP_POP_EXTENSION:
    case 122: case 123:             // push/pop attribute: the records between are ordinary
        return;
    case FLT_OP_CONTINUATION:       // not after a record: nothing to continue
        return;
    case FLT_OP_COLOR_PALETTE: color_palette(r); return;
    case FLT_OP_OLD_MATERIAL_PALETTE: old_material_palette(r); return;
    case FLT_OP_MATERIAL: material(r); return;
    case FLT_OP_TEXTURE_PALETTE: texture(r); return;
    case FLT_OP_VERTEX_PALETTE:
        // A new palette replaces the offset map of any earlier one, so later vertex lists resolve
        // only against this palette.
        palette_offsets.clear();
        palette_indices.clear();
        palette_start = start;
        // The first body field is the palette's declared byte length, including the palette record
        // itself (see end_palette).
        palette_declared = r.i32(0);
        in_palette = true;
        // The declared length bounds the vertex count (the smallest vertex
        // record is 40 bytes): room is made once instead of growing.
        if (palette_declared > 0 && size_t(palette_declared) <= bytes.size()) {
            // Example: 4000 declared bytes reserve room for at most 100 vertices. A declared
            // length larger than the whole data reserves nothing.
            size_t most = size_t(palette_declared) / 40;
            palette_offsets.reserve(most);
            palette_indices.reserve(most);
            out->vertices.reserve(out->vertices.size() + most);
        }
        return;
    case FLT_OP_VERTEX_LIST: vertex_list(r, false); return;
    case FLT_OP_MORPH_VERTEX_LIST: vertex_list(r, true); return;
    case FLT_OP_LOCAL_VERTEX_POOL: local_vertex_pool(r); return;
    case FLT_OP_MESH_PRIMITIVE: mesh_primitive(r); return;
    default: break;
    }
    // The checks run in this order: vertex ranges, palettes, modelled nodes, then unmodelled
    // nodes. Whatever matches none of them is treated as an ancillary of the current node.
    if (is_vertex_record(op)) {
        vertex(op, r, start);
        return;
    }
    if (is_palette(op)) {
        out->palettes.push_back({op, std::vector<uint8_t>(body.begin(), body.end())});
        return;
    }
    switch (op) {
    case FLT_OP_GROUP: case FLT_OP_OLD_LOD: case FLT_OP_OBJECT: case FLT_OP_FACE: case FLT_OP_DOF:
    case FLT_OP_INSTANCE_REF: case FLT_OP_INSTANCE_DEF: case FLT_OP_EXTERNAL_REF: case FLT_OP_LOD:
    case FLT_OP_MESH: case FLT_OP_SWITCH: case FLT_OP_LIGHT_SOURCE: case FLT_OP_LIGHT_POINT:
    case FLT_OP_INDEXED_LIGHT_POINT: case FLT_OP_LIGHT_POINT_SYSTEM:
        node(op, r);
        return;
    default:
        break;
    }
    if (is_unmodelled_node(op)) {
        // Unmodelled nodes keep their whole body but still join the tree, so pushes and
        // ancillaries after them attach to them. Their name is the first 8 body bytes.
        FltRawNode raw{op, std::vector<uint8_t>(body.begin(), body.end())};
        add_node(std::move(raw), r.text(0, 8));
        return;
    }
    ancillary(op, body);
}

void Reader::header(FieldReader r)
{
    // All offsets here are body offsets. The revision is stored both in the header and in the
    // Reader, where later records read it; because run requires the header first, it is set before
    // any of them.
    FltHeader &h = out->header;
    h.id = r.text(0, 8);
    h.revision = revision = r.i32(8);
    h.edit_revision = r.i32(12);
    h.date = r.text(16, 32);
    // The first branch of vertex scales integer coordinates by this value.
    h.unit_multiplier = r.i16(56, 1);
    h.units = r.u8(58);
    h.texture_white = r.u8(59);
    h.flags = r.u32(60);
    h.projection = r.i32(88);
    h.vertex_storage = r.i16(122, 1);
    h.origin = r.i32(124);
    h.sw_x = r.f64(128);
    h.sw_y = r.f64(136);
    h.delta_x = r.f64(144);
    h.delta_y = r.f64(152);
    h.sw_lat = r.f64(184);
    h.sw_lon = r.f64(192);
    h.ne_lat = r.f64(200);
    h.ne_lon = r.f64(208);
    h.origin_lat = r.f64(216);
    h.origin_lon = r.f64(224);
    h.lambert_upper_lat = r.f64(232);
    h.lambert_lower_lat = r.f64(240);
    h.ellipsoid = r.i32(264);
    h.utm_zone = r.i16(272);
    h.delta_z = r.f64(280);
    h.radius = r.f64(288);
    h.earth_major_axis = r.f64(304);
    h.earth_minor_axis = r.f64(312);
}

// True only for revisions of 13 or below.
static bool old_style(int32_t revision) { return revision < 1420 && revision <= 13; }

void Reader::color_palette(FieldReader r)
{
    // A later colour palette replaces the earlier one rather than adding to it.
    out->colors.clear();
    out->old_fixed_colors.clear();
    // Old palettes store each colour as three 16-bit components. Each is clamped to 255 before
    // flt_abgr packs it, e.g. 300 becomes 255 and 128 stays 128.
    auto rgb16 = [&](size_t off) {
        auto c = [&](size_t o) { return uint8_t(std::min<uint16_t>(r.u16(o), 255)); };
        return flt_abgr(c(off), c(off + 2), c(off + 4));
    };
    if (old_style(revision)) {
        // Up to 32 colours of 6 bytes, then up to 56 fixed colours from offset 192, just after the
        // 32. r.has stops each loop at the first colour the record does not hold whole.
        for (size_t i = 0; i < 32 && r.has(i * 6, 6); i++) out->colors.push_back(rgb16(i * 6));
        for (size_t i = 0; i < 56 && r.has(192 + i * 6, 6); i++) out->old_fixed_colors.push_back(rgb16(192 + i * 6));
        return;
    }
    // Newer palettes hold up to 1024 32-bit colours from body offset 128, kept as stored.
    for (size_t i = 0; i < 1024 && r.has(128 + 4 * i, 4); i++) out->colors.push_back(r.u32(128 + 4 * i));
}

void Reader::old_material_palette(FieldReader r)
{
    // Up to 64 entries of 184 bytes. Only entries the body holds whole are read, and each takes
    // its position as its index. Example: a 400-byte body yields 2 materials.
    for (int i = 0; i < 64 && r.has(size_t(i) * 184, 184); i++) {
        size_t o = size_t(i) * 184;
        FltMaterial m;
        m.index = i;
        for (int c = 0; c < 3; c++) {
            m.ambient[c] = r.f32(o + 4 * c);
            m.diffuse[c] = r.f32(o + 12 + 4 * c);
            m.specular[c] = r.f32(o + 24 + 4 * c);
            m.emissive[c] = r.f32(o + 36 + 4 * c);
        }
        m.shininess = r.f32(o + 48);
        m.alpha = r.f32(o + 52, 1);
        m.flags = r.u32(o + 56);
        m.name = r.text(o + 60, 12);
        out->materials.push_back(std::move(m));
    }
}

// Each material record adds one material carrying the index it stores itself. These records and
// the old palette append to the same list.
void Reader::material(FieldReader r)
{
    FltMaterial m;
    m.index = r.i32(0);
    m.name = r.text(4, 12);
    m.flags = r.u32(16);
    for (int c = 0; c < 3; c++) {
        m.ambient[c] = r.f32(20 + 4 * c);
        m.diffuse[c] = r.f32(32 + 4 * c);
        m.specular[c] = r.f32(44 + 4 * c);
        m.emissive[c] = r.f32(56 + 4 * c);
    }
    m.shininess = r.f32(68);
    m.alpha = r.f32(72, 1);
    out->materials.push_back(std::move(m));
}

void Reader::texture(FieldReader r)
{
    FltTexture t;
    // File names take 80 bytes before revision 14 and 200 from then on, and the pattern index, x
    // and y follow directly. Example: with a 200-byte name, the pattern is read at 200 and y at
    // 208.
    size_t name_len = revision < 14 ? 80 : 200;
    t.file = r.text(0, name_len);
    t.pattern = r.i32(name_len);
    t.x = r.i32(name_len + 4);
    t.y = r.i32(name_len + 8);
    out->textures.push_back(std::move(t));
}

void Reader::vertex(uint16_t op, FieldReader r, size_t start)
{
    FltVertex v;
    v.opcode = op;
    // Opcodes from FLT_OP_VERTEX_C up take this branch; the rest of is_vertex_record's set uses
    // the integer layout in the else branch.
    if (op >= FLT_OP_VERTEX_C) {
        // Offsets are body offsets (record offset - 4).
        size_t packed = 0, code = 0;
        v.flags = r.u16(2);
        for (int c = 0; c < 3; c++) v.xyz[c] = r.f64(4 + 8 * c);
        // Each kind puts its packed colour right after its last field and the 32-bit colour code 4
        // bytes after that. Example: for colour-normal-texture, the normal is at 28 to 39, the uv
        // at 40 to 47, the packed colour at 48 and the code at 52.
        switch (op) {
        case FLT_OP_VERTEX_C: packed = 28; code = 32; break;
        case FLT_OP_VERTEX_CN:
            for (int c = 0; c < 3; c++) v.normal[c] = r.f32(28 + 4 * c);
            packed = 40; code = 44;
            break;
        case FLT_OP_VERTEX_CNT:
            for (int c = 0; c < 3; c++) v.normal[c] = r.f32(28 + 4 * c);
            v.uv[0] = r.f32(40);
            v.uv[1] = r.f32(44);
            packed = 48; code = 52;
            break;
        default:
            v.uv[0] = r.f32(28);
            v.uv[1] = r.f32(32);
            packed = 36; code = 40;
            break;
        }
        v.packed_color = r.u32(packed);
        // Whether the record is long enough for the 32-bit code decides the layout. A full record
        // also keeps the 16-bit field at body offset 0, as a colour name index.
        if (r.has(code, 4)) {
            v.color_name_index = r.u16(0);
            v.color_code = r.i32(code);
        } else {
            // 14.2 records: the colour code is the 16-bit field at offset 4.
            v.color_code = r.u16(0);
        }
    } else {
        // Integer coordinates in database units, scaled by the unit multiplier.
        int16_t mult = out->header.unit_multiplier;
        auto coord = [&](size_t off) {
            double c = r.i32(off);
            // Positive multipliers scale up and negative ones divide: 1000 with 3 gives 3000, with
            // -10 gives 100. A multiplier of 0 leaves the value as stored.
            if (mult > 0) return c * mult;
            if (mult < 0) return c / -mult;
            return c;
        };
        for (int c = 0; c < 3; c++) v.xyz[c] = coord(4 * size_t(c));
        size_t uv_at = 12;
        // Only the plain old vertex lacks the hard-edge byte and the 16-bit colour code, so its
        // uv, when present, starts at 12 instead of 16.
        if (op != FLT_OP_OLD_VERTEX) {
            if (r.u8(12)) v.flags |= FLT_VERTEX_HARD_EDGE;
            v.color_code = r.u16(14);
            uv_at = 16;
        }
        if (op == FLT_OP_OLD_VERTEX_COLOR_NORMAL) {
            // Normals are 32-bit fixed point with 30 fraction bits, so 536870912 reads as 0.5.
            for (int c = 0; c < 3; c++) v.normal[c] = float(double(r.i32(16 + 4 * size_t(c))) / 1073741824.0);
            uv_at = 28;
        }
        // Shorter records have no uv, and v.uv stays as constructed.
        if (r.has(uv_at, 8)) {
            v.uv[0] = r.f32(uv_at);
            v.uv[1] = r.f32(uv_at + 4);
        }
    }
    // The index is the vertex's position in out->vertices, and every face that names this vertex
    // uses that position.
    uint32_t index = uint32_t(out->vertices.size());
    out->vertices.push_back(v);
    if (in_palette) {
        // Offsets count from the palette record's start, the same measure vertex lists use.
        // Records arrive in file order, so the offsets stay ascending, as the lower_bound in
        // vertex_list requires.
        palette_offsets.push_back(uint32_t(start - palette_start));
        palette_indices.push_back(index);
        return;
    }
    // A vertex record outside a palette (old files) is a vertex of the face
    // it sits under.
    std::vector<uint32_t> *morph = nullptr;
    // With no face-like holder, the vertex is still kept in out->vertices, but no node names it.
    if (std::vector<uint32_t> *target = vertex_target(&morph)) target->push_back(index);
}

FltNode *Reader::vertex_holder()
{
    // Only faces, light points and indexed light points take vertices.
    auto holds = [](const FltNode *n) {
        return n && (n->kind() == FLT_FACE || n->kind() == FLT_LIGHT_POINT || n->kind() == FLT_INDEXED_LIGHT_POINT);
    };
    // Normally the holder is the owner of the pushed level being read. A subface level does not
    // count, so vertex lists there go to the subface itself through current.
    if (!stack.empty() && !stack.back().subfaces && holds(stack.back().owner)) return stack.back().owner;
    // Tolerated: a vertex list written without its push/pop.
    if (!header_current && holds(current)) return current;
    return nullptr;
}

std::vector<uint32_t> *Reader::vertex_target(std::vector<uint32_t> **morph)
{
    FltNode *n = vertex_holder();
    if (!n) return nullptr;
    switch (n->kind()) {
    case FLT_FACE: *morph = &n->face().morph_vertices; return &n->face().vertices;
    case FLT_LIGHT_POINT: return &n->light_point().vertices;
    // Of the kinds vertex_holder accepts, only the indexed light point reaches the default. Light
    // points and indexed light points have no morph list, so *morph is left as the caller set it.
    default: return &std::get<FltIndexedLightPoint>(n->body).vertices;
    }
}

void Reader::vertex_list(FieldReader r, bool morph)
{
    std::vector<uint32_t> *morph_target = nullptr;
    std::vector<uint32_t> *target = vertex_target(&morph_target);
    if (!target) {
        // Dropped: kept as a raw record it would attach to another node when
        // the file is written again.
        fmt_message(messages, FMT_WARNING, "%s: record %d: vertex list outside a face ignored\n", name.c_str(),
                    record_no);
        return;
    }
    // dropped_holder is set when an earlier list of this holder failed. add_node clears it, so the
    // next node's lists are read again.
    if (vertex_holder() == dropped_holder) return;  // its face is dropped already
    // Palettes usually hold records of one size, so the offset gives the
    // position directly; otherwise a binary search finds it.
    uint32_t step = palette_offsets.size() > 1 ? palette_offsets[1] - palette_offsets[0] : 0;
    // Example: offsets 8, 48 and 88 give a step of 40, and offset 88 guesses position (88 - 8) /
    // 40 = 2, which matches at once. In a palette of mixed sizes the guess can miss, and
    // lower_bound over the ascending offsets decides.
    auto lookup = [&](uint32_t offset, uint32_t *index) {
        if (step && offset >= palette_offsets[0]) {
            size_t guess = (offset - palette_offsets[0]) / step;
            if (guess < palette_offsets.size() && palette_offsets[guess] == offset) {
                *index = palette_indices[guess];
                return true;
            }
        }
        auto it = std::lower_bound(palette_offsets.begin(), palette_offsets.end(), offset);
        if (it == palette_offsets.end() || *it != offset) return false;
        *index = palette_indices[size_t(it - palette_offsets.begin())];
        return true;
    };
    // A morph list holds pairs of offsets. Trailing bytes that do not fill a whole entry are
    // ignored, e.g. a 10-byte plain list yields 2 offsets.
    size_t stride = morph ? 8 : 4;
    size_t n = r.bytes.size() / stride;
    target->reserve(target->size() + n);
    for (size_t i = 0; i < n; i++) {
        uint32_t a, b;
        // In a pair, the first offset goes to the vertex list and the second to the morph list;
        // both must be palette vertices.
        bool found = lookup(r.u32(i * stride), &a) && (!morph || lookup(r.u32(i * stride + 4), &b));
        if (!found) {
            // A face without one of its vertices would change its shape.
            if (dropped_faces++ == 0) {
                first_bad_record = record_no;
                // If the first offset resolves, the failure lies in the pair's second offset, so
                // that one is recorded.
                first_bad_offset = lookup(r.u32(i * stride), &a) ? r.u32(i * stride + 4) : r.u32(i * stride);
            }
            // Clearing also discards vertices this holder took from earlier lists or from loose
            // vertex records, so the face is left with none.
            target->clear();
            if (morph_target) morph_target->clear();
            dropped_holder = vertex_holder();
            return;
        }
        // Light points have no morph list, so their morph offsets are checked but not kept.
        if (morph && morph_target) morph_target->push_back(b);
        target->push_back(a);
    }
}

void Reader::push()
{
    // Nesting beyond MAX_DEPTH is fatal rather than a warning: reading stops and the file is
    // marked damaged.
    if (stack.size() >= MAX_DEPTH) {
        fmt_message(messages, FMT_ERROR, "%s: record %d: nesting deeper than %zu levels\n", name.c_str(), record_no,
                    MAX_DEPTH);
        damaged = true;
        finished = true;
        return;
    }
    // The first push after the header opens the root level. A push after a node opens that node's
    // children.
    if (header_current) {
        stack.push_back({&out->nodes, nullptr});
    } else if (current) {
        stack.push_back({&current->children, current});
    } else {
        // A push with no node before it re-enters the present level.
        stack.push_back(stack.empty() ? Level{&out->nodes, nullptr} : stack.back());
    }
    current = nullptr;
    header_current = false;
}

void Reader::pop(bool subface)
{
    // An extra pop is reported and otherwise ignored, and the tree keeps its shape.
    if (stack.empty()) {
        fmt_message(messages, FMT_WARNING, "%s: record %d: pop without push\n", name.c_str(), record_no);
        return;
    }
    FltNode *owner = stack.back().owner;
    stack.pop_back();
    // After the pop, ancillary records and pushes go to the level's owner again. header_current
    // comes back only when the root level closes with no owner.
    current = owner;
    header_current = owner == nullptr && stack.empty();
    // The pop that returns to the header's level ends the database.
    if (stack.empty() && !subface) {
        finished = true;
        // A pop subface that empties the stack does not reach this point. Data after the closing
        // pop is left unread and noted only at detail level.
        if (pos < bytes.size())
            fmt_message(messages, FMT_DETAIL, "%s: records after the last pop ignored\n", name.c_str());
    }
}

// Records inside the block are read straight through next_record and never reach dispatch, so no
// nodes, palettes or vertices come from them. Nested push extensions raise the depth.
void Reader::extension_block(std::span<const uint8_t> first_body)
{
    // Everything up to the matching pop extension is kept as it stands.
    std::vector<FltRecord> block;
    block.push_back({FLT_OP_PUSH_EXTENSION, std::vector<uint8_t>(first_body.begin(), first_body.end())});
    int depth = 1;
    uint16_t op;
    std::span<const uint8_t> body;
    size_t start;
    while (depth > 0 && next_record(&op, &body, &start)) {
        if (op == FLT_OP_PUSH_EXTENSION) depth++;
        if (op == FLT_OP_POP_EXTENSION) depth--;
        // Bodies are copied at once, because a continued body lives in joined, which the next
        // next_record call overwrites.
        block.push_back({op, std::vector<uint8_t>(body.begin(), body.end())});
    }
    // A block cut off by the end of the file is closed, so that writing it
    // back keeps the records after it out of the block.
    for (; depth > 0; depth--) block.push_back({FLT_OP_POP_EXTENSION, std::vector<uint8_t>(20, 0)});
    // The whole block, closers included, goes as one run of records to the node it follows, or to
    // the header's extras.
    std::vector<FltRecord> *target = extras_target();
    for (FltRecord &rec : block) target->push_back(std::move(rec));
}

// The node ancillary records apply to: the last node record of this level,
// or at the start of a level its owner; null for the header. Records kept as
// extras are written back right after that node's record, where they apply
// to it again.
FltNode *Reader::ancillary_node()
{
    if (header_current) return nullptr;
    if (current) return current;
    return stack.empty() ? nullptr : stack.back().owner;
}

std::vector<FltRecord> *Reader::extras_target()
{
    FltNode *n = ancillary_node();
    // A null from ancillary_node stands for the header, whose extras are kept apart from the
    // nodes.
    return n ? &n->extras : &out->header_extras;
}

void Reader::extra(uint16_t op, std::span<const uint8_t> body)
{
    extras_target()->push_back({op, std::vector<uint8_t>(body.begin(), body.end())});
}

// Appends to the list on top of the stack, or to the root list before any push. The node becomes
// current, so ancillaries and a push after it attach to it; dropped_holder is cleared so the new
// node's vertex lists are read afresh.
FltNode &Reader::add_node(FltBody body, std::string node_name)
{
    std::vector<FltNode> *list = stack.empty() ? &out->nodes : stack.back().list;
    list->emplace_back();
    FltNode &n = list->back();
    n.name = std::move(node_name);
    n.body = std::move(body);
    current = &n;
    dropped_holder = nullptr;
    header_current = false;
    return n;
}

// Each branch reads one record layout into its body type and passes it to add_node with the 8-byte
// name at body offset 0. External references and instance records take no name.
void Reader::node(uint16_t op, FieldReader r)
{
    // Body offsets: record offset - 4.
    switch (op) {
    case FLT_OP_GROUP: {
        FltGroup g;
        g.priority = r.i16(8);
        g.flags = r.u32(12);
        g.special1 = r.i16(16);
        g.special2 = r.i16(18);
        g.significance = r.i16(20);
        g.layer = r.i8(22);
        g.loop_count = r.i32(28);
        g.loop_duration = r.f32(32);
        g.last_frame_duration = r.f32(36);
        add_node(g, r.text(0, 8));
        return;
    }
    case FLT_OP_OBJECT: {
        FltObject o;
        o.flags = r.u32(8);
        o.priority = r.i16(12);
        o.transparency = r.u16(14);
        o.special1 = r.i16(16);
        o.special2 = r.i16(18);
        o.significance = r.i16(20);
        add_node(o, r.text(0, 8));
        return;
    }
    case FLT_OP_FACE:
    case FLT_OP_MESH: {
        size_t d = op == FLT_OP_MESH ? 4 : 0;    // the mesh's fields sit 4 bytes later
        FltFace f;
        f.ir_color = r.i32(8 + d);
        f.priority = r.i16(12 + d);
        f.draw_type = r.u8(14 + d);
        f.texture_white = r.u8(15 + d);
        // 0xFFFF marks an absent name index; -1 marks an absent palette index in the fields below.
        f.color_name_index = r.u16(16 + d, 0xFFFF);
        f.alt_color_name_index = r.u16(18 + d, 0xFFFF);
        f.template_mode = r.u8(21 + d);
        f.detail_texture = r.i16(22 + d, -1);
        f.texture = r.i16(24 + d, -1);
        f.material = r.i16(26 + d, -1);
        f.surface_material = r.i16(28 + d);
        f.feature_id = r.i16(30 + d);
        f.ir_material = r.i32(32 + d);
        f.transparency = r.u16(36 + d);
        f.lod_generation = r.u8(38 + d);
        f.line_style = r.u8(39 + d);
        f.flags = r.u32(40 + d);
        f.light_mode = r.u8(44 + d);
        f.packed_primary = r.u32(52 + d);
        f.packed_alternate = r.u32(56 + d);
        f.texture_mapping = r.i16(60 + d, -1);
        // From revision 1510, the 32-bit colour codes follow the texture mapping index, and -1
        // means none.
        if (revision >= 1510) {
            f.color_code = r.i32(64 + d, -1);
            f.alt_color_code = r.i32(68 + d, -1);
        } else {
            // Before 15.1 the 16-bit fields at offset 20 hold the colour codes.
            uint16_t primary = r.u16(16 + d, 0xFFFF), alternate = r.u16(18 + d, 0xFFFF);
            // 0xFFFF becomes -1 and other values are kept, e.g. 12 stays colour code 12. The same
            // fields were read as name indices above, so those are reset to 0xFFFF.
            f.color_code = primary == 0xFFFF ? -1 : primary;
            f.alt_color_code = alternate == 0xFFFF ? -1 : alternate;
            f.color_name_index = f.alt_color_name_index = 0xFFFF;
        }
        // The shader index exists only from revision 1600; older faces get -1.
        f.shader = revision >= 1600 ? r.i16(74 + d, -1) : int16_t(-1);
        if (op == FLT_OP_FACE) {
            add_node(std::move(f), r.text(0, 8));
        } else {
            // A mesh keeps the face attributes inside an FltMesh. Its vertex pool and primitives
            // come from the records that follow it.
            FltMesh m;
            m.attributes = std::move(f);
            add_node(FltBox<FltMesh>(m), r.text(0, 8));
        }
        return;
    }
    case FLT_OP_LOD: {
        FltLod l;
        l.switch_in = r.f64(12);
        l.switch_out = r.f64(20);
        l.special1 = r.i16(28);
        l.special2 = r.i16(30);
        l.flags = r.u32(32);
        for (int c = 0; c < 3; c++) l.center[c] = r.f64(36 + 8 * size_t(c));
        l.transition_range = r.f64(60);
        l.significant_size = r.f64(68);
        add_node(l, r.text(0, 8));
        return;
    }
    case FLT_OP_OLD_LOD: {
        FltLod l;
        // The old LOD stores its switch distances and centre as integers, converted into the same
        // FltLod the newer record fills.
        l.switch_in = r.u32(8);
        l.switch_out = r.u32(12);
        l.special1 = r.i16(16);
        l.special2 = r.i16(18);
        l.flags = r.u32(20);
        for (int c = 0; c < 3; c++) l.center[c] = r.i32(24 + 4 * size_t(c));
        add_node(l, r.text(0, 8));
        return;
    }
    case FLT_OP_DOF: {
        FltDof d;
        auto range = [&](size_t off) {
            return FltDofRange{r.f64(off), r.f64(off + 8), r.f64(off + 16), r.f64(off + 24)};
        };
        for (int c = 0; c < 3; c++) {
            d.origin[c] = r.f64(12 + 8 * size_t(c));
            d.x_axis_point[c] = r.f64(36 + 8 * size_t(c));
            d.xy_plane_point[c] = r.f64(60 + 8 * size_t(c));
        }
        // Translate and scale ranges are stored from the third axis down to the first, and rotate
        // from the first up. Each range is four doubles, 32 bytes apart.
        d.translate[2] = range(84);
        d.translate[1] = range(116);
        d.translate[0] = range(148);
        d.rotate[0] = range(180);
        d.rotate[1] = range(212);
        d.rotate[2] = range(244);
        d.scale[2] = range(276);
        d.scale[1] = range(308);
        d.scale[0] = range(340);
        d.flags = r.u32(372);
        add_node(FltBox<FltDof>(d), r.text(0, 8));
        return;
    }
    case FLT_OP_SWITCH: {
        FltSwitch s;
        s.current_mask = r.u32(12);
        int32_t masks = r.i32(16);
        s.words_per_mask = r.i32(20);
        // available counts the 32-bit words after body offset 24. The product is taken in 64 bits
        // so huge counts cannot wrap, e.g. 3 masks of 2 words need 6 words, which is 24 bytes.
        size_t available = r.bytes.size() >= 24 ? (r.bytes.size() - 24) / 4 : 0;
        if (masks < 0 || s.words_per_mask < 0 ||
            uint64_t(masks) * uint64_t(s.words_per_mask) > available) {
            fmt_message(messages, FMT_WARNING, "%s: record %d: switch masks run past the record\n", name.c_str(),
                        record_no);
            // Bad counts keep no masks, while words_per_mask stays as stored.
            masks = 0;
        }
        size_t count = size_t(masks) * size_t(s.words_per_mask);
        for (size_t i = 0; i < count; i++) s.masks.push_back(r.u32(24 + 4 * i));
        add_node(std::move(s), r.text(0, 8));
        return;
    }
    case FLT_OP_EXTERNAL_REF: {
        FltExternalRef e;
        // External references carry no node name; the 200-byte field is the referenced file.
        e.file = r.text(0, 200);
        e.flags = r.u32(204);
        e.view_as_bbox = r.i16(208);
        add_node(std::move(e), {});
        return;
    }
    case FLT_OP_INSTANCE_DEF:
        // Instance definitions and references both keep only the 16-bit number at body offset 2.
        add_node(FltInstanceDef{r.i16(2)}, {});
        return;
    case FLT_OP_INSTANCE_REF:
        add_node(FltInstanceRef{r.i16(2)}, {});
        return;
    case FLT_OP_LIGHT_POINT: {
        FltLightPoint p;
        p.surface_material = r.i16(8);
        p.feature_id = r.i16(10);
        p.back_color = r.u32(12);
        p.display_mode = r.i32(16);
        p.intensity_front = r.f32(20);
        p.intensity_back = r.f32(24);
        p.min_defocus = r.f32(28);
        p.max_defocus = r.f32(32);
        p.fading_mode = r.i32(36);
        p.fog_punch_mode = r.i32(40);
        p.directional_mode = r.i32(44);
        p.range_mode = r.i32(48);
        p.min_pixel_size = r.f32(52);
        p.max_pixel_size = r.f32(56);
        p.actual_size = r.f32(60);
        p.falloff_pixel_size = r.f32(64);
        p.falloff_exponent = r.f32(68);
        p.falloff_scalar = r.f32(72);
        p.falloff_clamp = r.f32(76);
        p.fog_scalar = r.f32(80);
        p.size_threshold = r.f32(88);
        p.directionality = r.i32(92);
        p.lobe_horizontal = r.f32(96);
        p.lobe_vertical = r.f32(100);
        p.lobe_roll = r.f32(104);
        p.directional_falloff = r.f32(108);
        p.directional_ambient = r.f32(112);
        p.period = r.f32(116);
        p.phase_delay = r.f32(120);
        p.enabled_period = r.f32(124);
        p.significance = r.f32(128);
        p.draw_order = r.i32(132);
        p.flags = r.u32(136);
        for (int c = 0; c < 3; c++) p.axis[c] = r.f32(140 + 4 * size_t(c));
        add_node(FltBox<FltLightPoint>(p), r.text(0, 8));
        return;
    }
    case FLT_OP_INDEXED_LIGHT_POINT: {
        FltIndexedLightPoint p;
        p.appearance = r.i32(8);
        p.animation = r.i32(12, -1);
        p.draw_order = r.i32(16);
        add_node(std::move(p), r.text(0, 8));
        return;
    }
    case FLT_OP_LIGHT_POINT_SYSTEM: {
        FltLightPointSystem s;
        s.intensity = r.f32(8);
        s.animation_state = r.i32(12);
        s.flags = r.u32(16);
        add_node(s, r.text(0, 8));
        return;
    }
    case FLT_OP_LIGHT_SOURCE: {
        FltLightSource s;
        s.palette_index = r.i32(12);
        s.flags = r.u32(20);
        for (int c = 0; c < 3; c++) s.position[c] = r.f64(28 + 8 * size_t(c));
        s.yaw = r.f32(52);
        s.pitch = r.f32(56);
        add_node(s, r.text(0, 8));
        return;
    }
    default:
        return;
    }
}

// Long ID, comment, matrix and replicate records change the node from ancillary_node, or the
// header when it is null. Everything else is stored raw.
void Reader::ancillary(uint16_t op, std::span<const uint8_t> body)
{
    FieldReader r{body, true};
    FltNode *node = ancillary_node();
    switch (op) {
    case FLT_OP_LONG_ID: {
        // A long ID replaces the 8-byte name read from the node record, or replaces the header's
        // id.
        std::string text = r.text(0, body.size());
        if (node) node->name = std::move(text);
        else out->header.id = std::move(text);
        return;
    }
    case FLT_OP_COMMENT: {
        std::string text = r.text(0, body.size());
        if (node) node->comments.push_back(std::move(text));
        else out->comments.push_back(std::move(text));
        return;
    }
    case FLT_OP_MATRIX:
        // A matrix needs its 16 floats (64 bytes) and a node. A short matrix, or one after the
        // header, is kept raw as an extra.
        if (node && body.size() >= 64) {
            node->matrix.resize(16);
            for (int i = 0; i < 16; i++) node->matrix[i] = r.f32(4 * size_t(i));
        } else {
            extra(op, body);
        }
        return;
    case FLT_OP_REPLICATE:
        // A replicate count of 0 is not set on the node but kept as an extra, so it is written
        // back as found.
        if (node && r.i16(0) != 0) node->replicate = r.i16(0);
        else extra(op, body);
        return;
    default:
        break;
    }
    // Anything else: kept with the node it follows. Opcodes without a name
    // are reported once each.
    if (flt_opcode_name(op).rfind("unknown_record_", 0) == 0 && reported_unknown.insert(op).second)
        fmt_message(messages, FMT_WARNING, "mgl_file_bs_stream: file: %s: record %d: unknown opcode: %s = %d\n",
                    name.c_str(), record_no, flt_opcode_name(op).c_str(), int(op));
    // Known or not, the record is kept, so the file written again repeats it after the same node.
    extra(op, body);
}

void Reader::local_vertex_pool(FieldReader r)
{
    // A pool belongs to the node ancillary_node finds, which must be a mesh. A second pool for the
    // same mesh replaces the first.
    FltNode *mesh = ancillary_node();
    if (!mesh || mesh->kind() != FLT_MESH) {
        fmt_message(messages, FMT_WARNING, "%s: record %d: local vertex pool outside a mesh ignored\n", name.c_str(),
                    record_no);
        return;
    }
    FltVertexPool &p = mesh->mesh().pool;
    p = FltVertexPool{};
    uint32_t count = r.u32(0);
    p.mask = r.u32(4);
    int layers = 0;
    // Each of the 8 bits from 0x08000000 downward adds one uv layer.
    for (int k = 0; k < 8; k++)
        if (p.mask & (0x08000000u >> k)) layers++;
    // The per-vertex size follows from the mask: 24 bytes for a position, 4 for a colour if either
    // colour bit is set, 12 for a normal and 8 per uv layer. Example: mask 0x90000000 gives 24 +
    // 12 = 36 bytes.
    size_t stride = ((p.mask & 0x80000000u) ? 24 : 0) + ((p.mask & 0x60000000u) ? 4 : 0) +
                    ((p.mask & 0x10000000u) ? 12 : 0) + size_t(layers) * 8;
    size_t available = r.bytes.size() >= 8 ? r.bytes.size() - 8 : 0;
    // A count that would run past the body is cut to the whole vertices the body holds, e.g. 100
    // bytes after offset 8 at stride 36 keep 2. The 64-bit product keeps a huge count from
    // wrapping.
    if (stride && uint64_t(count) * stride > available) {
        fmt_message(messages, FMT_WARNING, "%s: record %d: local vertex pool runs past its record\n", name.c_str(),
                    record_no);
        count = uint32_t(available / stride);
    }
    // A mask that selects nothing gives no vertices, whatever the count says.
    if (!stride) count = 0;
    // mesh_primitive checks its indices against this count, so the pool must come before the
    // primitives.
    p.count = count;
    if (p.mask & 0x80000000u) p.positions.reserve(size_t(count) * 3);
    size_t off = 8;
    for (uint32_t i = 0; i < count; i++) {
        if (p.mask & 0x80000000u) {
            for (int c = 0; c < 3; c++) p.positions.push_back(r.f64(off + 8 * size_t(c)));
            off += 24;
        }
        if (p.mask & 0x60000000u) {
            p.colors.push_back(r.u32(off));
            off += 4;
        }
        if (p.mask & 0x10000000u) {
            for (int c = 0; c < 3; c++) p.normals.push_back(r.f32(off + 4 * size_t(c)));
            off += 12;
        }
        for (int l = 0; l < layers; l++) {
            p.uvs.push_back(r.f32(off));
            p.uvs.push_back(r.f32(off + 4));
            off += 8;
        }
    }
}

void Reader::mesh_primitive(FieldReader r)
{
    // Primitives must sit in the level pushed under a mesh; inside a subface level, or with no
    // mesh owner, they are refused.
    FltNode *mesh = !stack.empty() && !stack.back().subfaces && stack.back().owner &&
                            stack.back().owner->kind() == FLT_MESH
                        ? stack.back().owner
                        : nullptr;
    if (!mesh) {
        fmt_message(messages, FMT_WARNING, "%s: record %d: mesh primitive outside a mesh ignored\n", name.c_str(),
                    record_no);
        return;
    }
    FltMeshPrimitive p;
    p.type = r.i16(0);
    p.index_size = r.u16(2);
    uint32_t count = r.u32(4);
    // Index sizes 1, 2 and 4 are read as stated. Any other size is reported, stored as 4 and
    // yields no indices.
    size_t size = p.index_size == 1 || p.index_size == 2 ? p.index_size : 4;
    // available is how many whole indices follow the 8-byte start of the body, e.g. a 16-byte body
    // with 2-byte indices holds 4. A larger count is cut to that.
    size_t available = r.bytes.size() >= 8 ? (r.bytes.size() - 8) / size : 0;
    if (p.index_size != 1 && p.index_size != 2 && p.index_size != 4) {
        fmt_message(messages, FMT_WARNING, "%s: record %d: mesh primitive index size %u\n", name.c_str(), record_no,
                    unsigned(p.index_size));
        p.index_size = 4;
        count = 0;
    }
    if (count > available) {
        fmt_message(messages, FMT_WARNING, "%s: record %d: mesh primitive runs past its record\n", name.c_str(),
                    record_no);
        count = uint32_t(available);
    }
    FltMesh &m = mesh->mesh();
    p.indices.reserve(count);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t v = size == 1 ? r.u8(8 + i) : size == 2 ? r.u16(8 + 2 * size_t(i)) : r.u32(8 + 4 * size_t(i));
        // Each out-of-range index is dropped on its own, so the primitive keeps the rest in order.
        if (v >= m.pool.count) {
            fmt_message(messages, FMT_WARNING, "%s: record %d: mesh primitive index %u outside the vertex pool\n",
                        name.c_str(), record_no, v);
            continue;
        }
        p.indices.push_back(v);
    }
    // The primitive is kept even if no indices are left.
    m.primitives.push_back(std::move(p));
}

} // namespace

// Clears *out, then reads bytes into it. Returns 0 on success and -1 when the header is missing or
// the file is damaged, leaving in *out whatever was read up to that point.
int flt_read(std::span<const uint8_t> bytes, std::string_view name, FltFile *out, FmtMessages *messages)
{
    *out = FltFile{};
    Reader reader{bytes, std::string(name), out, messages};
    return reader.run();
}
