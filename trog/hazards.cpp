// The ape, the barrels and the fire balls, the burning of barrels and the collision checks.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "trog/game.h"

namespace trog {

using services::BlockAction;

namespace {
constexpr float kLadderChance = 0.3f;
constexpr float kFloorStartChance = 0.5f;

std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}

// A hazard within 2 pixels of ladder a, else of ladder b, moves onto that ladder's x.
bool onto_ladder(std::int16_t& x, int a, int b) {
    for (int ladder : {a, b}) {
        if (std::abs(x - ladder) < 3) {
            x = static_cast<std::int16_t>(ladder);
            return true;
        }
    }
    return false;
}

// The first free slot (y 0) of those given, or 0 when all are busy.
int first_free(const Slots& y, std::initializer_list<int> slots) {
    for (int i : slots)
        if (y[at(i)] == 0) return i;
    return 0;
}
}  // namespace

// A barrel rolling or dropping shows end-on; on a ladder it shows from the front, 4 pixels wider
// on each side.
void Game::xor_barrel(int i) {
    if (barrel_mode[at(i)] == kOnLadder)
        put(barrel_x[at(i)] - 4, barrel_y[at(i)], img_drum);
    else
        put(barrel_x[at(i)], barrel_y[at(i)], img_barrel);
}

void Game::xor_fire_ball(int i) {
    const bool on_ladder = fire_level[at(i)] != -1 && fire_mode[at(i)] == kOnLadder;
    put(on_ladder ? fire_x[at(i)] + 2 : fire_x[at(i)], fire_y[at(i)], img_fire_ball);
}

// The ape carries its load on the way right, and also on the way back when no slot was free at
// the turn. Its images have blank borders, so placing one with PSET also removes the last.
void Game::move_ape() {
    put(ape_x, ape_y, (ape_dx > 0 || ape_released == 0) ? img_ape_load : img_ape,
        BlockAction::Pset);
    ape_x = ape_x + ape_dx;
    ape_y = ape_y + ape_dy;
    if (ape_y < 4 || ape_y > 10) ape_dy = -ape_dy;
    if (42 < ape_x && ape_x < 76) return;
    ape_dx = -ape_dx;
    ape_released = 0;
    if (ape_dx > 0) return;  // the left turn releases nothing
    if (stage == 1) {
        if (const int i = first_free(barrel_y, {1, 2, 3, 4, 5}); i != 0) {
            barrel_y[at(i)] = -1;
            ape_released = 1;
        }
        return;
    }
    if (fire_delay != 0) {
        fire_delay = fire_delay - 1;
        if (fire_delay > 0) return;
        fire_y[4] = -1;  // the second climbing fire ball
    }
    if (const int i = first_free(fire_y, {1, 3, 5}); i != 0) {
        fire_y[at(i)] = -1;
        ape_released = 1;
    }
}

void Game::move_barrels() {
    for (int i = 1; i < kSlots; ++i) {
        services_.keys.check_point();
        const std::size_t s = at(i);
        if (barrel_y[s] == 0) continue;
        if (barrel_y[s] == -1) {  // just released by the ape
            barrel_x[s] = 112;
            barrel_y[s] = 24;
            barrel_level[s] = 4;
            barrel_dx[s] = 4;
            barrel_mode[s] = kOnGirder;
            score_now = score_now + 1;
            xor_barrel(i);
            continue;
        }
        xor_barrel(i);
        if (barrel_y[s] > 164) {  // into the oil drum: out comes a fire ball
            barrel_y[s] = 0;
            if (const int j = first_free(fire_y, {1, 2, 3, 4, 5}); j != 0) fire_y[at(j)] = -1;
            continue;
        }
        const auto level = at(barrel_level[s]);
        if (barrel_mode[s] != kOnGirder) {  // on a ladder or dropping
            barrel_y[s] = barrel_y[s] + 4;
            const int f = barrel_floor[at(hazard_column(barrel_x[s], barrel_dx[s]))][level];
            if (f <= barrel_y[s]) {
                barrel_y[s] = static_cast<std::int16_t>(f);
                barrel_mode[s] = kOnGirder;
            }
            xor_barrel(i);
            continue;
        }
        barrel_x[s] = barrel_x[s] + barrel_dx[s];
        const float draw = services_.random.random_number();
        services_.keys.check_point();
        bool going_down = false;
        if (!(barrel_level[s] == 1 || draw > kLadderChance)) {
            going_down = onto_ladder(barrel_x[s], ladder_down_a[level], ladder_down_b[level]);
            if (going_down) barrel_mode[s] = kOnLadder;
        }
        if (!going_down && (barrel_x[s] > 293 || barrel_x[s] < 13)) {
            barrel_mode[s] = kPastGirderEnd;  // drops off the girder's end
            going_down = true;
        }
        if (going_down) {
            barrel_dx[s] = -barrel_dx[s];
            barrel_y[s] = barrel_y[s] + 4;
            barrel_level[s] = barrel_level[s] - 1;
        } else {
            barrel_y[s] = barrel_floor[at(hazard_column(barrel_x[s], barrel_dx[s]))][level];
        }
        xor_barrel(i);
    }
}

