// The stage-1 playfield: girders, floor, platform, ladders, oil drum, block pile and level tables.
#include <algorithm>

#include "trog/game.h"

namespace trog {

using services::BlockAction;

namespace {
int floor_div(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
}  // namespace

// The x values that occur always give columns 0 to 8; the clamp only keeps the tables' bounds.
int Game::column_of(int x) {
    return std::clamp(floor_div(x + 4, 36), 0, kColumns - 1);
}

int Game::hazard_column(int x, int dx) {
    return dx > 0 ? column_of(x) : std::clamp(floor_div(x + 8, 36), 0, kColumns - 1);
}

void Game::draw_ladder(int x, int y, int n) {
    for (int i = 0; i <= n; ++i) put(x, y + 9 * i, img_ladder, BlockAction::Or);
}

void Game::build_playfield() {
    for (const GirderPiece& p : kGirders.pieces) put(p.x, p.y, img_girder, BlockAction::Pset);
    girder_top = kGirders.top;
    player_floor = kSurfaces.player;
    fire_floor = kSurfaces.fire;
    barrel_floor = kSurfaces.barrel;

    box(0, 196, 319, 199, 1);  // the floor
    put(140, 0, img_lady, BlockAction::Pset);
    put(134, 20, img_girder, BlockAction::Pset);  // the lady's platform

    for (std::size_t level = 0; level < kLevels; ++level) {
        const LevelEntry& e = kLevelTable[level];
        ladder_up_a[level] = e.up_a;
        ladder_up_b[level] = e.up_b;
        ladder_down_a[level] = e.down_a;
        ladder_down_b[level] = e.down_b;
        walk_left_end[level] = e.left_end;
        walk_right_end[level] = e.right_end;
    }
    for (const LadderDrawing& l : kLadders) draw_ladder(l.x, l.y, l.n);

    // The oil drum at the bottom left, with its flames.
    box(0, 178, 23, 199, 3);
    services_.screen.locate(24, 1);
    services_.screen.print_text({"OIL"});
    shapes({"s4c2bm1,177", "u1r2u2r2u3r2u4r2d3r2u2r2d3", "r3u1r2d3r2d2r2d2r1d1l22"});
    paint_from_pen(5, -1, 2);

    // The block pile beside the ape.
    box(10, 1, 25, 20, 3);
    box(0, 21, 15, 40, 3);
    box(20, 21, 35, 40, 3);

    player_x = 160;
    player_y = 176;
    put(player_x, player_y, img_player, BlockAction::Pset);
}

}  // namespace trog
