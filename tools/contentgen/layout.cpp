#include "tools/contentgen/layout.h"

namespace cg {

namespace {
constexpr double kInf = 1e9;
}

const Place kBuoys[5] = {{"buoy 1", 2793, -20224}, {"buoy 2", 29224, -21836}, {"buoy 3", 24152, 1179},
                         {"buoy 4", 20434, 5299}, {"buoy 5", -9166, 685}};
const double kBuoyY[5] = {-1422, -1125, -3444, -792, -1812};
const Place kRadios[3] = {{"radio 1", 25665, -9855}, {"radio 2", 10166, -25621}, {"radio 3", -6698, -1965}};
const double kRadioY[3] = {-400, -150, -364};

std::vector<HeightRule> height_rules(World w) {
    std::vector<HeightRule> r;
    switch (w) {
    case World::Prairie: {
        r = {
            {"start", 30400, 1195, -1010, -990},
            {"buoy 1", 2793, -20224, -kInf, -1722},
            {"buoy 2 (lake bed)", 29224, -21836, -kInf, -1560},
            {"buoy 3 (gorge floor)", 24152, 1179, -kInf, -3744},
            {"buoy 4", 20434, 5299, -kInf, -1092},
            {"buoy 5", -9166, 685, -kInf, -2112},
            {"portal", 22401, 7520, -kInf, -750},
            {"radio 1", 25665, -9855, -405, -395},
            {"radio 2", 10166, -25621, -155, -145},
            {"radio 3", -6698, -1965, -369, -359},
            {"FINI", 236, -21860, -1705, -1695},
            {"barn br1", 2103, -19696, -1755, -1745},
            {"church chu", 4181, -21360, -1755, -1745},
            {"mom", 4400, -18000, -1755, -1745},
            {"mom chimney (ground)", 4490, -17940, -1755, -1745},
            {"ambush column", 4079, -18396, -1780, -1720},
            {"rooster", 4190, -18560, -1755, -1745},
            {"farm 2", 16185, -24497, -1155, -1145},
            {"billboard", 17641, -17649, -1355, -1345},
            {"hey figure", 32900, -22845, -1305, -1295},
            {"town", 11500, 3200, -1005, -995},
            {"tunnel portal", 34000, 2900, -1010, -990},
            {"hill above the railway tunnel", 34500, 2900, -215, kInf},
            {"helicopter 1 waypoint", -174, 9091, -kInf, -500},
            {"helicopter 1 start", -15000, 15000, -kInf, 1050},
            {"helicopter 2", -9236, 1770, -kInf, -600},
            {"helicopter 3", 29278, -25613, -kInf, -600},
            {"sound crow", 9538, -4238, -kInf, -1060},
            {"sound birds 1", -8690, 1607, -kInf, -1847},
            {"sound birds 2", 17506, 2081, -kInf, -1213},
            {"sound lake", 28676, -24246, -kInf, -1176},
            {"sound barn", 16185, -24497, -kInf, -1052},
            {"sound rooster", 4190, -18560, -kInf, -1378},
            {"sound billboard", 17641, -17649, -kInf, -1272},
            {"sound train", 29986, 1210, -kInf, -794},
        };
        // buildings of the town model stand on their pads
        const HeightRule pads[] = {
            {"house ho1", 10600, 3900, -1005, -995},    {"house ho2", 11500, 4100, -1005, -995},
            {"house ho3", 12400, 3850, -1005, -995},    {"station", 11000, 3250, -1005, -995},
            {"water tower", 12300, 2200, -1005, -995},  {"station sign", 10300, 3250, -1005, -995},
            {"silo sk1", 2550, -19150, -1755, -1745},   {"barn br2", 16000, -24700, -1155, -1145},
            {"shed br3", 15300, -24000, -1155, -1145},  {"house mo2", 16900, -23900, -1155, -1145},
            {"silo sk2", 16800, -25200, -1155, -1145},
        };
        r.insert(r.end(), std::begin(pads), std::end(pads));
        // the lake: bed inside, rim outside
        for (int a = 0; a < 12; ++a) {
            double t = a * kPi / 6;
            static const char *bed = "lake bed", *rim = "lake rim";
            for (double rr : {0.0, 1000.0, 2000.0})
                r.push_back({bed, 28800 + rr * std::cos(t), -23400 + rr * std::sin(t), -1700, -1560});
            for (double rr : {3200.0, 3450.0})
                r.push_back({rim, 28800 + rr * std::cos(t), -23400 + rr * std::sin(t), -1460, -1290});
        }
        // the railway bed, both sides of the gorge
        for (double x = 9000; x <= 34000; x += 250) {
            if (x > 22300 && x < 25300) continue;
            for (double z : {2700.0, 2900.0, 3100.0}) r.push_back({"railway", x, z, -1010, -990});
        }
        // the portal's box is clear of the ground
        for (double x = 22100; x <= 22850; x += 150)
            for (double z = 6500; z <= 7300; z += 200) r.push_back({"portal box", x, z, -kInf, -680});
        // the hey column is open and flyable
        for (double x = 30200; x <= 33800; x += 600)
            for (double z = -24645; z <= -21045; z += 600) r.push_back({"hey column", x, z, -1720, -1250});
        // the blimp's circle keeps its hull clear
        for (int a = 0; a < 48; ++a) {
            double t = a * kPi / 24;
            for (double rr : {7400.0, 8000.0, 8600.0})
                r.push_back({"blimp circle", 10354 + rr * std::cos(t), -12305 + rr * std::sin(t), -kInf, -900});
        }
        // the whole playing field
        for (double x = -10000; x <= 32000; x += 1000)
            for (double z = -29000; z <= 10000; z += 1000) r.push_back({"in bounds", x, z, -3850, -150});
        break;
    }
    case World::Canyon:
        r = {
            {"helipad", 0, 0, -1, 1},          {"helipad east", 4000, 0, -1, 1},
            {"helipad north", 0, -4000, -1, 1}, {"helipad west", -4000, 0, -1, 1},
            {"canyon mouth", 4000, 1500, -1, 150},
            {"C1", 14000, 6500, 850, 950},      {"C2", 22000, 10000, 1550, 1650},
            {"start", 28480, 10202, 1950, 2050}, {"C3", 34000, 4500, 2150, 2250},
            {"arch 1", 38000, -500, 2300, 2400}, {"C4", 42000, -5000, 2450, 2550},
            {"arch 2", 46000, -9800, 2650, 2750}, {"C5", 48000, -12000, 2750, 2850},
            {"head pool", 52000, -16000, 2950, 3050},
            {"plateau", 30000, 20000, 4800, 5800}, {"plateau", 45000, 10000, 4800, 5800},
            {"plateau", 40000, -20000, 4800, 5800}, {"plateau", 20000, -10000, 4800, 5800},
        };
        break;
    case World::Water:
        r = {
            {"start", -98155, -2362, 3550, 3650}, {"shark", -99700, -4300, -kInf, 3800},
            {"trench", -125000, 30000, 600, 1000}, {"trench", -160000, 28000, 600, 1000},
            {"trench", -90000, 32000, 600, 1000},
            {"island A", -70000, 30000, 7250, 7550}, {"island B", -150000, -45000, 6650, 6950},
        };
        for (double z = -8000; z >= -15000; z -= 1000) r.push_back({"coral row", -103000, z, 3200, 3400});
        for (int a = 0; a < 16; ++a) {
            double t = a * kPi / 8;
            for (double rr : {4000.0, 8000.0, 11500.0})
                r.push_back({"reef", -100000 + rr * std::cos(t), -6000 + rr * std::sin(t), 3300, 3900});
        }
        for (double x = -182462; x <= -52000; x += 8000)
            for (double z = -73000; z <= 56000; z += 8000) {
                bool island = dist2d(x, z, -70000, 30000) < 7500 || dist2d(x, z, -150000, -45000) < 5500;
                bool trench = dist_rect(x, z, -170000, -80000, 25000, 35000) < 5500;
                if (!island && !trench) r.push_back({"sea floor", x, z, 1600, 5412});
            }
        break;
    case World::Tunnel:
        r = {
            {"start", 41974, -67000, 695, 705},  {"hall", 45000, -74000, 595, 605},
            {"spotlight 1 post", 46972, -72961, 595, 605}, {"spotlight 2 post", 45708, -75388, 595, 605},
            {"exit chamber", 44000, -85000, 395, 405}, {"end chamber", 43000, -137000, 595, 605},
            {"tube", 44500, -95000, 495, 505},   {"tube", 47000, -105000, 695, 705},
            {"tube", 48000, -115000, 795, 805},  {"tube", 45500, -125000, 695, 705},
        };
        break;
    case World::Chicago:
        r = {{"start", 33444, 6565, -5, 5}, {"downtown", 12000, 4000, -5, 5}};
        break;
    }
    return r;
}

std::vector<FlatRule> flat_rules() {
    return {
        {"patriot 1", 3213, -17036, 400, 30}, {"patriot 2", 19290, -21496, 400, 30},
        {"staline 1", 29278, -12997, 300, 30}, {"staline 2", 29919, -17139, 300, 30},
        {"parabola", -436, 10000, 400, 30},
    };
}

std::vector<RouteRule> route_rules() {
    return {
        {"tank route A",
         {{8985, -19820}, {7059, -20959}, {5485, -22080}, {4093, -22219}, {1221, -22039}, {-703, -19686},
          {-679, -18049}, {-598, -17717}, {-153, -17062}, {382, -16680}, {2448, -16335}, {8047, -17077}},
         true, -1763, -1700, 0.16},
        {"tank route B",
         {{-10000, -122}, {-8956, -6726}, {-8363, -7380}, {-7437, -6459}, {-10000, -3075}},
         true, -2285, -2095, 0.64},
    };
}

const std::vector<SequenceSpec> kSequences = {
    {"prairie", "FIB", 85, 64, 128, "argb1555"},  {"prairie", "LAK", 19, 128, 128, "rgb565"},
    {"prairie", "BIL", 60, 128, 64, "rgb565"},    {"prairie", "INT", 445, 128, 64, "rgb565"},
    {"prairie", "MMX", 476, 128, 64, "rgb565"},   {"prairie", "IGN", 120, 128, 64, "rgb565"},
    {"junk", "SLO", 8, 128, 32, "argb4444"},      {"canyon", "FAL", 8, 64, 256, "rgb565"},
    {"junk", "fsm", 23, 128, 128, "argb4444"},    {"junk", "DIG", 10, 128, 128, "argb4444"},
};

const std::vector<SoundSpec> kSounds = {
    {0, "record.wav", true, 2.0},     {1, "helico00.wav", true, 1.6},  {2, "barn00.wav", true, 8.0},
    {3, "train00.wav", true, 4.0},    {4, "exp09.wav", false, 2.5},    {5, "missil05.wav", false, 1.5},
    {6, "mgun02.wav", false, 0.18},   {7, "plane11.wav", true, 3.0},   {8, "intel0.wav", true, 29.568},
    {9, "mmx.wav", true, 34.0},       {10, "buoy.wav", false, 1.2},    {11, "bird03.wav", true, 6.0},
    {12, "water04.wav", true, 5.0},   {13, "corbac.wav", false, 1.0},  {14, "rooster.wav", false, 1.8},
    {15, "target00.wav", false, 0.25}, {16, "thunder.wav", false, 3.0}, {17, "exp01.wav", false, 0.7},
    {18, "crash00.wav", false, 0.6},  {19, "exp20.wav", false, 1.0},   {20, "elec00.wav", false, 2.0},
    {21, "mission.wav", false, 3.5},  {23, "cntdown.wav", false, 2.0},
};

double track_clearance(World w) {
    switch (w) {
    case World::Canyon: return 300;
    default: return 200;
    }
}

} // namespace cg
