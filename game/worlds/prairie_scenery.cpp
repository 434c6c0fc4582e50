// Owns the placing of the prairie's trees, towers, masts and finish marker.
#include "game/worlds/prairie_scenery.h"

#include <cstdlib>

#include "engine/core/obi.h"
#include "engine/scene/scene.h"
#include "game/shell/game_state.h"
#include "game/worlds/world_positions.h"

namespace {

constexpr int kPassThrough = 1;  // intersection mask: hit tests and contact pass through
// Side of the square a cluster scatters over: each offset is 0 to 1599 from the square's corner,
// so objects land from 800 below to 799 above the centre on each axis.
constexpr float kClusterSide = 1600.0f;

// A single object's ground position (x, z) and its two scale factors, handed unchanged to
// PlaceObject.
struct Spot {
    float x, z, sx, sy;
};
// One placing of a list of spots.
struct Row {
    const char *name;
    // The shadow value given to PlaceObject for every spot in the row.
    int shadow;
    const Spot *spots;
    int count;
};
// Clusters of `count` around each centre.
struct Clusters {
    const char *name;
    float sx, sy;
    // Objects placed around each centre.
    int count;
    const positions::Point2 *centres;
    int centreCount;
};

// Takes the count from the array's length, so a spot can be added or removed without keeping a
// separate count in step.
template <int N>
constexpr Row row(const char *name, int shadow, const Spot (&spots)[N])
{
    return {name, shadow, spots, N};
}
// Same as row: the number of centres comes from the array's length.
template <int N>
constexpr Clusters clusters(const char *name, float sx, float sy, int count, const positions::Point2 (&c)[N])
{
    return {name, sx, sy, count, c, N};
}

// ---------------------------------------------------------------- every level

constexpr Spot kTownTrees[] = {{-4537, 3607, 0.25f, 0.25f}, {-2171, 5785, 0.25f, 0.25f}};
constexpr Spot kPoplarsA[] = {{19000, -175, 0.25f, 0.25f}, {6329, -7349, 0.58f, 0.46f}};
constexpr Spot kBushes[] = {{4881, -10050, 0.32f, 0.41f}, {6871, -13684, 0.32f, 0.41f}, {3496, -19145, 0.32f, 0.41f}};
constexpr Spot kPoplarsB[] = {
    {8101, -21619, 0.58f, 0.4f},  {19870, -1200, 0.62f, 0.5f},   {19870, -2100, 0.62f, 0.5f},
    {19870, -3000, 0.62f, 0.4f},  {19334, -25517, 0.33f, 0.3f},  {33488, -17730, 0.25f, 0.25f},
    {30512, -16930, 0.25f, 0.25f},
};
// Placed in this order by PlaceBaseTrees, 2 + 2 + 3 + 7 = 14 trees. The town's two have shadow 0
// and the rest shadow 1.
constexpr Row kBaseRows[] = {
    row("TREE", 0, kTownTrees), row("TREE015A", 1, kPoplarsA), row("TREE009B", 1, kBushes),
    row("TREE015A", 1, kPoplarsB),
};
// Kept out of kBaseRows so that PlaceLoneTree can place it separately, after the masts.
constexpr Spot kLoneTree = {28435, -27690, 0.25f, 0.25f};

// ---------------------------------------------------------------- level 2

constexpr Spot kLevel2Bushes[] = {
    {6011, -27146, 0.33f, 0.4f},   {6396, -25559, 0.33f, 0.3f},   {7148, -23297, 0.33f, 0.4f},
    {6380, -22078, 0.33f, 0.35f},  {5333, -21398, 0.33f, 0.38f},  {26700, -14700, 0.2f, 0.4f},
    {22700, -14700, 0.4f, 0.3f},   {27700, -13800, 0.33f, 0.38f}, {23700, -13800, 0.38f, 0.45f},
    {19601, -14065, 0.33f, 0.38f}, {14671, -17989, 0.33f, 0.42f}, {13160, -19549, 0.33f, 0.45f},
    {1784, -21451, 0.33f, 0.38f},  {-300, -21260, 0.33f, 0.38f},  {-3396, -22100, 0.33f, 0.42f},
    {-5039, -20913, 0.33f, 0.42f}, {-7480, -21453, 0.33f, 0.42f}, {25569, 573, 0.33f, 0.42f},
    {25569, -573, 0.33f, 0.42f},   {25569, -1573, 0.2f, 0.38f},   {25569, -2573, 0.33f, 0.35f},
    {25569, -3573, 0.4f, 0.3f},    {25569, -4573, 0.33f, 0.42f},
};

// ---------------------------------------------------------------- level 3

constexpr positions::Point2 kLevel3Poplars[] = {
    {7000, 0},       {9539, -2237},   {15375, -25969}, {28991, -11725}, {27227, -4081}, {12462, -22957},
    {-3679, -16674}, {-7361, -7051},  {-6180, -14610}, {14475, -9000},  {2131, 9038},   {21754, 3981},
    {26745, 4001},   {-457, -23000},  {-8625, -4305},  {-9214, -316},   {-6441, -6049}, {2500, -7400},
    {-6700, 5900},   {15404, 3749},   {14751, 3586},   {2839, -26490},
};
constexpr positions::Point2 kLevel3Bushes[] = {{-8693, -23664}};
constexpr positions::Point2 kLevel3Trees[] = {{31716, -17721}};
// Each centre gets its own cluster: 22 poplar centres of 10 make 220 poplars, plus 10 bushes
// around one centre and 15 trees around another.
constexpr Clusters kLevel3[] = {
    clusters("TREE015A", 0.25f, 0.25f, 10, kLevel3Poplars),
    clusters("TREE009B", 0.25f, 0.25f, 10, kLevel3Bushes),
    clusters("TREE", 0.25f, 0.25f, 15, kLevel3Trees),
};

// ---------------------------------------------------------------- level 4

constexpr positions::Point2 kLevel4Bushes[] = {
    {16300, -1528},  {4758, -29000},  {-3299, -29000}, {-9356, -27500}, {5827, -30000},
    {17280, -30000}, {32000, -30000}, {32000, -8000},  {30300, -996},   {-7981, 2347},
    {-900, 4400},    {-9547, -9965},  {-7388, -29000}, {1820, -29000},  {14668, -30000},
    {32000, -14518}, {31581, -4215},  {-3140, -342},   {-7469, -8533},
};
constexpr Clusters kLevel4[] = {clusters("TREE009B", 0.25f, 0.25f, 10, kLevel4Bushes)};

// ---------------------------------------------------------------- level 5

constexpr positions::Point2 kLevel5Bushes[] = {
    {-5334, -30000}, {-6882, -12326}, {-3822, -19559}, {-8692, -25759}, {7600, -28859}, {11812, -30000},
    {18155, -20923},
};
constexpr positions::Point2 kLevel5PoplarsA[] = {{3412, -12671}, {20274, -28600}, {15300, -14493}, {10100, -16144}};
constexpr positions::Point2 kLevel5PoplarsB[] = {{12807, 3902}, {15024, -1029}};
constexpr positions::Point2 kLevel5PoplarsC[] = {{-379, -13589}, {25952, -12159}};
constexpr Clusters kLevel5[] = {
    clusters("TREE009B", 0.25f, 0.25f, 10, kLevel5Bushes),
    clusters("TREE015A", 0.25f, 0.3f, 10, kLevel5PoplarsA),
    clusters("TREE015A", 0.25f, 0.3f, 5, kLevel5PoplarsB),
    clusters("TREE015A", 0.25f, 0.3f, 10, kLevel5PoplarsC),
};

void place_row(const Row &r)
{
    for (int i = 0; i < r.count; i++) {
        const Spot &s = r.spots[i];
        PlaceObject(s.x, s.z, s.sx, s.sy, r.shadow, r.name);
    }
}

// Every cluster is placed with shadow 1; only rows choose their own shadow value.
void place_clusters(const Clusters *groups, int count)
{
    for (int g = 0; g < count; g++)
        for (int i = 0; i < groups[g].centreCount; i++) {
            const positions::Point2 &c = groups[g].centres[i];
            PlaceCluster((float)c.x, (float)c.z, groups[g].sx, groups[g].sy, 1, groups[g].name, groups[g].count);
        }
}

// Overload taking a whole array, so the group count is the array's length.
template <int N>
void place_clusters(const Clusters (&groups)[N])
{
    place_clusters(groups, N);
}

} // namespace

