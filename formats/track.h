// Track files. Camera tracks ("%d.trk", exactly 65656 bytes): a 120-byte
// header (sample count, playback frame counter, 112 stored bytes) and 1024
// samples of 16 floats (position, rotation, 10 more). VCR tracks ("trk" in
// the track directory) and metatracks ("mtk"): header word, name, records of
// 28 bytes. All little-endian.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/messages.h"

constexpr int CAMERA_TRACK_SAMPLES = 1024;
constexpr int CAMERA_TRACK_HEADER_BYTES = 120;
constexpr int CAMERA_TRACK_FILE_SIZE = 65656;

struct CameraTrackSample {
    float position[3] = {};
    float rotation[3] = {};            // radians: pitch (x), heading (y), roll (z)
    float unused[10] = {};             // stored, not read by the game
    bool operator==(const CameraTrackSample &) const = default;
};

struct CameraTrack {
    int32_t count = 0;                 // samples in use
    float frame_counter = 0;
    std::array<uint8_t, 112> header_rest = {};
    std::array<CameraTrackSample, CAMERA_TRACK_SAMPLES> samples = {};
    bool operator==(const CameraTrack &) const = default;
};

// Reads a camera track. Returns 0, or -1 with a message when the file is not
// 65656 bytes long (a longer file is read, with a warning).
int camera_track_read(std::span<const uint8_t> bytes, std::string_view name, CameraTrack *out,
                      FmtMessages *messages);
// Writes exactly 65656 bytes.
std::vector<uint8_t> camera_track_write(const CameraTrack &track);

// VCR track kinds (bits 16-31 of the header word); bits 0-15 hold the world.
enum VcrKind {
    VCR_KIND_NONE = 0x0000,
    VCR_KIND_PLAYER = 0x0001,
    VCR_KIND_PLANE = 0x0002,
    VCR_KIND_HELICO = 0x0004,
    VCR_KIND_TANK = 0x0008,
};

struct VcrRecord {
    float position[3] = {};
    float angles[3] = {};
    int32_t fired = 0;                 // 1 when a missile was launched in that frame
    bool operator==(const VcrRecord &) const = default;
};

struct VcrTrack {
    uint32_t header = 0;               // kind << 16 | world
    std::string name;                  // file path, or empty for none
    std::vector<VcrRecord> records;
    bool operator==(const VcrTrack &) const = default;
};

struct Metatrack {
    uint32_t header = 0;               // world
    std::string name;
    std::vector<VcrTrack> tracks;
    bool operator==(const Metatrack &) const = default;
};

// Parses one track image at the start of `bytes` and sets `consumed` to its
// length, so that the images of a metatrack can be parsed in turn. Returns 0,
// or -1 with a message when the image runs past the bytes.
int vcr_track_parse(std::span<const uint8_t> bytes, std::string_view name, VcrTrack *out,
                    size_t *consumed, FmtMessages *messages);
void vcr_track_append(const VcrTrack &track, std::vector<uint8_t> *out);
std::vector<uint8_t> vcr_track_write(const VcrTrack &track);

int metatrack_read(std::span<const uint8_t> bytes, std::string_view name, Metatrack *out,
                   FmtMessages *messages);
std::vector<uint8_t> metatrack_write(const Metatrack &meta);
