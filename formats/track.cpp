// Camera tracks, VCR tracks and metatracks.
#include "formats/track.h"

#include "formats/bytes.h"

// Clears `out` first, so a rejected file leaves a default track, then reads every field at a fixed
// offset: count at 0, frame counter at 4, the raw header bytes from 8, and the samples from 120.
int camera_track_read(std::span<const uint8_t> bytes, std::string_view name, CameraTrack *out, FmtMessages *messages)
{
    *out = CameraTrack{};
    // A short file is rejected before any field is read, so every fixed offset below stays inside
    // `bytes`: 120 + 1024 × 64 = 65656 is the end of the last sample.
    if (bytes.size() < size_t(CAMERA_TRACK_FILE_SIZE)) {
        fmt_message(messages, FMT_ERROR, "track: %.*s: %zu bytes, a camera track has %d\n", int(name.size()),
                    name.data(), bytes.size(), CAMERA_TRACK_FILE_SIZE);
        return -1;
    }
    // A longer file still reads, with a warning giving the extra byte count. Those trailing bytes
    // are not kept, so writing the track back gives exactly 65656 bytes.
    if (bytes.size() > size_t(CAMERA_TRACK_FILE_SIZE))
        fmt_message(messages, FMT_WARNING, "track: %.*s: %zu bytes after the samples ignored\n", int(name.size()),
                    name.data(), bytes.size() - CAMERA_TRACK_FILE_SIZE);
    FieldReader r{bytes, false};
    out->count = r.i32(0);
    out->frame_counter = r.f32(4);
    // Bytes 8 to 119 are copied unchanged, so camera_track_write reproduces them even though they
    // are not decoded.
    for (size_t i = 0; i < out->header_rest.size(); i++) out->header_rest[i] = bytes[8 + i];
    for (int i = 0; i < CAMERA_TRACK_SAMPLES; i++) {
        // Each sample is 16 floats, or 64 bytes. For example, sample 1023 starts at 120 + 65472 =
        // 65592 and ends at 65656.
        size_t at = CAMERA_TRACK_HEADER_BYTES + 64 * size_t(i);
        CameraTrackSample &s = out->samples[size_t(i)];
        for (int c = 0; c < 3; c++) {
            s.position[c] = r.f32(at + 4 * size_t(c));
            s.rotation[c] = r.f32(at + 12 + 4 * size_t(c));
        }
        // The ten floats after position and rotation sit at offsets 24 to 63 of the sample. They
        // are kept so that a read followed by a write loses nothing.
        for (int c = 0; c < 10; c++) s.unused[c] = r.f32(at + 24 + 4 * size_t(c));
    }
    return 0;
}

// Writes the fields in the order camera_track_read reads them: 4 + 4 + 112 + 1024 × 64 = 65656
// bytes. `count` is written as stored and is not checked against the samples.
std::vector<uint8_t> camera_track_write(const CameraTrack &track)
{
    std::vector<uint8_t> out;
    out.reserve(CAMERA_TRACK_FILE_SIZE);
    ByteWriter w{out, false};
    w.i32(track.count);
    w.f32(track.frame_counter);
    w.bytes(track.header_rest);
    for (const CameraTrackSample &s : track.samples) {
        for (float v : s.position) w.f32(v);
        for (float v : s.rotation) w.f32(v);
        for (float v : s.unused) w.f32(v);
    }
    return out;
}