// A climbing ball that leaves play is gone in stage 1; in stage 2 it starts again from the drum.
void Game::free_or_restart_fire_ball(int i) {
    fire_y[at(i)] = stage == 1 ? 0 : -1;
}

void Game::launch_fire_ball(int i) {
    const std::size_t s = at(i);
    score_now = score_now + 2;
    if (fire_level[s] == -1) {
        // Thrown from (120, 12) straight toward where the player is now, about 4 pixels a step
        // along the longer axis. A player jumping near the ape can come within 4 pixels of the
        // start point on both axes; the ball then takes the whole distance in one step instead of
        // dividing by zero.
        const int dx = player_x - 120;
        const int dy = player_y - 12;
        const int m = std::abs(dx) > std::abs(dy) ? std::abs(dx) : std::abs(dy);
        const int n = std::max(1, m / 4);
        fire_dx[s] = static_cast<std::int16_t>(std::round(static_cast<double>(dx) / n));
        fire_mode[s] = static_cast<std::int16_t>(std::round(static_cast<double>(dy) / n));
        fire_x[s] = 120;
        fire_y[s] = 12;
    } else {
        // Out of the oil drum onto level 1, or onto the floor beside it when the player is near.
        fire_x[s] = 12;
        fire_y[s] = 164;
        fire_level[s] = 1;
        fire_dx[s] = 4;
        fire_mode[s] = kOnGirder;
        const float draw = services_.random.random_number();
        if (!(draw > kFloorStartChance) &&
            (player_level == 0 || (player_level == 1 && climb_state == 1))) {
            fire_x[s] = 24;
            fire_y[s] = 176;
            fire_level[s] = 0;
        }
    }
    xor_fire_ball(i);
}

void Game::move_thrown_fire_ball(int i) {
    const std::size_t s = at(i);
    xor_fire_ball(i);
    const int x = fire_x[s] + fire_dx[s];
    const int y = fire_y[s] + fire_mode[s];
    if (x < 5 || x > 301 || y < 5 || y > 178) {
        fire_y[s] = 0;
        return;
    }
    fire_x[s] = static_cast<std::int16_t>(x);
    fire_y[s] = static_cast<std::int16_t>(y);
    xor_fire_ball(i);
}

void Game::move_climbing_fire_ball(int i) {
    const std::size_t s = at(i);
    xor_fire_ball(i);
    if (fire_level[s] == 4 && fire_x[s] < 114) {  // reached the ape's end of the top girder
        free_or_restart_fire_ball(i);
        return;
    }
    if (fire_mode[s] != kOnGirder) {  // on a ladder or rising at a girder's end
        fire_y[s] = fire_y[s] - 4;
        const int f = fire_floor[at(hazard_column(fire_x[s], fire_dx[s]))][at(fire_level[s])];
        if (f >= fire_y[s]) {
            fire_y[s] = static_cast<std::int16_t>(f);
            fire_mode[s] = kOnGirder;
        }
        xor_fire_ball(i);
        return;
    }
    fire_x[s] = fire_x[s] + fire_dx[s];
    const auto level = at(fire_level[s]);
    const float draw = services_.random.random_number();
    services_.keys.check_point();
    bool going_up = false;
    if (!(fire_level[s] == 4 || draw > kLadderChance)) {
        going_up = onto_ladder(fire_x[s], ladder_up_a[level], ladder_up_b[level]);
        if (going_up) fire_mode[s] = kOnLadder;
    }
    if (!going_up) {
        if (fire_level[s] == 0 && fire_x[s] > fire_exit_x) {
            free_or_restart_fire_ball(i);
            return;
        }
        if (fire_x[s] > 293 || fire_x[s] < 13) {
            fire_mode[s] = kPastGirderEnd;  // rises at the girder's end
            going_up = true;
        }
    }
    if (going_up) {
        fire_y[s] = fire_y[s] - 4;
        fire_level[s] = fire_level[s] + 1;
        if (fire_level[s] > 1) fire_dx[s] = -fire_dx[s];
    } else {
        fire_y[s] = fire_floor[at(hazard_column(fire_x[s], fire_dx[s]))][level];
    }
    xor_fire_ball(i);
}

