// The board, the drawn cubes, filling a top face and the status line.
#include <array>
#include <cmath>
#include <sstream>

#include "rig.h"

namespace boxhops::test {
namespace {

// The seven data rows as the game's documentation gives them.
constexpr std::array<std::string_view, 7> kDataRows{
    " 3,3,3,3,3,3,1,3,3,3,3,3,3", " 3,3,3,3,3,1,0,1,3,3,3,3,3", " 3,3,3,3,1,0,1,0,1,3,3,3,3",
    " 3,3,3,1,0,1,0,1,0,1,3,3,3", " 5,3,1,0,1,0,1,0,1,0,1,3,4", " 3,1,0,1,0,1,0,1,0,1,0,1,3",
    " 3,3,3,3,3,3,3,3,3,3,3,3,3"};

BoardRow parse(std::string_view text) {
    BoardRow row{};
    std::stringstream in{std::string(text)};
    std::string item;
    for (std::size_t c = 0; std::getline(in, item, ','); ++c) row.at(c) = std::stoi(item);
    return row;
}

struct Cube {
    int row, col, x, y;  // board cell and bottom vertex
};
std::vector<Cube> cubes() {
    std::vector<Cube> out;
    for (int r = 1; r <= 6; ++r)
        for (int c = 7 - r; c <= 5 + r; c += 2) out.push_back({r, c, 55 + 15 * c, 44 + 26 * r});
    return out;
}

// Points well inside a cube's top face (a rhombus 30 wide and 18 high above the front edge).
template <typename F>
void for_top_face(const Cube& cube, F f) {
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -14; dx <= 14; ++dx)
            if (std::abs(dx) / 15.0 + std::abs(dy) / 9.0 < 0.8) f(cube.x + dx, cube.y - 27 + dy);
}

TEST(Board, LoadBoardGivesTheDataRowsEveryLevel) {
    Rig rig;
    rig.game.board[3][4] = kCellFilled;  // as a fill during the level before leaves it
    rig.game.board[6][11] = kCellFilled;
    rig.game.load_board();
    for (std::size_t r = 0; r < kDataRows.size(); ++r)
        EXPECT_EQ(rig.game.board[r + 1], parse(kDataRows[r])) << "board row " << r + 1;
    int unfilled = 0;
    for (const auto& row : rig.game.board)
        for (int v : row) unfilled += v == kCellUnfilled;
    EXPECT_EQ(unfilled, kCubes);
}

TEST(Board, FreshCubesHaveBlackTopCyanRightMagentaLeftAndWhiteEdges) {
    Rig rig;
    rig.start_level();  // figures captured
    rig.bare_pyramid();
    for (const Cube& cube : cubes()) {
        SCOPED_TRACE("cube at row " + std::to_string(cube.row) + " column " +
                     std::to_string(cube.col));
        for_top_face(cube, [&](int x, int y) { ASSERT_EQ(rig.pixel(x, y), 0) << x << "," << y; });
        EXPECT_EQ(rig.pixel(cube.x + 7, cube.y - 9), 1);
        EXPECT_EQ(rig.pixel(cube.x + 12, cube.y - 14), 1);
        EXPECT_EQ(rig.pixel(cube.x - 7, cube.y - 9), 2);
        EXPECT_EQ(rig.pixel(cube.x - 12, cube.y - 14), 2);
        for (auto [dx, dy] :
             {std::pair{0, -18}, {15, -27}, {0, -36}, {-15, -27}, {15, -9}, {-15, -9}, {0, -1}}) {
            EXPECT_EQ(rig.pixel(cube.x + dx, cube.y + dy), 3) << "edge at " << dx << "," << dy;
        }
    }
}

TEST(Board, FillUnderTheRockAndCreaturePaintsTheWholeFaceAndKeepsTheFigures) {
    // The same fill with and without both figures standing on the cube must differ only by the
    // figures themselves.
    for (const Cube& cube : {Cube{3, 6, 145, 122}, Cube{6, 1, 70, 200}, Cube{1, 6, 145, 70}}) {
        SCOPED_TRACE("cube at row " + std::to_string(cube.row));
        Rig with, without;
        for (Rig* rig : {&with, &without}) {
            rig->start_level();
            rig->bare_pyramid();
            rig->game.player_row = static_cast<float>(cube.row);
            rig->game.player_col = static_cast<float>(cube.col);
        }
        with.game.rock_row = with.game.creature_row = static_cast<float>(cube.row);
        with.game.rock_col = with.game.creature_col = static_cast<float>(cube.col);
        with.game.toggle_rock_and_creature();
        with.game.fill_cube();
        with.game.toggle_rock_and_creature();  // take the figures away again
        without.game.rock_row = without.game.creature_row = 7;
        without.game.rock_col = without.game.creature_col = 12;
        without.game.fill_cube();
        EXPECT_EQ(differences(with.screen(), without.screen()), 0);
        for_top_face(cube, [&](int x, int y) { ASSERT_EQ(with.pixel(x, y), 3) << x << "," << y; });
        EXPECT_EQ(with.game.board[cube.row][cube.col], kCellFilled);
        EXPECT_EQ(with.game.filled_count, 1);
    }
}

TEST(Board, FillScoresByLevelAndRaisesTheHighScore) {
    Rig rig;
    rig.start_level();
    rig.game.level = 3;
    rig.game.score = -200;
    rig.game.high_score = 50;
    rig.game.fill_cube();  // the top cube, under the player
    EXPECT_EQ(rig.game.score, 100);
    EXPECT_EQ(rig.game.high_score, 100);
    rig.game.score = 0;
    rig.game.player_row = 2;
    rig.game.player_col = 5;
    rig.game.fill_cube();
    EXPECT_EQ(rig.game.score, 300);
    EXPECT_EQ(rig.game.high_score, 300);
    EXPECT_EQ(rig.game.filled_count, 2);
}

TEST(Board, StatusLineShowsScoreAndLevelInTheNumberFormat) {
    // Each line is shown after one with the score before it, as a fill or a ride changes it: a
    // shorter score leaves none of the older digits beside it.
    struct Case {
        float score_before, score, level;
        std::string_view left, right;
    };
    for (const Case& c :
         {Case{-300, -300, 2, "SCORE -300 ", "LEVEL  2 "}, Case{0, 0, 1, "SCORE  0 ", "LEVEL  1 "},
          Case{12300, 12300, 11, "SCORE  12300 ",  // its last blank wraps past 40
               "LEVEL  11"},
          Case{100, 0, 1, "SCORE  0    ", "LEVEL  1 "},
          Case{-100, 0, 1, "SCORE  0    ", "LEVEL  1 "},
          Case{1000, 0, 10, "SCORE  0     ", "LEVEL  10"},
          Case{-200, -100, 1, "SCORE -100  ", "LEVEL  1 "},
          Case{10000, 9900, 1, "SCORE  9900  ", "LEVEL  1 "}}) {
        SCOPED_TRACE("score " + std::to_string(static_cast<int>(c.score_before)) + " then " +
                     std::to_string(static_cast<int>(c.score)));
        Rig rig;
        rig.start_level();
        rig.game.level = c.level;
        rig.game.score = c.score_before;
        rig.game.show_status();
        rig.game.score = c.score;
        rig.game.show_status();
        EXPECT_EQ(rig.text(1, 1, static_cast<int>(c.left.size())), c.left);
        EXPECT_EQ(rig.text(1, 32, static_cast<int>(c.right.size())), c.right);
    }
}

TEST(Board, FiguresArePlacedAtTheirRoundedPixelPoints) {
    // Each figure put at a board position is removed again by its image XORed at the pixel point
    // that the position's formula gives, rounded half away from zero.
    struct Case {
        const char* what;
        Image Game::*image;
        Placement at;
        float col, row;
        int x, y;
    };
    for (const Case& c :
         {Case{"player", &Game::player_image, kPlayerAt, 5.5f, 1.5f, 124, 34},
          Case{"rock", &Game::rock_image, kRockAt, 7.5f, 1.5f, 162, 46},
          Case{"creature", &Game::creature_image, kCreatureAt, 6.25f, 4.75f, 144, 121},
          Case{"creature", &Game::creature_image, kCreatureAt, 5.75f, 4.25f, 136, 108}}) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.start_level();
        rig.services.screen.clear_screen();
        rig.game.put_figure(rig.game.*c.image, c.at, c.col, c.row);
        EXPECT_GT(differences(rig.screen(), Screen(320 * 200, 0)), 20);
        rig.services.draw.put_block(c.x, c.y, rig.game.*c.image);
        EXPECT_EQ(differences(rig.screen(), Screen(320 * 200, 0)), 0);
    }
}

}  // namespace
}  // namespace boxhops::test
