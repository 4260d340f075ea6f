// The rock that bounces down the pyramid and the creature that chases the player.
#include <cmath>

#include "boxhops/game.h"

namespace boxhops {

namespace {

constexpr std::string_view kBounceNote = "MB O0 L16 A";
constexpr float kBottomRow = 6;

}  // namespace

float Game::random_turn() {
    return std::floor(services_.random.random_number() * 3) - 1;
}

void Game::move_rock() {
    put_figure(rock_image, kRockAt, rock_col, rock_row);  // erased
    if (whole(rock_row) && whole(rock_col) && rock_drow == 1.5f) {
        // Down on a cube: the next bounce, to a random side.
        rock_dcol = random_turn() * 0.5f;
        rock_drow = -0.5f;
        rock_apex_row = rock_row - 0.5f;
        services_.music.play_music(kBounceNote);
    }
    if (rock_dcol == 0) rock_dcol = -0.5f;
    if (rock_col == player_col && rock_row == player_row) {  // where the rock was, before it moves
        player_hit();
        if (game_ended == 1) return;
    }
    rock_col = rock_col + rock_dcol;
    rock_row = rock_row + rock_drow;
    if (rock_row == rock_apex_row) rock_drow = 1.5f;
    if (rock_row == 8) {  // off the bottom: it starts again on the top cube
        rock_row = 1;
        rock_col = 6;
    }
    put_figure(rock_image, kRockAt, rock_col, rock_row);
}

void Game::move_creature() {
    put_figure(creature_image, kCreatureAt, creature_col, creature_row);  // erased
    if (whole(creature_row) && whole(creature_col)) choose_creature_direction();
    creature_col = creature_col + creature_dcol;
    creature_row = creature_row + creature_drow;
    put_figure(creature_image, kCreatureAt, creature_col, creature_row);
    if (player_col == creature_col && player_row == creature_row) {
        player_hit();
        if (game_ended == 1) return;
    }
}

void Game::choose_creature_direction() {
    const float s = creature_speed;
    if (creature_col < player_col) creature_dcol = s;
    if (creature_col > player_col) creature_dcol = -s;
    if (creature_row > player_row) creature_drow = -s;
    if (creature_row < player_row) creature_drow = s;
    if (creature_row == player_row || creature_col == player_col) creature_dcol = creature_drow = 0;

    if (creature_col == player_col && creature_row != player_row) {
        // In the player's column: toward its row, to a random side.
        const bool above = creature_row < player_row;
        creature_drow = above ? s : -s;
        creature_dcol = random_turn() * s;
        if (creature_dcol == 0) creature_dcol = above ? s : -s;
    }
    if (creature_row == player_row && creature_col != player_col) {
        // In the player's row: sideways toward it, up or down at random but never below the bottom.
        creature_dcol = creature_col < player_col ? s : -s;
        creature_drow = random_turn() * s;
        if (creature_drow == 0 || creature_row + creature_drow > kBottomRow) creature_drow = -s;
    }
}

}  // namespace boxhops
