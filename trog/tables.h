// Fixed data of the climbing game: girders, level tables, ladders, the jump profile and the tunes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace trog {

inline constexpr int kColumns = 9;  // girder columns of 36 pixels
inline constexpr int kLevels = 6;   // 0 floor, 1-4 sloping girders, 5 the lady's platform
inline constexpr int kSlots = 6;    // hazard slots; slot 0 exists but is never used

using LevelRow = std::array<std::int16_t, kLevels>;
using ColumnLevelTable = std::array<std::array<std::int16_t, kLevels>, kColumns>;

struct GirderPiece {
    int x;
    int y;
};

// The four sloping girders: where each of their 32 pieces goes and the top row under each column.
struct Girders {
    std::array<GirderPiece, 32> pieces{};
    ColumnLevelTable top{};  // [column][level], levels 1-4 only
};

// Lays eight pieces per level from level 4 down, each one pixel lower than the one before; the
// direction alternates, so the girders slope right, left, right, left. The column past a girder's
// low end is two pixels lower still.
constexpr Girders lay_girders() {
    Girders g;
    int gdx = 36, gx = 0, gy = 40, n = 0;
    for (int level = 4; level >= 1; --level) {
        const bool rightward = gdx > 0;
        for (int i = 0; i < 8; ++i) {
            const int column = rightward ? i : 8 - i;
            g.pieces[static_cast<std::size_t>(n++)] = {gx, gy};
            g.top[static_cast<std::size_t>(column)][static_cast<std::size_t>(level)] =
                static_cast<std::int16_t>(gy);
            gy += 1;
            gx += gdx;
        }
        if (rightward)
            g.top[8][static_cast<std::size_t>(level)] =
                g.top[7][static_cast<std::size_t>(level)] + 2;
        else
            g.top[0][static_cast<std::size_t>(level)] =
                g.top[1][static_cast<std::size_t>(level)] + 2;
        gdx = -gdx;
        gy += 32;
        gx = gdx > 0 ? 0 : 284;
    }
    return g;
}

inline constexpr Girders kGirders = lay_girders();

// Heights of the figures' images on each surface: a figure's bottom row rests on the girder's top
// row; the floor's top row is 196 and the platform's 20.
struct Surfaces {
    ColumnLevelTable player{};
    ColumnLevelTable fire{};
    ColumnLevelTable barrel{};
};

constexpr Surfaces make_surfaces() {
    Surfaces s;
    for (std::size_t c = 0; c < kColumns; ++c) {
        for (std::size_t level = 1; level <= 4; ++level) {
            const int top = kGirders.top[c][level];
            s.player[c][level] = static_cast<std::int16_t>(top - 20);
            s.fire[c][level] = static_cast<std::int16_t>(top - 16);
            s.barrel[c][level] = static_cast<std::int16_t>(top - 12);
        }
        s.player[c][0] = 176;
        s.fire[c][0] = 180;
        s.barrel[c][0] = 184;
        s.player[c][5] = 0;
    }
    return s;
}

inline constexpr Surfaces kSurfaces = make_surfaces();

// Ladders and girder ends by level; a ladder's x is its drawn x minus 4 (the player centred on it).
struct LevelEntry {
    std::int16_t up_a, up_b, down_a, down_b, left_end, right_end;
};
inline constexpr std::array<LevelEntry, kLevels> kLevelTable{{
    // up_a  up_b  down_a  down_b  left_end  right_end
    {40, 196, 0, 0, 0, 319},       // 0 the floor
    {60, 268, 40, 196, 26, 319},   // 1
    {36, 165, 60, 268, 0, 276},    // 2
    {116, 256, 36, 165, 26, 319},  // 3
    {154, 0, 116, 256, 108, 276},  // 4
    {0, 0, 154, 0, 128, 158},      // 5 the lady's platform
}};

// Ladders as drawn: n + 1 pieces from (x, y) downwards.
struct LadderDrawing {
    int x, y, n;
};
inline constexpr std::array<LadderDrawing, 9> kLadders{{
    // x    y   n
    {158, 22, 2},   // platform to level 4
    {120, 45, 4},   // level 4 to 3
    {260, 50, 3},   // level 4 to 3
    {40, 88, 3},    // level 3 to 2
    {169, 88, 3},   // level 3 to 2
    {64, 123, 4},   // level 2 to 1
    {272, 127, 3},  // level 2 to 1
    {44, 172, 2},   // level 1 to the floor
    {200, 164, 3},  // level 1 to the floor
}};

// Change of the player's y for each value of the jump counter after it was decremented.
// index: jump_count 0-11 (0 is the landing and moves nothing)
inline constexpr std::array<int, 12> kJumpProfile{0, 4, 4, 4, 2, 0, 0, 0, -2, -4, -4, -4};

// Where the block's band crosses each level in stage 2: the middle of the hole.
// level:                                       0    1    2    3    4    5
inline constexpr std::array<std::int16_t, kLevels> kGapX{209, 194, 174, 155, 124, 0};

inline constexpr std::string_view kStageOneTune = "t150mbmlo3b2o4d4.a#8b1f#6a6g6d4.d-8c1";
inline constexpr std::string_view kStageTwoTune = "t100mbmno3g4o4c8.c16c2o3g4o4d8.o3b16o4c2";

}  // namespace trog
