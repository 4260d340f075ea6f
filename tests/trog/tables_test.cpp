// The level tables: girder tops, surfaces, columns, and ladders that join the levels they name.
#include "trog/tables.h"

#include <gtest/gtest.h>

#include <set>

#include "trog/game.h"

namespace {

using trog::Game;
using trog::kGirders;
using trog::kLevelTable;
using trog::kSurfaces;

TEST(GirderTops, EachLevelSlopesOnePixelPerPieceAndDropsTwoPastItsLowEnd) {
    // level, first column laid, its top, the column past the low end, that column's top
    struct Row {
        int level, first_column, first_top, past_column, past_top;
    };
    for (const Row r : {Row{4, 0, 40, 8, 49}, Row{3, 8, 80, 0, 89}, Row{2, 0, 120, 8, 129},
                        Row{1, 8, 160, 0, 169}}) {
        SCOPED_TRACE(testing::Message() << "level " << r.level);
        const int step = r.first_column == 0 ? 1 : -1;
        for (int i = 0; i < 8; ++i) {
            const int column = r.first_column + step * i;
            EXPECT_EQ(kGirders.top[column][r.level], r.first_top + i) << "column " << column;
        }
        EXPECT_EQ(kGirders.top[r.past_column][r.level], r.past_top);
    }
}

TEST(GirderTops, PiecesSpanTheGirdersAndSitOnTheirTops) {
    std::set<std::pair<int, int>> pieces;
    for (const auto& p : kGirders.pieces) pieces.insert({p.x, p.y});
    ASSERT_EQ(pieces.size(), 32u);
    EXPECT_TRUE(pieces.count({0, 40}) && pieces.count({252, 47}));     // level 4: 0-287
    EXPECT_TRUE(pieces.count({284, 80}) && pieces.count({32, 87}));    // level 3: 32-319
    EXPECT_TRUE(pieces.count({0, 120}) && pieces.count({252, 127}));   // level 2
    EXPECT_TRUE(pieces.count({284, 160}) && pieces.count({32, 167}));  // level 1
}

TEST(Surfaces, FiguresRestOnTheGirderTopRowTheFloorAndThePlatform) {
    for (int c = 0; c < trog::kColumns; ++c) {
        for (int level = 1; level <= 4; ++level) {
            const int top = kGirders.top[c][level];
            EXPECT_EQ(kSurfaces.player[c][level] + 20, top) << c << "," << level;
            EXPECT_EQ(kSurfaces.fire[c][level] + 16, top) << c << "," << level;
            EXPECT_EQ(kSurfaces.barrel[c][level] + 12, top) << c << "," << level;
        }
        EXPECT_EQ(kSurfaces.player[c][0], 176);
        EXPECT_EQ(kSurfaces.fire[c][0], 180);
        EXPECT_EQ(kSurfaces.barrel[c][0], 184);
        EXPECT_EQ(kSurfaces.player[c][5], 0);
    }
}

TEST(Columns, RulesForThePlayerAndForHazardsByDirection) {
    // x, column for the player and hazards moving right, column for hazards moving left
    struct Case {
        int x, right, left;
    };
    for (const Case c : {Case{31, 0, 1}, Case{32, 1, 1}, Case{27, 0, 0}, Case{28, 0, 1},
                         Case{140, 4, 4}, Case{139, 3, 4}, Case{293, 8, 8}, Case{12, 0, 0}}) {
        EXPECT_EQ(Game::column_of(c.x), c.right) << "x " << c.x;
        EXPECT_EQ(Game::hazard_column(c.x, 4), c.right) << "x " << c.x << " moving right";
        EXPECT_EQ(Game::hazard_column(c.x, -4), c.left) << "x " << c.x << " moving left";
    }
}

// Every ladder up from a level is a ladder down from the level above, and the drawn ladder (4 to
// the right of the table x) reaches from just below the upper girder's top to the lower girder.
TEST(Ladders, JoinTheLevelsTheTablesName) {
    auto top_of = [](int x, int level) {
        if (level == 0) return 196;
        if (level == 5) return 20;
        return static_cast<int>(kGirders.top[Game::column_of(x)][level]);
    };
    int found = 0;
    for (int level = 0; level < 5; ++level) {
        const auto& here = kLevelTable[level];
        const auto& above = kLevelTable[level + 1];
        EXPECT_EQ(std::multiset<int>({here.up_a, here.up_b}),
                  std::multiset<int>({above.down_a, above.down_b}))
            << "level " << level;
        for (int x : {here.up_a, here.up_b}) {
            if (x == 0) continue;
            ++found;
            const auto* drawn = std::find_if(trog::kLadders.begin(), trog::kLadders.end(),
                                             [&](const auto& l) { return l.x == x + 4; });
            ASSERT_NE(drawn, trog::kLadders.end()) << "no ladder drawn at " << x + 4;
            const int upper = top_of(x, level + 1);
            EXPECT_GE(drawn->y, upper) << "ladder " << x;
            EXPECT_LE(drawn->y, upper + 5) << "ladder " << x;
            EXPECT_GE(drawn->y + 9 * drawn->n + 8, top_of(x, level) - 2) << "ladder " << x;
        }
    }
    EXPECT_EQ(found, 9);
}

}  // namespace
