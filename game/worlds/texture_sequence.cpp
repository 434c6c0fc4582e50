// Owns animated texture sequences: reading their frames and putting them
// into their textures.
#include "game/worlds/texture_sequence.h"

#include <cmath>
#include <cstdio>

#include "engine/media/texture.h"
#include "formats/tdf.h"
#include "game/shell/data_files.h"
#include "game/shell/fatal_error.h"
#include "game/shell/game_state.h"

namespace {

// The file of frame i: characters 4 to 6 of the first name replaced by i.
std::string frame_file(const std::string &first, int i)
{
    // Names shorter than 6 characters come back unchanged, so every frame would read the same
    // file. For example, "FIB000.3df" with i = 7 gives "FIB007.3df"; i % 1000 keeps the number at
    // three digits.
    std::string name = first;
    if (name.size() >= 6) {
        char digits[4];
        snprintf(digits, sizeof digits, "%03d", i % 1000);
        name.replace(3, 3, digits);
    }
    return name;
}

// Either failure returns a frame of size 0 with no pixels. Only mip level 0 is kept.
SequenceFrame read_frame(const std::string &file)
{
    SequenceFrame frame;
    std::vector<uint8_t> bytes;
    TdfTexture tex;
    FmtMessages messages;
    if (ReadDataFile(file.c_str(), &bytes) != 0) {
        printf("%s: cannot be read\n", file.c_str());
        return frame;
    }
    if (tdf_read(bytes, file, &tex, &messages) != 0) {
        for (const FmtMessage &m : messages) fputs(m.text.c_str(), stdout);
        return frame;
    }
    tdf_level_size(tex, 0, &frame.width, &frame.height);
    frame.rgba = tdf_level_rgba(tex, 0);
    return frame;
}

} // namespace

Sequence *SequenceLoad(const char *textureName, const char *firstFile, int count)
{
    // Checked before anything is allocated, so an oversized request never builds a partial
    // sequence.
    if (count > kMaxSequenceFrames) FatalError("VX_anis_load");
    Sequence *seq = new Sequence;
    seq->textureName = textureName ? textureName : "";
    std::string first = firstFile ? firstFile : "";
    for (int i = 0; i < count; i++) {
        std::string file = frame_file(first, i);
        printf("name=%s\n", file.c_str());
        seq->frames.push_back(read_frame(file));
    }
    // Unreadable frames are pushed too, so this equals count and frame indices match the file
    // numbers.
    seq->frameCount = (int)seq->frames.size();
    return seq;
}

// The texture is looked up by name on every call. shownFrame changes only on success, so a frame
// that failed is tried again by the next SequenceStep.
int SequenceShowFrame(Sequence *seq, int frame)
{
    if (!seq || frame < 0 || frame >= (int)seq->frames.size()) return -1;
    const SequenceFrame &f = seq->frames[frame];
    GV_Txr *txr = nullptr;
    GV_txr_inq_by_name(seq->textureName.c_str(), &txr);
    if (!txr || f.rgba.empty()) return -1;
    GV_Image image = {};
    image.record_size = sizeof image;
    image.width = f.width;
    image.height = f.height;
    image.byte_count = (int)f.rgba.size();
    image.pixels = const_cast<uint8_t *>(f.rgba.data());
    image.pixel_type = GV_PIXEL_RGBA;
    if (GV_txr_subload(txr, &image) != 0) return -1;
    seq->shownFrame = frame;
    return 0;
}

void SequenceStep(Sequence *seq)
{
    if (!seq || !seq->playing) return;
    // The frame count may be changed by a user; frames beyond those loaded
    // are never shown.
    int count = seq->frameCount < (int)seq->frames.size() ? seq->frameCount : (int)seq->frames.size();
    if (count <= 0) return;
    // Example: played at now 2.0 at 15 frames per second, at now 3.5 elapsed is 22.5, so n = 22.
    // With 10 frames that gives frame 2 in cycle 2.
    double elapsed = ((double)game.now - seq->startTime) * seq->framesPerSecond;
    // A time before the start, or a non-finite one, shows frame 0.
    long n = elapsed > 0 && std::isfinite(elapsed) ? (long)elapsed : 0;
    int frame = (int)(n % count);
    long cycle = n / count;
    if (cycle >= seq->cycles) {
        seq->playing = 0;
        return;
    }
    if (frame != seq->shownFrame) SequenceShowFrame(seq, frame);
}

void SequenceSetRate(Sequence *seq, float framesPerSecond)
{
    if (seq) seq->framesPerSecond = framesPerSecond;
}

void SequenceSetCycles(Sequence *seq, int cycles)
{
    if (seq) seq->cycles = cycles;
}

void SequencePlay(Sequence *seq, int on)
{
    if (!seq) return;
    // Stopping keeps startTime, but playing again restarts the timing from frame 0.
    if (on) seq->startTime = game.now;
    seq->playing = on ? 1 : 0;
}

int SequenceIsPlaying(const Sequence *seq) { return seq && seq->playing; }

void SequenceFree(Sequence *seq) { delete seq; }
