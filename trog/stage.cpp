// The end of a stage: winning, the fall, bonuses and score, the questions, and the stage-2 scene.
#include <string>

#include "trog/game.h"

namespace trog {

using services::BlockAction;
using services::End;

namespace {
int floor_div10(int a) {
    return a / 10 - (a % 10 < 0 ? 1 : 0);
}
bool starts_with_no(const std::string& s) {
    return !s.empty() && (s[0] == 'n' || s[0] == 'N');
}
}  // namespace

void Game::win_stage(std::string_view tune) {
    if (sound_switch == 1) services_.music.play_music(tune);
    if (use_joystick == 0) movement_traps(services::Trap::Off);
    score_now = score_now + 500;
}

// The note fall_note of a descending tone, or with the sound off a rest as long.
void Game::falling_note(std::string_view note, std::string_view rest) {
    if (sound_switch == 1)
        services_.music.play_music(std::string(note) + services::number_string(fall_note));
    else
        services_.music.play_music(rest);
}

// One note of the descending tone (or a rest as long), the falling image 4 pixels lower.
void Game::fall_step() {
    fall_note = fall_note - 1;
    falling_note("mfmll32n", "mfmlp32");
    put(player_x, player_y, img_player_fall);
    player_y = player_y + 4;
    put(player_x, player_y, img_player_fall);
}

void Game::score_stage() {
    for (int level = 0; level <= 5; ++level) {
        if (level_reached[static_cast<std::size_t>(level)] != 1) continue;
        score_now = score_now + (stage == 1 ? 10 * level : 15 * level - 75);
    }
    services_.screen.set_colors(7, 0);  // the picture stays, on a white background
    // The speed factor 1, 0.9 ... 0.6, rounded down, also below zero.
    score_now = static_cast<std::int16_t>(floor_div10(score_now * (10 - speed)) + stage_one_score);
}

After Game::end_stage() {
    score_stage();
    services_.screen.locate(1, 25);
    services_.screen.print_text({"SCORE", static_cast<int>(score_now)}, End::Stay);
    while (!services_.keys.read_key().empty()) {
    }

    if (stage == 1 && player_state == kStageWon) {
        stage = 2;
        stage_one_score = score_now;
        print_at(2, 25, "Want to go");
        services_.screen.locate(3, 25);
        answer = services_.keys.input_line("on (Y/N)", true);
        if (!starts_with_no(answer)) return After::StageTwo;
    }
    print_at(2, 25, "Play again");
    print_at(3, 25, "           ");  // clears the old question
    services_.screen.locate(3, 25);
    answer = services_.keys.input_line("(Y/N)", true);
    return starts_with_no(answer) ? After::Quit : After::NewGame;
}

void Game::wait_ticks() {
    pace(1);
}

void Game::block_tone_step() {
    fall_note = fall_note - 1;
    falling_note("mfmll64n", "mfmlp64");
}

// The ape drops a block that punches a hole into every girder; the player comes back for the lady.
// Ends with the stage-2 variables set; the game flow then starts the stage.
void Game::setup_stage_two() {
    fall_note = 84;
    floor_right_limit = 270;
    fire_exit_x = 270;
    fire_delay = static_cast<std::int16_t>(4 - speed / 2);
    services_.screen.set_colors(background_colour, 0);
    box(192, 0, 319, 23, 0);                       // the score line and the question
    box(ape_x, ape_y, ape_x + 33, ape_y + 30, 0);  // the ape
    ape_x = 42;
    ape_dx = 1;
    ape_dy = -2;
    ape_y = 11;
    ape_released = 0;
    put(42, 11, img_ape_block);
    box(10, 1, 25, 20, 0);  // the ape holds the top block of the pile
    draw_cottage();

    img_player = img_carrier;
    img_player_jump = img_carrier_jump;
    img_player_fall = img_carrier_fall;
    img_ape_load = img_ape_fire;
    clear_stage_one_figures();

    carry_block();
    drop_block();
    light_fires();

    gap_x = kGapX;
    fire_y[2] = -1;  // a climbing fire ball starts at the first step
    fire_level[1] = -1;
    fire_level[3] = -1;
    fire_level[5] = -1;  // the slots of the thrown fire balls

    box(138, 0, 177, 19, 0);  // the lady leaves the platform
    put(134, 0, img_carrier, BlockAction::Pset);
    player_x = 134;
    player_y = 0;
    player_level = 5;
}

void Game::draw_cottage() {
    box(270, 196, 319, 199, 3);
    box(288, 176, 315, 195, 3);
    box(270, 176, 272, 195, 3);
    box(294, 180, 300, 185, 0);
    box(303, 180, 309, 185, 0);
    box(266, 168, 319, 175, 2);
    box(296, 165, 304, 172, 3);
}

void Game::clear_stage_one_figures() {
    for (int i = 1; i < kSlots; ++i) {
        if (barrel_y[static_cast<std::size_t>(i)] > 0) xor_barrel(i);
        barrel_y[static_cast<std::size_t>(i)] = 0;
        if (fire_y[static_cast<std::size_t>(i)] > 0) xor_fire_ball(i);
        fire_y[static_cast<std::size_t>(i)] = 0;
    }
    // The stage-1 player still stands where it won, on the top ladder below the lady. It is
    // removed, so that stage 2 shows one player only and the carrier's XOR placements on the way
    // down that ladder do not mix with a stale figure.
    put(player_x, player_y, img_walker);
}

void Game::carry_block() {
    for (int i = 2; i <= 30; i += 2) {  // the ape carries the block to the right
        put(ape_x + i, ape_y, img_ape_block, BlockAction::Pset);
        wait_ticks();
    }
    services_.music.play_music("mfmsp64");
    put(ape_x + 32, ape_y, img_ape, BlockAction::Pset);  // lets go of it
}

// A solid block placed with PSET and then again with XOR leaves its rectangle in colour 0, so
// the fall cuts a black band down to the floor: a hole in each girder and the ladders crossed.
void Game::drop_block() {
    block_x = ape_x + 64;
    block_y = ape_y + 9;
    put(block_x, block_y, img_block, BlockAction::Pset);
    for (int i = 30; i >= 2; i -= 2) {  // the ape walks back while the block falls
        put(ape_x + i, ape_y, img_ape, BlockAction::Pset);
        put(block_x, block_y, img_block);
        block_x = block_x + 2;
        block_y = block_y + 2;
        put(block_x, block_y, img_block, BlockAction::Pset);
        block_tone_step();
    }
    do {
        put(block_x, block_y, img_block);
        block_x = block_x + 1;
        block_y = block_y + 2;
        put(block_x, block_y, img_block, BlockAction::Pset);
        block_tone_step();
    } while (block_y < 175);

    // The ladders the band crossed can no longer be used, though they stay on the screen.
    ladder_down_a[4] = 0;
    ladder_up_a[3] = 0;
    ladder_down_b[3] = 0;
    ladder_up_b[2] = 0;
    ladder_down_b[1] = 0;
    ladder_up_b[0] = 0;
    put(block_x, block_y, img_block);
}

// Fires where the block landed and on the two blocks left of the pile.
void Game::light_fires() {
    shapes({"s4c2bm200,195u3r2u3r2u3r2u3r4d3r2d3r2d3r2d3l16"});
    paint_from_pen(6, -2, 2);
    shapes({"s4c2bm1,21u2r2u2r2u2r2u2r2d2r2d2r2d2r2d2l14"});
    paint_from_pen(7, -2, 2);
    shapes({"s4c2bm21,21u2r2u2r2u2r2u2r2d2r2d2r2d2r2d2l14"});
    paint_from_pen(7, -2, 2);
}

}  // namespace trog
