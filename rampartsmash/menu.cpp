// The main routine, the main menu and the way out of the program.
#include "rampartsmash/game.h"
#include "rampartsmash/tables.h"

namespace rampartsmash {

namespace {
constexpr std::uint16_t kBiosSegment = 0x0040;
constexpr std::uint8_t kBlockModeControl = 9;  // what the game writes to the mode-control port
constexpr int kBorderBrown = 6;
}  // namespace

void play(pc::Machine& machine) {
    Game game(machine);
    game.run();
}

void Game::run() {
    // Each pass is one game; a new game starts here again at the same stack depth.
    for (;;) {
        game_ended = false;
        polled_key = 0;
        seed_random();
        if (is_monochrome()) {
            for (char c : kMonochromeMessage) machine_.dos.write_char(c);
            return;
        }
        setup_playfield();
        play_game();
    }
}

void Game::seed_random() {
    const pc::TimeOfDay t = machine_.dos.get_time();
    const auto seconds = static_cast<std::uint32_t>(t.hours * 3600 + t.minutes * 60 + t.seconds);
    rng.seed(seconds / 4);
}

void Game::setup_playfield() {
    wall_no = 1;
    ball_no = 0;
    fill_color = back_color;
    bios_mode_copy = static_cast<int16>(machine_.peek16(kBiosSegment, pc::bda::kModeControl));
    // Keep the BIOS's record of the mode-control register in step with the hardware.
    machine_.poke(kBiosSegment, pc::bda::kModeControl, kBlockModeControl);
    if (in_menu) enter_block_mode(kBorderBrown);
    while (in_menu) main_menu();
    draw_playfield();
}

// A menu line at the current row: a key cap one pixel outside the digit's cell, the digit in
// the background colour on a white cell, then the text.
void Game::draw_menu_item(int cap_x, int digit_col, char digit, std::string_view text) {
    const int r = text_row;
    line_between(cap_x, 4 * r - 5, cap_x + 8, 4 * r - 5);
    line_between(cap_x, 4 * r - 5, cap_x, 4 * r + 3);
    swap_pen_fill();
    text_col = static_cast<int16>(digit_col);
    type_string(std::string_view(&digit, 1));
    swap_pen_fill();
    type_string(text, 1);
    text_row = static_cast<int16>(text_row + 1);
}

void Game::main_menu() {
    set_cursor(3, 2);
    draw_mode = kSet;
    frame_box(0, 0, 159, 99);
    type_string(kTitleLine, 1);
    text_col = 2;
    type_string("                   ", 2);
    for (const MenuItem& item : menu_items) {
        const bool sound_item = item.key == '5';
        draw_menu_item(7, 3, item.key, sound_item && !sound_label ? kSoundOnLabel : item.text);
    }
    std::uint8_t k = 0;
    do {
        k = wait_key();
    } while (k < '1' || k > '6');
    switch (k) {
        case '1':
            in_menu = 0;
            break;
        case '2':
            show_instructions();
            break;
        case '3':
            show_color_chart();
            break;
        case '4':
            adjust_display();
            break;
        case '5':
            sound_label = !sound_label;
            play_tone(-1, 550);
            break;
        default:
            show_comments();
            break;
    }
    fill_color = back_color;
    fill_box(1, 1, 158, 98);
}

void Game::quit_game() {
    machine_.poke(kBiosSegment, pc::bda::kModeControl,
                  static_cast<std::uint8_t>(bios_mode_copy & 0xFF));
    // The BIOS still reports the width in force before the game took over the adapter.
    const pc::VideoModeInfo mode = machine_.video.current_mode();
    machine_.video.set_mode(mode.columns == 40 ? 1 : 3);
    machine_.video.select_page(0);
    machine_.dos.exit(0);
}

}  // namespace rampartsmash
