// The object catalogue: its rows, and lookups by world and by the own-name
// rule.
#include <gtest/gtest.h>

#include <string>

#include "game/shell/game_state.h"
#include "game/worlds/catalogue.h"

TEST(Catalogue, RowsInOrder)
{
    ASSERT_EQ(CatalogueBuild(), 0);
    ASSERT_EQ(CatalogueCount(), 39);
    EXPECT_STREQ(CatalogueAt(0)->name, "pip");
    const CatalogueRecord *heli = CatalogueAt(24);
    EXPECT_STREQ(heli->name, "HELI");
    EXPECT_EQ(heli->flags, 0x627Fu);
    EXPECT_EQ(heli->burnPieces, 5u);
    EXPECT_EQ(heli->blast, 12u);
    EXPECT_EQ(heli->points, 15000u);
    EXPECT_STREQ(CatalogueAt(38)->name, "PRATUN");
    EXPECT_EQ(CatalogueAt(39), nullptr);
    CatalogueFree();
    EXPECT_EQ(CatalogueCount(), 0);
}

TEST(Catalogue, LookupByWorldAndName)
{
    ASSERT_EQ(CatalogueBuild(), 0);
    struct Case {
        int world;
        const char *hit, *parent;
        const char *found;  // null: no record
    } cases[] = {
        // Without the own-name flag the instance above the hit is named.
        {kTunnel, "face", "pip", "pip"},
        {kPrairie, "face", "pip", nullptr},   // "pip" is a tunnel record only
        {kTunnel, "pip", "x", nullptr},
        {kPrairie, "__g1", "chu", "chu"},
        {kCanyon, "__g1", "chu", nullptr},     // "chu" is a prairie record only
        // With it, the hit instance itself.
        {kPrairie, "PRATER", "x", "PRATER"},
        {kPrairie, "x", "PRATER", nullptr},
        {kWater, "PRATER", "x", nullptr},
        {kChicago, "TANK", nullptr, "TANK"},
        {kCanyon, "F22", "TANK", "F22"},
        // Names compare exactly; the first record that applies wins.
        {kPrairie, "TREE", "x", "TREE"},
        {kPrairie, "TREE0", "x", nullptr},
        {kPrairie, "tank", "x", nullptr},
        {kPrairie, nullptr, nullptr, nullptr},
        // "PATRMISL" applies in the prairie and matches the parent.
        {kPrairie, "PATRMISL", "x", nullptr},
        {kPrairie, "x", "PATRMISL", "PATRMISL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.world) + " " + (c.hit ? c.hit : "-") + " " + (c.parent ? c.parent : "-"));
        game.options.world = c.world;
        const CatalogueRecord *r = CatalogueLookup(c.hit, c.parent);
        EXPECT_STREQ(r ? r->name : nullptr, c.found);
    }
    CatalogueFree();
}
