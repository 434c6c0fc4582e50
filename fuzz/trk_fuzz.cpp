// Camera tracks, VCR tracks and metatracks from the same bytes.
#include "formats/track.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    CameraTrack cam;
    // The same bytes are tried as each track kind; a kind that reads must write back its input's
    // leading bytes.
    if (camera_track_read(bytes, "fuzz.trk", &cam, nullptr) == 0) {
        std::vector<uint8_t> out = camera_track_write(cam);
        if (!std::equal(out.begin(), out.end(), data)) abort();
    }
    VcrTrack t;
    size_t used;
    // The VCR parse reports how many bytes it used, and writing must give exactly that many, equal
    // to the input.
    if (vcr_track_parse(bytes, "fuzz.trk", &t, &used, nullptr) == 0) {
        std::vector<uint8_t> out = vcr_track_write(t);
        if (out.size() != used || !std::equal(out.begin(), out.end(), data)) abort();
    }
    Metatrack meta;
    if (metatrack_read(bytes, "fuzz.mtk", &meta, nullptr) == 0) {
        // Compared as bytes: records may hold NaNs.
        Metatrack back;
        std::vector<uint8_t> out = metatrack_write(meta);
        // A metatrack is written, read and written again, and both writes must match.
        if (metatrack_read(out, "back.mtk", &back, nullptr) != 0 || metatrack_write(back) != out) abort();
    }
    return 0;
}
