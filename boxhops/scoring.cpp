// Score keeping, the flashing end of a level, and the result screen at the end of a game.
#include <algorithm>

#include "boxhops/costs.h"
#include "boxhops/game.h"

namespace boxhops {

namespace {

using services::ScreenMode;

constexpr int kFlashSteps = 18;
constexpr int kMaxBackground = 15;

}  // namespace

void Game::update_high_score() {
    if (score > high_score) high_score = score;
}

void Game::charge_ride() {
    score = score - 100 * level;
}

void Game::level_complete() {
    auto& screen = services_.screen;
    screen.clear_screen();
    // The screen fills from the middle in growing boxes of colour 3, then clears the same way,
    // with the background and palette changing at every step and two notes rising each time.
    for (const int colour : {3, 0}) {
        int w = 10;
        int h = 10;
        for (int n = 1; n <= kFlashSteps; ++n) {
            machine_.charge(kWorkCosts.step);
            services_.draw.draw_line(150 - w, 100 - h, 150 + w, 100 + h, colour,
                                     services::LineKind::FilledBox);
            w += 10;
            h += 8;
            const int b = std::min(n, kMaxBackground);
            note_octave = static_cast<float>(n) / 3;
            services_.music.play_music(level_notes_);
            screen.set_colors(b, n % 2);
        }
    }
    score = score + 1000 * level;
    level = level + 1;
    update_high_score();
    if (level > 2) creature_speed = 0.5f;
    if (level > 7) creature_speed = 1;
    filled_count = 0;
    screen.set_graphics_mode(ScreenMode::Text40);
    screen.set_colors(7, 0, 0);
}

Phase Game::end_of_game() {
    auto& screen = services_.screen;
    screen.clear_screen();
    screen.locate(4, 9);
    screen.print_text({"HIGH SCORE:", high_score});
    screen.locate(8, 9);
    screen.print_text({"YOU SCORED", score, "POINTS"});
    screen.locate(10, 9);
    screen.print_text({"YOU FILLED", filled_count, "SQUARES"});
    screen.locate(12, 9);
    screen.print_text({"YOU WERE AT LEVEL", level});
    screen.locate(18, 4);
    screen.print_text({"DO YOU WISH TO PLAY AGAIN (Y/N)?"});
    for (;;) {
        const std::string answer = services_.keys.read_key();
        // As a hop does, each key read switches Caps Lock on again, so that one switched off since
        // the last hop costs a single ignored key, not every later "y" or "n".
        if (!answer.empty()) force_caps_lock();
        if (answer == "Y") {
            score = 0;
            level = 1;
            filled_count = 0;
            creature_speed = 0.25f;
            game_ended = 0;
            return Phase::Play;
        }
        if (answer == "N") return Phase::Quit;
    }
}

}  // namespace boxhops
