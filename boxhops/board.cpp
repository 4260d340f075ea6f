// The board, the cubes of the pyramid, filling a cube's top face, and the status line.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "boxhops/game.h"

namespace boxhops {

namespace {

constexpr int kScreenHeight = 200;

// A cube's outline as two chains of lines, in offsets from its bottom vertex.
constexpr std::array<services::Point, 9> kCubeFrontAndTop{
    {{0, 0}, {0, -18}, {15, -27}, {0, -36}, {-15, -27}, {0, -18}, {0, 0}, {15, -9}, {15, -27}}};
constexpr std::array<services::Point, 3> kCubeLeftSide{{{0, 0}, {-15, -9}, {-15, -27}}};

// The two side faces: where each fill starts, and its colour.
struct Face {
    int dx, dy, colour;
};
//                               dx  dy  colour
constexpr std::array<Face, 2> kCubeFaces{{{7, -9, 1}, {-7, -9, 2}}};

// The pyramid as drawn: bottom row first, each row's cubes left to right.
constexpr int kPyramidRows = 6;
constexpr int kBottomY = 200, kRowHeight = 26;
constexpr int kFirstX = 70, kRowIndent = 15, kLastX = 220, kCubeSpacing = 30;

// Columns of the status line that the score's text and its blanks cover. A score that drops to 0
// (a ride after as many fills) is shorter than the one before by more than its trailing blank, and
// the old digits would stay beside the new ones; 12 columns hold every score from -99900 to 99900.
constexpr std::size_t kScoreColumns = 12;
constexpr std::string_view kScoreLabel = "SCORE ";

// Image-block header: width in bits and height, 16 bits each, low byte first.
int block_width_bits(const Image& b) {
    return b[0] | (b[1] << 8);
}
int block_height(const Image& b) {
    return b[2] | (b[3] << 8);
}

template <std::size_t N>
void draw_chain(services::Draw& draw, int x, int y, const std::array<services::Point, N>& chain) {
    for (std::size_t i = 1; i < N; ++i) {
        draw.draw_line(x + chain[i - 1].x, y + chain[i - 1].y, x + chain[i].x, y + chain[i].y, 3);
    }
}

}  // namespace

int Game::cell(float row, float col) const {
    return board[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void Game::set_cell(float row, float col, int v) {
    board[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = v;
}

void Game::load_board() {
    for (std::size_t r = 0; r < kBoardData.size(); ++r) board[r + 1] = kBoardData[r];
}

void Game::draw_pyramid() {
    for (int j = 0; j < kPyramidRows; ++j) {
        const int y = kBottomY - kRowHeight * j;
        for (int x = kFirstX + kRowIndent * j; x <= kLastX - kRowIndent * j; x += kCubeSpacing) {
            draw_cube(x, y);
        }
    }
}

void Game::draw_cube(int x, int y) {
    draw_chain(services_.draw, x, y, kCubeFrontAndTop);
    draw_chain(services_.draw, x, y, kCubeLeftSide);
    for (const Face& f : kCubeFaces) services_.draw.paint_region(x + f.dx, y + f.dy, f.colour, 3);
}

void Game::put_figure(const Image& image, const Placement& at, float col, float row) {
    const int x = to_pixel(at.x_factor * col + at.x_offset);
    const int y = to_pixel(at.y_factor * row + at.y_offset);
    const int height = block_height(image);
    const int top = std::max(y, 0);
    const int bottom = std::min(y + height, kScreenHeight);
    if (top == y && bottom == y + height) {
        services_.draw.put_block(x, y, image);
        return;
    }
    // Only the rows on the screen. The creature walks up to row 0 beside the top cube, and from
    // level 8 it can step down to row 7 in the frame before the player's fall; it is clipped rather
    // than held on row 6 so that it is shown where the game tests it, and the same clipped image
    // erases it again.
    if (bottom <= top) return;
    const int row_bytes = (block_width_bits(image) + 7) / 8;
    const int rows = bottom - top;
    clipped_ = image;
    clipped_[2] = static_cast<std::uint8_t>(rows & 0xFF);
    clipped_[3] = static_cast<std::uint8_t>(rows >> 8);
    std::memcpy(clipped_.data() + 4, image.data() + 4 + (top - y) * row_bytes,
                static_cast<std::size_t>(rows * row_bytes));
    services_.draw.put_block(x, top, clipped_);
}

void Game::toggle_rock_and_creature() {
    put_figure(rock_image, kRockAt, rock_col, rock_row);
    put_figure(creature_image, kCreatureAt, creature_col, creature_row);
}

void Game::fill_cube() {
    toggle_rock_and_creature();  // off the screen: they must neither stop the fill nor be painted
    services_.draw.paint_region(to_pixel(kFillAt.x_factor * player_col + kFillAt.x_offset),
                                to_pixel(kFillAt.y_factor * player_row + kFillAt.y_offset), 3, 3);
    filled_count = filled_count + 1;
    set_cell(player_row, player_col, kCellFilled);
    toggle_rock_and_creature();
    score = score + 100 * level;
    update_high_score();
}

void Game::show_status() {
    auto& screen = services_.screen;
    screen.locate(1, 1);
    const std::size_t used = kScoreLabel.size() + services::number_text(score).size();
    const std::string blanks(used < kScoreColumns ? kScoreColumns - used : 0, ' ');
    screen.print_text({kScoreLabel, score, blanks});
    screen.locate(1, 32);
    screen.print_text({"LEVEL ", level});
}

}  // namespace boxhops