// Four rand() calls per object, in a fixed order. Changing count, or placing clusters in a
// different order, shifts the draws of every object placed after.
void PlaceCluster(float x, float z, float sx, float sy, int shadow, const char *name, int count)
{
    const int side = (int)kClusterSide;
    for (int i = 0; i < count; i++) {
        // Drawn one by one, in this order: the layout is the same every run.
        int dx = rand() % side;
        int dz = rand() % side;
        // rand() % 6 is 0 to 5, so the factor runs from 0.6 to 1.1; a draw of 3 gives 0.9 times
        // sx. Width and height are drawn separately, so the proportions vary too.
        float scaleX = ((float)(rand() % 6) / 10.0f + 0.6f) * sx;
        float scaleY = ((float)(rand() % 6) / 10.0f + 0.6f) * sy;
        PlaceObject(x - kClusterSide / 2 + (float)dx, z - kClusterSide / 2 + (float)dz, scaleX, scaleY, shadow, name);
    }
}

// The fourteen row trees come first, then one "TOWER" for each entry of kTowers, all with scale
// 0.25 and shadow 0.
void PlaceBaseTrees()
{
    for (const Row &r : kBaseRows) place_row(r);
    for (const positions::Point2 &t : positions::kTowers) PlaceObject((float)t.x, (float)t.z, 0.25f, 0.25f, 0, "TOWER");
}

