// The player: hops, landings, elevator rides, falls off the edge and the shake of a hit.
#include <cmath>

#include "boxhops/costs.h"
#include "boxhops/game.h"

namespace boxhops {

namespace {

// The hop keys and the half-hop step of each.
struct Hop {
    std::string_view key;
    float dcol, drow;
};
constexpr std::array<Hop, 4> kHops{{
    // key  dcol    drow
    {"U", -0.5f, -0.5f},
    {"I", 0.5f, -0.5f},
    {"Z", -0.5f, 0.5f},
    {"X", 0.5f, 0.5f},
}};

constexpr std::string_view kLandingNote = "MB O3 L32 A";
constexpr std::string_view kTakeOffNote = "MB O2 L32 A";
constexpr std::string_view kFallTick = "L64 C";
constexpr std::string_view kHitNotes = "MF L64 O1 C B";

constexpr int kShakes = 20;

}  // namespace

void Game::draw_player() {
    put_figure(player_image, kPlayerAt, player_col, player_row);
}

void Game::move_player() {
    force_caps_lock();
    draw_player();  // off the screen
    if (whole(player_col) && whole(player_row)) {
        for (const Hop& h : kHops) {
            if (key == h.key) {
                player_dcol = h.dcol;
                player_drow = h.drow;
            }
        }
    }
    player_col = player_col + player_dcol;
    player_row = player_row + player_drow;
    if (whole(player_col) || whole(player_row)) player_dcol = player_drow = 0;

    services_.music.play_music(whole(player_col) ? kLandingNote : kTakeOffNote);

    const bool standing = whole(player_col) && whole(player_row);
    if (whole(player_col) && cell(player_row, player_col) == kCellUnfilled) {
        fill_cube();
        if (filled_count == kCubes) return;  // the level is over; the player stays off the screen
    }
    if (standing && cell(player_row, player_col) == kCellRightStop) {
        ride_right_elevator();
        charge_ride();
    }
    if (standing && cell(player_row, player_col) == kCellLeftStop) {
        ride_left_elevator();
        charge_ride();
    }
    if (standing && cell(player_row, player_col) == kCellAir) {
        fall_off_edge();
        if (game_ended == 1) return;
    }
    if (player_col == rock_col && player_row == rock_row) {
        player_hit();
        if (game_ended == 1) return;
    }
    if (player_col == creature_col && player_row == creature_row) {
        player_hit();
        if (game_ended == 1) return;
    }
    if (player_row < 1) {  // a hop up from the top cube is cancelled after its first half
        player_row = 1;
        player_col = 6;
        player_dcol = player_drow = 0;
    }
    draw_player();
}

void Game::ride_right_elevator() {
    ride(kRightRide);
}

void Game::ride_left_elevator() {
    ride(kLeftRide);
}

void Game::xor_elevator_at_home(const Ride& r) {
    services_.draw.put_block(r.home_x, r.home_y, elevator_image);
}

void Game::ride(const Ride& r) {
    xor_elevator_at_home(r);  // the elevator leaves its home
    for (int i = 0; i < kRideSteps; ++i) {
        ride_step = r.first + r.step * static_cast<float>(i);
        const float j = r.j_sign * ride_step + r.j_offset;
        // With XOR the first call draws the player on the elevator, the second erases both.
        const auto place = [&] {
            put_figure(player_image, r.player, ride_step, j);
            put_figure(elevator_image, r.elevator, ride_step, j);
        };
        place();
        note_octave = 6 - j;  // the notes rise with the elevator
        services_.music.play_music(ride_notes_);
        machine_.charge(kWorkCosts.step);  // the step's time, with the figures shown
        place();
    }
    xor_elevator_at_home(r);
    player_col = 6;
    player_row = 1;
}

void Game::fall_off_edge() {
    fall_row = player_row;
    player_drow = -0.2f;
    player_dcol = player_col < 6 ? -0.12f : 0.12f;  // away from the pyramid's middle
    for (;;) {
        if (fall_row > 6) fall_row = 6;  // after a hop off the bottom row, which lands on row 7
        fall_row = fall_row + player_drow;
        player_col = player_col + player_dcol;
        player_drow = player_drow + 0.03f;
        put_figure(player_image, kPlayerAt, player_col, fall_row);
        note_octave = std::floor(7 - fall_row);
        services_.music.play_music(fall_note_);
        services_.music.play_music(kFallTick);
        put_figure(player_image, kPlayerAt, player_col, fall_row);
        if (fall_row > 6) {
            game_ended = 1;
            return;
        }
    }
}

void Game::player_hit() {
    for (int j = 1; j <= kShakes; ++j) {
        const float shift = std::sin(static_cast<float>(j)) / 5;
        player_col = player_col + shift;
        draw_player();
        services_.music.play_music(kHitNotes);
        draw_player();
        player_col = player_col - shift;
    }
    game_ended = 1;
}

}  // namespace boxhops