// The layout is a u32 header, a u32 name length, the name bytes, a u32 record count, then 28-byte
// records of position, angles and the fired flag.
int vcr_track_parse(std::span<const uint8_t> bytes, std::string_view name, VcrTrack *out, size_t *consumed,
                    FmtMessages *messages)
{
    *out = VcrTrack{};
    *consumed = 0;
    auto fail = [&](const char *why) {
        fmt_message(messages, FMT_ERROR, "track: %.*s: %s\n", int(name.size()), name.data(), why);
        return -1;
    };
    FieldReader r{bytes, false};
    if (!r.has(0, 8)) return fail("track header cut short");
    out->header = r.u32(0);
    uint32_t len = r.u32(4);
    // Both bounds are written as subtractions so that a huge `len` cannot overflow. The second
    // bound keeps 4 bytes for the count. For example, with 20 bytes and len 8: 12 ≥ 8 and 4 ≥ 4,
    // so the count is read at offset 16.
    if (bytes.size() - 8 < len || bytes.size() - 8 - len < 4) return fail("track name runs past the end");
    out->name.assign(reinterpret_cast<const char *>(bytes.data()) + 8, len);
    uint32_t count = r.u32(8 + len);
    size_t at = 12 + size_t(len);
    // Dividing instead of multiplying `count` by 28 avoids overflow. Because the check comes
    // before `resize`, a huge count never allocates; 40 bytes left allow only one record.
    if ((bytes.size() - at) / 28 < count) return fail("track records run past the end");
    out->records.resize(count);
    for (uint32_t i = 0; i < count; i++, at += 28) {
        VcrRecord &rec = out->records[i];
        for (int c = 0; c < 3; c++) {
            rec.position[c] = r.f32(at + 4 * size_t(c));
            rec.angles[c] = r.f32(at + 12 + 4 * size_t(c));
        }
        rec.fired = r.i32(at + 24);
    }
    *consumed = at;
    return 0;
}

// Appends instead of replacing, so metatrack_write can place several track images one after
// another in one buffer. The name is written without a terminator, preceded by its length.
void vcr_track_append(const VcrTrack &track, std::vector<uint8_t> *out)
{
    ByteWriter w{*out, false};
    w.u32(track.header);
    w.u32(uint32_t(track.name.size()));
    out->insert(out->end(), track.name.begin(), track.name.end());
    w.u32(uint32_t(track.records.size()));
    for (const VcrRecord &r : track.records) {
        for (float v : r.position) w.f32(v);
        for (float v : r.angles) w.f32(v);
        w.i32(r.fired);
    }
}

std::vector<uint8_t> vcr_track_write(const VcrTrack &track)
{
    std::vector<uint8_t> out;
    vcr_track_append(track, &out);
    return out;
}

// A metatrack has the same header, name and count prefix as a VCR track, followed by `count` whole
// track images placed end to end.
int metatrack_read(std::span<const uint8_t> bytes, std::string_view name, Metatrack *out, FmtMessages *messages)
{
    *out = Metatrack{};
    // Resets `out` on failure, so tracks parsed before a damaged image are discarded.
    auto fail = [&](const char *why) {
        fmt_message(messages, FMT_ERROR, "track: %.*s: %s\n", int(name.size()), name.data(), why);
        *out = Metatrack{};
        return -1;
    };
    FieldReader r{bytes, false};
    if (!r.has(0, 8)) return fail("metatrack header cut short");
    out->header = r.u32(0);
    uint32_t len = r.u32(4);
    if (bytes.size() - 8 < len || bytes.size() - 8 - len < 4) return fail("metatrack name runs past the end");
    out->name.assign(reinterpret_cast<const char *>(bytes.data()) + 8, len);
    uint32_t count = r.u32(8 + len);
    size_t at = 12 + size_t(len);
    // Each track image takes at least 12 bytes.
    if ((bytes.size() - at) / 12 < count) return fail("metatrack tracks run past the end");
    for (uint32_t i = 0; i < count; i++) {
        VcrTrack t;
        size_t used;
        // Each image is parsed from the current offset, and `used` moves the offset past it.
        // Because the inner parser reports under the same name, a damaged image produces two
        // errors: the inner reason, then this one.
        if (vcr_track_parse(bytes.subspan(at), name, &t, &used, messages) != 0) return fail("damaged track image");
        out->tracks.push_back(std::move(t));
        at += used;
    }
    return 0;
}

std::vector<uint8_t> metatrack_write(const Metatrack &meta)
{
    std::vector<uint8_t> out;
    ByteWriter w{out, false};
    w.u32(meta.header);
    w.u32(uint32_t(meta.name.size()));
    out.insert(out.end(), meta.name.begin(), meta.name.end());
    w.u32(uint32_t(meta.tracks.size()));
    for (const VcrTrack &t : meta.tracks) vcr_track_append(t, &out);
    return out;
}
