// The player's moves: walking, climbing, jumping and the start of a fall, guarded by move_busy.
#include <cstdlib>

#include "trog/game.h"

namespace trog {

namespace {
constexpr int kLeftEdge = 21;
constexpr int kRightEdge = 289;

bool near_ladder(int ladder_x, int x) {
    return std::abs(ladder_x - x) <= 2;
}
}  // namespace

void Game::move_player_to(int nx, int ny) {
    put(player_x, player_y, img_player);
    player_x = static_cast<std::int16_t>(nx);
    player_y = static_cast<std::int16_t>(ny);
    put(player_x, player_y, img_player);
    move_busy = 0;
}

// move_busy stays set: nothing moves the player again until the next stage starts.
void Game::start_fall() {
    player_state = kFalling;
    put(player_x, player_y, img_player);
    put(player_x, player_y, img_player_fall);
}

// The girder-end tests come before the edge tests, so a step past a girder's end always falls.
void Game::walk_left() {
    if (move_busy == 1 || climb_state != 0 || jumping == 1) return;
    move_busy = 1;
    jump_dx = -2;
    const int nx = player_x - 2;
    if (nx < walk_left_end[static_cast<std::size_t>(player_level)]) {
        start_fall();
        return;
    }
    if (nx < kLeftEdge) {
        move_busy = 0;
        return;
    }
    move_player_to(nx, player_floor[static_cast<std::size_t>(column_of(nx))]
                                   [static_cast<std::size_t>(player_level)]);
}

void Game::walk_right() {
    if (move_busy == 1 || climb_state != 0 || jumping == 1) return;
    move_busy = 1;
    jump_dx = 2;
    const int nx = player_x + 2;
    if (nx > walk_right_end[static_cast<std::size_t>(player_level)]) {
        start_fall();
        return;
    }
    if ((player_level == 0 && nx > floor_right_limit) || nx > kRightEdge) {
        move_busy = 0;
        return;
    }
    move_player_to(nx, player_floor[static_cast<std::size_t>(column_of(nx))]
                                   [static_cast<std::size_t>(player_level)]);
}

void Game::climb_up() {
    if (move_busy == 1 || jumping == 1) return;
    move_busy = 1;
    const int nx = player_x;
    if (climb_state == 0) {
        const auto level = static_cast<std::size_t>(player_level);
        if (near_ladder(ladder_up_a[level], nx) || near_ladder(ladder_up_b[level], nx)) {
            climb_state = 1;
            player_level = player_level + 1;
            level_reached[static_cast<std::size_t>(player_level)] = 1;
            move_player_to(nx, player_y - 2);
        } else {
            move_busy = 0;
        }
        return;
    }
    if (climb_state == 2) {  // turns back on the ladder
        climb_state = 1;
        player_level = player_level + 1;
    }
    int ny = player_y - 2;
    const int f = player_floor[static_cast<std::size_t>(column_of(nx))]
                              [static_cast<std::size_t>(player_level)];
    if (f >= ny) {  // arrived on the level above
        climb_state = 0;
        ny = f;
    }
    move_player_to(nx, ny);
}

void Game::climb_down() {
    if (move_busy == 1 || jumping == 1) return;
    move_busy = 1;
    const int nx = player_x;
    if (climb_state == 0) {
        const auto level = static_cast<std::size_t>(player_level);
        if (near_ladder(ladder_down_a[level], nx) || near_ladder(ladder_down_b[level], nx)) {
            climb_state = 2;
            player_level = player_level - 1;
            move_player_to(nx, player_y + 2);
        } else {
            move_busy = 0;
        }
        return;
    }
    if (climb_state == 1) {  // turns back on the ladder
        climb_state = 2;
        player_level = player_level - 1;
    }
    int ny = player_y + 2;
    const int f = player_floor[static_cast<std::size_t>(column_of(nx))]
                              [static_cast<std::size_t>(player_level)];
    if (f <= ny) {  // arrived on the level below
        climb_state = 0;
        ny = f;
    }
    move_player_to(nx, ny);
}

// There is no jumping on the lady's platform; on a ladder the key makes the player fall off it.
void Game::jump_key() {
    if (move_busy == 1 || jumping == 1 || player_level == 5) return;
    move_busy = 1;
    jumping = 1;
    if (climb_state != 0) {
        jumping = 0;
        start_fall();
        return;
    }
    jump_bonus = 0;
    jump_count = 12;
    put(player_x, player_y, img_player);
    put(player_x, player_y, img_player_jump);
    jump_step();
}

void Game::jump_step() {
    put(player_x, player_y, img_player_jump);
    jump_count = jump_count - 1;
    if (jump_count == 0) {
        // The landing: the walking step finds the height at the landing column, or the fall.
        score_now = score_now + jump_bonus;
        put(player_x, player_y, img_player);
        move_busy = 0;
        jumping = 0;
        if (jump_dx < 0) walk_left();
        if (jump_dx > 0) walk_right();
        return;
    }
    player_y = player_y + kJumpProfile[static_cast<std::size_t>(jump_count)];
    if (jump_count == 6 && stage == 2 && 25 < player_x && player_x < 285)
        player_x = player_x + 2 * jump_dx;  // stage 2's jumps are longer
    player_x = player_x + jump_dx;
    if (player_x < kLeftEdge || player_x > kRightEdge) player_x = player_x - jump_dx;
    put(player_x, player_y, img_player_jump);
}

}  // namespace trog
