// A pyramid game on a machine without a host, with ways to set it up and to read the screen and
// sound.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "boxhops/game.h"
#include "tests/support/screen_text.h"

namespace boxhops::test {

using Screen = std::vector<int>;  // 320 x 200 colours, row by row

// A host that calls back at every retrace, for whole runs inside a test.
struct HookHost : pc::Host {
    std::function<void(pc::Machine&)> on;
    void on_retrace(pc::Machine& m) override {
        if (on) on(m);
    }
};

struct Rig {
    HookHost host;
    pc::Machine machine{pc::MachineConfig{}, host};
    services::Services services{machine};
    Game game{machine, services};
    test_support::ScreenText screen_text{machine};

    Rig() { game.start_up(); }

    void press(pc::Scan k) {
        machine.keyboard.press(k, machine.now());
        machine.keyboard.release(k, machine.now());
    }

    // The figures captured from the legend screen, then a level set up.
    void start_level() {
        press(pc::Scan::Space);
        game.legend_screen();
        game.start_game();
    }

    // Only the pyramid, with no figure on it.
    void bare_pyramid() {
        services.screen.clear_screen();
        game.load_board();
        game.draw_pyramid();
    }

    // Moves the standing player to a cell (erasing and redrawing it).
    void stand(float row, float col) {
        game.draw_player();
        game.player_row = row;
        game.player_col = col;
        game.player_dcol = game.player_drow = 0;
        game.draw_player();
    }
    void place_rock(float row, float col) {
        game.put_figure(game.rock_image, kRockAt, game.rock_col, game.rock_row);
        game.rock_row = row;
        game.rock_col = col;
        game.put_figure(game.rock_image, kRockAt, game.rock_col, game.rock_row);
    }
    void place_creature(float row, float col) {
        game.put_figure(game.creature_image, kCreatureAt, game.creature_col, game.creature_row);
        game.creature_row = row;
        game.creature_col = col;
        game.put_figure(game.creature_image, kCreatureAt, game.creature_col, game.creature_row);
    }

    // One half of a hop (or a non-hop key) as the main loop calls it.
    void step(std::string_view key) {
        game.key = std::string(key);
        game.move_player();
    }

    // Read straight from the adapter's memory, so that looking costs no time.
    int pixel(int x, int y) const { return services::load_pixel(machine.adapter, x, y); }
    Screen screen() const {
        Screen out;
        out.reserve(320 * 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) out.push_back(pixel(x, y));
        return out;
    }

    // The characters of a text row (from 1) from a column (from 1) on.
    std::string text(int row, int column, int length) const {
        return screen_text.cells(static_cast<std::size_t>(row - 1),
                                 static_cast<std::size_t>(column - 1),
                                 static_cast<std::size_t>(length));
    }

    // The tones started since the last call, in hertz, after letting the queue play out.
    std::vector<double> tones() {
        machine.advance(20 * pc::kTimerHz);
        std::vector<double> out;
        for (const pc::SpeakerEvent& e : machine.speaker.drain())
            if (e.frequency > 0) out.push_back(e.frequency);
        return out;
    }
};

// The octave of a tone that plays the note whose octave-6 frequency is `top`.
inline int octave_of(double hz, double top) {
    return static_cast<int>(std::lround(6 - std::log2(top / hz)));
}

inline constexpr double kTopA = 7040, kTopC = 4186, kTopB = 7902, kTopG = 6272, kTopF = 5588;

// How many pixels differ between two screens.
inline int differences(const Screen& a, const Screen& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

}  // namespace boxhops::test
