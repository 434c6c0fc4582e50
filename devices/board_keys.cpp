// Owns the table from engine key codes to set-1 scan codes.
#include "devices/board_keys.h"

#include <array>
#include <cstddef>

namespace {

struct KeyPair {
    int engine, scan;
};

// Engine code, set-1 scan code.
constexpr KeyPair kKeys[] = {
    // Digits 1..9, 0.
    {8, 2}, {14, 3}, {15, 4}, {22, 5}, {23, 6}, {30, 7}, {31, 8}, {38, 9}, {39, 10}, {46, 11},
    // Letters A..Z.
    {11, 30}, {36, 48}, {28, 46}, {18, 32}, {17, 18}, {19, 33}, {26, 34}, {27, 35}, {40, 23}, {34, 36},
    {35, 37}, {42, 38}, {44, 50}, {37, 49}, {41, 24}, {48, 25}, {10, 16}, {24, 19}, {12, 31}, {25, 20},
    {33, 22}, {29, 47}, {16, 17}, {21, 45}, {32, 21}, {20, 44},
    // F1..F12.
    {146, 59}, {147, 60}, {148, 61}, {149, 62}, {150, 63}, {151, 64}, {152, 65}, {153, 66}, {154, 67},
    {155, 68}, {156, 87}, {157, 88},
    // Keypad 0..9, *, +, -, ., Enter.
    {59, 82}, {58, 79}, {64, 80}, {65, 81}, {63, 75}, {69, 76}, {70, 77}, {67, 71}, {68, 72}, {75, 73},
    {168, 55}, {169, 78}, {76, 74}, {66, 83}, {82, 156},
    // Editing and control keys.
    {7, 1}, {61, 14}, {9, 15}, {51, 28}, {83, 57}, {3, 29}, {145, 157}, {6, 42}, {5, 54}, {143, 56},
    {144, 184}, {4, 58}, {166, 69}, {159, 70}, {162, 199}, {164, 207}, {163, 201}, {165, 209}, {161, 210},
    {62, 211}, {81, 200}, {74, 208}, {73, 203}, {80, 205},
    // Punctuation: ; = , - . / ` [ \ ] '
    {43, 39}, {54, 13}, {45, 51}, {47, 12}, {52, 52}, {53, 53}, {55, 41}, {49, 26}, {57, 43}, {56, 27},
    {50, 40},
};

// Every engine code in kKeys is below this (the largest is 169), so make_table never writes out of
// bounds.
constexpr int kEngineCodes = 256;

// Built at compile time, so a lookup is one array read. Engine codes absent from kKeys stay 0 from
// the value-initialised array, and BoardScanCode returns that 0 as "no key". If an engine code
// were listed twice, the later row would win.
constexpr std::array<unsigned char, kEngineCodes> make_table()
{
    std::array<unsigned char, kEngineCodes> t{};
    for (const KeyPair &k : kKeys) t[(size_t)k.engine] = (unsigned char)k.scan;
    return t;
}
constexpr std::array<unsigned char, kEngineCodes> kScanCodes = make_table();

} // namespace

int BoardScanCode(int engineKey)
{
    // Zero, negative codes and codes of 256 or more return 0 without touching the table, so any
    // int is a valid argument.
    return engineKey > 0 && engineKey < kEngineCodes ? kScanCodes[(size_t)engineKey] : 0;
}