void PlaceLoneTree() { PlaceObject(kLoneTree.x, kLoneTree.z, kLoneTree.sx, kLoneTree.sy, 0, "TREE"); }

// Adds only the group of that one level. Any level outside 2 to 5, including 1, places nothing.
void PlaceTreeGroup(int level)
{
    switch (level) {
    // Level 2 uses fixed spots, not clusters: its 23 bushes are the same every time.
    case 2: place_row(row("TREE009B", 1, kLevel2Bushes)); break;
    case 3: place_clusters(kLevel3); break;
    case 4: place_clusters(kLevel4); break;
    case 5: place_clusters(kLevel5); break;
    default: break;
    }
}

// Each slot is set to null before its create. A mast whose create fails is skipped: it is neither
// positioned nor added to the scene, and the loop goes on with the next one.
void PlaceMasts(GV_Obi *masts[3])
{
    for (int i = 0; i < 3; i++) {
        masts[i] = nullptr;
        if (GV_obi_create_by_name("RADIO", &masts[i]) != 0) continue;
        const positions::Point3 &at = positions::kRadios[i];
        const float p[3] = {(float)at.x, (float)at.y, (float)at.z};
        GV_obi_set_position(masts[i], p);
        GV_scn_add_object(game.view.scene, masts[i]);
    }
}

void PlaceFinishMarker()
{
    GV_Obi *fini = nullptr;
    if (GV_obi_create_by_name("FINI", &fini) != 0) return;
    const positions::Point3 &at = positions::kFini;
    const float p[3] = {(float)at.x, (float)at.y, (float)at.z};
    GV_obi_set_position(fini, p);
    // The pass-through mask lets the craft fly through the marker without contact.
    GV_obi_set_isect_mask(fini, kPassThrough);
    GV_scn_add_object(game.view.scene, fini);
}