void Game::move_fire_balls() {
    for (int i = 1; i < kSlots; ++i) {
        services_.keys.check_point();
        if (fire_y[at(i)] == 0) continue;
        if (fire_y[at(i)] == -1)
            launch_fire_ball(i);
        else if (fire_level[at(i)] == -1)
            move_thrown_fire_ball(i);
        else
            move_climbing_fire_ball(i);
    }
}

void Game::burn_barrels() {
    for (std::size_t k = 1; k < kSlots; ++k) {
        if (fire_y[k] <= 0) continue;
        for (int l = 1; l < kSlots; ++l) {
            const std::size_t b = at(l);
            if (barrel_y[b] <= 0) continue;
            const bool near_y = std::abs(fire_y[k] - barrel_y[b] + 2) <= 12;
            const bool near_x = barrel_mode[b] == kOnLadder
                                    ? std::abs(fire_x[k] - barrel_x[b] - 4) <= 18
                                    : std::abs(fire_x[k] - barrel_x[b]) <= 10;
            if (near_y && near_x) {
                xor_barrel(l);
                barrel_y[b] = 0;
            }
        }
    }
}

// Bonuses count in every step of a jump in which the condition holds; they reach the score at the
// landing and are lost if the player is hit first.
void Game::check_collisions() {
    if (player_state != kPlaying) return;
    const bool in_jump = jumping == 1;
    const int reach = in_jump ? 12 : 15;
    const int barrel_offset = in_jump ? 1 : 4;
    const int fire_offset = in_jump ? -1 : 2;

    if (stage == 1) {
        for (std::size_t m = 1; m < kSlots; ++m) {
            if (barrel_y[m] <= 0) continue;
            const bool on_ladder = barrel_mode[m] == kOnLadder;
            const int w = on_ladder ? 20 : 12;
            const int ox = on_ladder ? 0 : 4;
            if (std::abs(player_x - barrel_x[m] + ox) > w) continue;
            if (in_jump && barrel_level[m] == player_level) jump_bonus = jump_bonus + 10;
            if (std::abs(player_y - barrel_y[m] + barrel_offset) < reach) player_state = kHit;
        }
        if (player_state == kHit) {
            hit_player();
            return;
        }
    }
    for (std::size_t m = 1; m < kSlots; ++m) {
        if (fire_y[m] <= 0 || std::abs(player_x - fire_x[m] + 4) > 12) continue;
        if (in_jump && fire_level[m] == player_level) jump_bonus = jump_bonus + 20;
        if (std::abs(player_y - fire_y[m] + fire_offset) < reach + 2) player_state = kHit;
    }
    if (player_state == kHit) {
        hit_player();
        return;
    }
    if (stage == 1) {
        if (player_level == 5 && player_x >= 144) {
            player_state = kStageWon;
            win_stage(kStageOneTune);
        }
        return;
    }
    const int w = player_level == 4 ? 16 : 10;
    if (std::abs(player_x - gap_x[at(player_level)] + 10) <= w) {
        if (in_jump) {
            jump_bonus = jump_bonus + 15;
        } else {
            player_state = kHit;
            hit_player();
        }
        return;
    }
    if (player_level == 0 && player_x >= floor_right_limit) {
        player_state = kStageWon;
        win_stage(kStageTwoTune);
    }
}

void Game::hit_player() {
    move_busy = 1;
    if (use_joystick == 0) movement_traps(services::Trap::Off);
    put(player_x, player_y, jumping == 0 ? img_player : img_player_jump);
    put(player_x, player_y, img_player_fall);
}

}  // namespace trog
