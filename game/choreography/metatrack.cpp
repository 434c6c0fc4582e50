// Owns the metatrack being edited, its current track and the track files.
#include "game/choreography/metatrack.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/shell/data_files.h"
#include "game/shell/game_state.h"

namespace {

// `current` indexes meta.tracks; SetCurrentTrack and MetatrackLoad keep it in range.
struct Choreography {
    Metatrack meta;
    int current = 0;
};
Choreography g_choreo;

// The console's bell, then what went wrong on one line.
int bell(const char *file, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Always returns -1, so callers can return its result as their failure.
int bell(const char *file, const char *format, ...)
{
    printf("\atrack: %s: ", file && *file ? file : "(no name)");
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
    fflush(stdout);
    return -1;
}

// A name chosen in the editor: a plain file name inside the track directory.
bool usable_name(const char *file)
{
    // Rejects empty names, names with either slash, and "." and "..", so the file named is one
    // inside the track directory.
    return file && *file && !strchr(file, '/') && !strchr(file, '\\') && strcmp(file, ".") && strcmp(file, "..");
}

// Enters the track directory and reads the whole file.
int read_track_file(const char *file, std::vector<uint8_t> *bytes)
{
    if (!usable_name(file)) return bell(file, "not a file name of the track directory");
    // The data directory is left at the track directory after this call.
    if (ChangeDataDirectory(kTrackDirectory) != 0) return bell(file, "cannot enter the track directory");
    if (ReadDataFile(file, bytes) != 0) return bell(file, "cannot be read");
    return 0;
}

int write_track_file(const char *file, const std::vector<uint8_t> &bytes)
{
    if (!usable_name(file)) return bell(file, "not a file name of the track directory");
    if (ChangeDataDirectory(kTrackDirectory) != 0) return bell(file, "cannot enter the track directory");
    std::string why;
    // `why` is filled by WriteDataFileSafely when the write fails.
    if (WriteDataFileSafely(file, bytes, &why) != 0) return bell(file, "not saved: %s", why.c_str());
    return 0;
}

// The bell with the codec's first complaint (a whole line naming the file).
int bell_damaged(const char *file, const FmtMessages &messages)
{
    if (messages.empty()) return bell(file, "damaged");
    // The codec's message already names the file, so only the bell is put before it.
    printf("\a%s", messages.front().text.c_str());
    fflush(stdout);
    return -1;
}

} // namespace

const char *TrackKindName(int kind)
{
    switch (kind) {
    case VCR_KIND_NONE: return "NONE";
    case VCR_KIND_PLAYER: return "PLAYER";
    case VCR_KIND_PLANE: return "PLANE";
    case VCR_KIND_HELICO: return "HELICO";
    case VCR_KIND_TANK: return "TANK";
    default: return nullptr;
    }
}

std::string TrackLabel(int index, int kind)
{
    char text[32];
    const char *name = TrackKindName(kind);
    // Index 3 with VCR_KIND_TANK gives "3 : TANK". An unknown kind gives "3 : ".
    snprintf(text, sizeof text, "%d : %s", index, name ? name : "");
    return text;
}

void MetatrackNew(int world)
{
    Metatrack m;
    // The world is kept in the header, whose low 16 bits MetatrackLoad compares with the game's
    // world.
    m.header = uint32_t(world);
    // The new metatrack holds kVcrTracks empty tracks, each headed as NONE in this world.
    m.tracks.resize(kVcrTracks);
    for (VcrTrack &t : m.tracks) t.header = TrackHeader(VCR_KIND_NONE, world);
    g_choreo.meta = std::move(m);
    g_choreo.current = 0;
}

Metatrack &CurrentMetatrack() { return g_choreo.meta; }

int CurrentTrackIndex() { return g_choreo.current; }

void SetCurrentTrack(int index)
{
    // An index outside the tracks leaves the current track unchanged.
    if (index >= 0 && index < (int)g_choreo.meta.tracks.size()) g_choreo.current = index;
}

VcrTrack *TrackAt(int index)
{
    if (index < 0 || index >= (int)g_choreo.meta.tracks.size()) return nullptr;
    return &g_choreo.meta.tracks[size_t(index)];
}

VcrTrack *CurrentTrack() { return TrackAt(g_choreo.current); }

int TrackHasRecords(int index)
{
    const VcrTrack *t = TrackAt(index);
    return t && !t->records.empty();
}

void MetatrackFree()
{
    g_choreo.meta = Metatrack{};
    g_choreo.current = 0;
}

int MetatrackLoad(const char *file)
{
    std::vector<uint8_t> bytes;
    if (read_track_file(file, &bytes) != 0) return -1;
    Metatrack loaded;
    FmtMessages messages;
    // Every failure returns before g_choreo is touched, so the metatrack being edited stays as it
    // was.
    if (metatrack_read(bytes, file, &loaded, &messages) != 0) return bell_damaged(file, messages);
    if (loaded.tracks.empty()) return bell(file, "a metatrack without tracks");
    if (int(loaded.header & 0xFFFF) != game.options.world)
        return bell(file, "made in another world (%u)", loaded.header & 0xFFFF);
    g_choreo.meta = std::move(loaded);
    // The current index is kept if the loaded metatrack still has that track, else it becomes 0.
    if (g_choreo.current >= (int)g_choreo.meta.tracks.size()) g_choreo.current = 0;
    return 0;
}

int MetatrackSave(const char *file)
{
    // A copy carries the new name into the file. The live metatrack takes the name only after the
    // write succeeds.
    Metatrack named = g_choreo.meta;
    named.name = file ? file : "";
    if (write_track_file(file, metatrack_write(named)) != 0) return -1;
    g_choreo.meta.name = named.name;
    return 0;
}

int TrackLoad(const char *file)
{
    VcrTrack *current = CurrentTrack();
    if (!current) return bell(file, "no track to load into");
    std::vector<uint8_t> bytes;
    if (read_track_file(file, &bytes) != 0) return -1;
    VcrTrack loaded;
    size_t used = 0;
    FmtMessages messages;
    if (vcr_track_parse(bytes, file, &loaded, &used, &messages) != 0)
        return bell_damaged(file, messages);
    if (TrackWorld(loaded) != game.options.world)
        return bell(file, "recorded in another world (%d)", TrackWorld(loaded));
    *current = std::move(loaded);
    return 0;
}

int TrackSave(const char *file)
{
    VcrTrack *current = CurrentTrack();
    if (!current) return bell(file, "no track to save");
    // As with MetatrackSave, the current track is renamed only after its file is written.
    VcrTrack named = *current;
    named.name = file ? file : "";
    if (write_track_file(file, vcr_track_write(named)) != 0) return -1;
    current->name = named.name;
    return 0;
}
