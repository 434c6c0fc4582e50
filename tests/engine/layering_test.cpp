// Which folder may include which, checked over the source tree:
//   formats/ (shared with the data generator) includes only formats/;
//   platform/ includes nothing of the engine, the devices or the game;
//   engine/ never includes the game or the devices;
//   engine/core includes nothing of the other engine folders;
//   only the run loop (engine/run) includes the run loop.
// And the engine reads its settings (GV_ENV_ and the like) only through its
// settings table, engine/core/settings.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// True when s begins with prefix: rfind anchored at position 0 can only match there, so an empty
// prefix matches every string.
bool starts(const std::string &s, const std::string &prefix) { return s.rfind(prefix, 0) == 0; }

// Why `file` may not include `header` (both relative to the source root),
// or null when it may.
const char *refusal(const std::string &file, const std::string &header)
{
    // One forbidden direction: a file whose path begins with from may not include a header whose
    // path begins with to, and why is the reason reported.
    struct Rule {
        const char *from, *to, *why;
    };
    // Rows are tried in order and the first match gives the reason; a header outside engine/,
    // platform/, devices/ and game/ is refused by none of them.
    static const Rule kRules[] = {
        {"formats/", "engine/", "the codecs are shared with the generator and stand alone"},
        {"formats/", "platform/", "the codecs are shared with the generator and stand alone"},
        {"formats/", "devices/", "the codecs are shared with the generator and stand alone"},
        {"formats/", "game/", "the codecs are shared with the generator and stand alone"},
        {"platform/", "engine/", "the platform layer sits below the engine"},
        {"platform/", "devices/", "the platform layer sits below the devices"},
        {"platform/", "game/", "the platform layer sits below the game"},
        {"engine/", "game/", "the engine sits below the game"},
        {"engine/", "devices/", "the engine sits below the devices"},
        {"devices/", "game/", "the devices sit below the game"},
    };
    for (const Rule &r : kRules)
        if (starts(file, r.from) && starts(header, r.to)) return r.why;
    // engine/core may include engine/core/ itself but no other engine folder; for example,
    // engine/core/sys.cpp including engine/scene/channel.h is refused here.
    if (starts(file, "engine/core/") && starts(header, "engine/") && !starts(header, "engine/core/"))
        return "engine/core depends on nothing above it";
    // Only engine files outside engine/run/ are held to this; devices/ is not, so
    // devices/board.cpp including engine/run/loop.h passes.
    if (starts(file, "engine/") && !starts(file, "engine/run/") && starts(header, "engine/run/"))
        return "the run loop sits above the modules it drives";
    // Null means the include is allowed.
    return nullptr;
}

// Paths are relative to the source root with forward slashes, so they compare directly against the
// prefixes in refusal; a folder that does not exist yields an empty list instead of an iterator
// error.
std::vector<std::string> sources_under(const std::string &dir)
{
    std::vector<std::string> files;
    fs::path root = fs::path(VOLO_SOURCE_DIR) / dir;
    if (!fs::exists(root)) return files;
    for (const auto &e : fs::recursive_directory_iterator(root)) {
        std::string ext = e.path().extension().string();
        // Only .cpp and .h files are collected; any other extension is skipped.
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
            files.push_back(fs::relative(e.path(), VOLO_SOURCE_DIR).generic_string());
    }
    return files;
}

// A file that cannot be opened gives an empty vector, so it contributes no includes.
std::vector<std::string> lines_of(const std::string &file)
{
    std::ifstream in(fs::path(VOLO_SOURCE_DIR) / file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

// Checks refusal on hand-picked pairs, independent of what the tree holds.
TEST(Layering, RulesTable)
{
    struct Case {
        const char *file, *header;
        bool allowed;
    } cases[] = {
        {"engine/core/sys.cpp", "engine/core/timing.h", true},
        {"engine/core/sys.cpp", "engine/scene/channel.h", false},
        {"engine/core/env.cpp", "engine/render/hw.h", false},
        {"engine/scene/channel.cpp", "engine/core/sys.h", true},
        {"engine/scene/channel.cpp", "engine/run/loop.h", false},
        {"engine/run/loop.cpp", "engine/scene/scene.h", true},
        {"engine/media/trail.cpp", "game/worlds/world_positions.h", false},
        {"engine/media/trail.cpp", "devices/board.h", false},
        {"formats/sgi.cpp", "engine/core/memory.h", false},
        {"formats/sgi.cpp", "formats/bytes.h", true},
        {"platform/window.cpp", "engine/core/sys.h", false},
        {"devices/board.cpp", "engine/run/loop.h", true},
        {"devices/board.cpp", "game/main.h", false},
        {"game/worlds/prairie.cpp", "devices/board.h", true},
    };
    // A null reason counts as allowed; the failure message names the pair.
    for (const Case &c : cases)
        EXPECT_EQ(refusal(c.file, c.header) == nullptr, c.allowed) << c.file << " -> " << c.header;
}

TEST(Layering, SourceTreeFollowsTheRules)
{
    // Only quoted includes match, with optional spaces before and after the #; angle-bracket
    // includes are not checked. Group 1 is the path, taken as relative to the source root.
    const std::regex include("^\\s*#\\s*include\\s*\"([^\"]+)\"");
    int checked = 0;
    // game/ is not scanned because no rule restricts what files under game/ include.
    for (const char *dir : {"engine", "formats", "platform", "devices"}) {
        for (const std::string &file : sources_under(dir)) {
            for (const std::string &line : lines_of(file)) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                // Every quoted include is counted, whether or not it is allowed.
                checked++;
                const char *why = refusal(file, m[1]);
                EXPECT_EQ(why, nullptr) << file << " includes " << m[1] << ": " << (why ? why : "");
            }
        }
    }
    // Without this floor, a wrong VOLO_SOURCE_DIR or a regex that never matches would make the
    // loops see nothing and pass.
    EXPECT_GT(checked, 100);
}

TEST(Layering, SettingsAreReadOnlyThroughTheTable)
{
    // Only a getenv whose argument is a string literal starting with one of these prefixes is
    // caught; \b rejects names such as my_getenv, and names built at run time are not seen.
    const std::regex call("\\bgetenv\\s*\\(\\s*\"(GV_ENV_|G_ENV_|GVI_ENV_|GVU_ENV_)");
    for (const std::string &file : sources_under("engine")) {
        // The settings table is the one engine file allowed to read these.
        if (file == "engine/core/settings.cpp") continue;
        int number = 0;
        for (const std::string &line : lines_of(file)) {
            // One-based line number for the message.
            number++;
            EXPECT_FALSE(std::regex_search(line, call)) << file << ":" << number << ": " << line;
        }
    }
}
