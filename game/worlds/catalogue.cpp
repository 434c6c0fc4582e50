// Owns the object catalogue.
#include "game/worlds/catalogue.h"

#include <cstring>
#include <vector>

#include "game/shell/game_state.h"

namespace {

// Read through the flag enum: "pip" (0x82) shatters and applies only in world 1. "TANK" (0x427F)
// applies in worlds 0 to 4, matches its own name, burns, and dies only when its hit points run
// out. Its other columns give 5 wreck pieces, a blast of 12 and 10000 points.
constexpr CatalogueRecord kRows[] = {
    {"pip", 0x82, 0, 0, 1234},         {"pil", 0x202, 5, 0, 1234},       {"trt", 0x202, 5, 0, 5000},
    {"scn", 0x102, 0, 0, 1234},        {"bar", 0x102, 0, 0, 567},        {"brgltin2", 0x202, 5, 0, 1234},
    {"brgrtin2", 0x202, 5, 0, 1234},   {"chu", 0x204, 5, 15, 567},       {"ho1", 0x204, 5, 10, 567},
    {"ho2", 0x204, 5, 10, 567},        {"ho3", 0x204, 5, 10, 567},       {"br1", 0x204, 5, 15, 567},
    {"br2", 0x204, 5, 10, 567},        {"br3", 0x204, 5, 10, 567},       {"mom", 0x204, 5, 15, 567},
    {"mo2", 0x204, 5, 10, 567},        {"sk1", 0x204, 5, 10, 567},       {"sk2", 0x204, 5, 10, 567},
    {"sg1", 0x204, 3, 1, 567},         {"sg2", 0x204, 3, 1, 567},        {"bil", 0x204, 5, 5, 1234},
    {"wat", 0x204, 5, 8, 1234},        {"PATRMISL", 0x404, 5, 15, 1234}, {"PATRIOT", 0x4244, 5, 15, 5000},
    {"HELI", 0x627F, 5, 12, 15000},    {"TANK", 0x427F, 5, 12, 10000},   {"F22", 0x627F, 5, 12, 20000},
    {"RADIO", 0x27F, 5, 12, 1234},     {"BLIMP", 0x27F, 5, 12, 1234},    {"PARABOLA", 0x427F, 5, 12, 5000},
    {"TREE015A", 0x27F, 1, 3, 189},    {"TREE009B", 0x27F, 1, 3, 189},   {"TREE", 0x27F, 1, 3, 189},
    {"TOWER", 0x27F, 5, 10, 1234},     {"PRATER", 0x44, 0, 0, 0},        {"T", 0x44, 0, 0, 1234},
    {"VEHICLEA", 0x707F, 0, 0, 0},     {"STALINE", 0x27F, 5, 12, 5000},  {"PRATUN", 0x44, 0, 0, 0},
};

struct Catalogue {
    std::vector<CatalogueRecord> records;
};
Catalogue g_catalogue;

} // namespace

// Clears first, so a rebuild does not duplicate rows.
int CatalogueBuild()
{
    std::vector<CatalogueRecord> &r = g_catalogue.records;
    r.clear();
    for (const CatalogueRecord &row : kRows) {
        // Capacity grows ten at a time, then shrink_to_fit trims the slack once every row is in.
        if (r.size() == r.capacity()) r.reserve(r.capacity() + 10);
        r.push_back(row);
    }
    r.shrink_to_fit();
    return 0;
}

// Swapping with an empty vector gives up the storage itself, which clear would keep.
void CatalogueFree() { std::vector<CatalogueRecord>().swap(g_catalogue.records); }

int CatalogueCount() { return (int)g_catalogue.records.size(); }

const CatalogueRecord *CatalogueAt(int index)
{
    // Out-of-range indices, and any index before CatalogueBuild has run, give null.
    if (index < 0 || index >= CatalogueCount()) return nullptr;
    return &g_catalogue.records[index];
}

const CatalogueRecord *CatalogueLookup(const char *hitName, const char *parentName)
{
    int world = game.options.world;
    // A world outside the table matches nothing rather than shifting by an out-of-range amount.
    if (world < 0 || world >= kWorldCount) return nullptr;
    uint32_t worldBit = 1u << world;
    for (const CatalogueRecord &r : g_catalogue.records) {
        if (!(r.flags & worldBit)) continue;
        // A record tests exactly one of the two names, chosen by its own flag. A record that wants
        // the name that is null is skipped.
        const char *name = (r.flags & kCatalogueOwnName) ? hitName : parentName;
        // Matching is by exact, case-sensitive name, so "TREE" does not match "TREE015A".
        if (name && strcmp(r.name, name) == 0) return &r;
    }
    return nullptr;
}
