// The paddle game: its state and routines, played on a PC model.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pc/machine.h"
#include "rampartsmash/random.h"

namespace rampartsmash {

using int16 = std::int16_t;  // the game's integers are 16-bit signed

// One busy_delay unit: 24 rounds of an empty counting loop of about 50 clocks each on a PC of
// the time, 1200 timer clocks or about 1 ms. The pauses then feel as intended: the READY
// pause (400 units) is 0.4 s, a bounce beep (20) a 20 ms blip, a final-tune note (180) 0.18 s.
inline constexpr std::uint64_t kClocksPerDelayRound = 50;
inline constexpr std::uint64_t kRoundsPerDelayUnit = 24;
inline constexpr std::uint64_t kClocksPerDelayUnit = kClocksPerDelayRound * kRoundsPerDelayUnit;

// dx_accum never grows past this: far above the 15 the stepping takes out, so a fast ball
// keeps its drift, yet a flight of any length cannot overflow the counter.
inline constexpr int kDxAccumLimit = 30000;

// Drawing modes.
inline constexpr int16 kSet = 0;
inline constexpr int16 kXor = 1;
inline constexpr int16 kRead = 2;

// What a contact led to.
enum class Contact { Fly, Serve, GameEnded };

class Game {
  public:
    explicit Game(pc::Machine& machine) : machine_(machine) {}

    // The main routine: menu, games one after another; returns only on a monochrome adapter,
    // and otherwise ends through quit_game (pc::ProgramExit).
    void run();

    // --- start-up, menu and end (menu.cpp) ---
    void seed_random();
    void setup_playfield();
    void main_menu();
    void draw_menu_item(int cap_x, int digit_col, char digit, std::string_view text);
    [[noreturn]] void quit_game();

    // --- keyboard (input.cpp) ---
    void flush_keyboard();
    std::uint8_t poll_key();
    std::uint8_t wait_key();

    // --- screen and drawing primitives (drawing.cpp) ---
    void enter_block_mode(int border);
    bool is_monochrome();
    void wait_retrace();
    void wait_blank();
    int put_pixel(int x, int y);
    void line_between(int x1, int y1, int x2, int y2);
    void line_to(int x, int y);
    void frame_box(int x1, int y1, int x2, int y2);
    void fill_box(int x1, int y1, int x2, int y2);
    void put_char(std::uint8_t c);
    // Both add `line_feeds` line feeds after the text.
    void put_string(std::string_view s, int line_feeds = 0);
    void type_string(std::string_view s, int line_feeds = 0);
    void wrap_cursor();
    void swap_pen_fill();
    void set_cursor(int col, int row);
    void write_crtc(int reg, int value);
    bool shift_picture(char key);  // false (nothing changed) at the limit

    // --- sound (sound.cpp) ---
    void play_tone(int f, int d);
    void busy_delay(int n);
    void speaker_off();
    void tone_start(int f) { play_tone(f, -1); }
    void tone_stop() { play_tone(0, 0); }
    void wall_blip(int x);
    void bounce_beep();
    void ball_lost_sweep();
    void marker_beeps();
    void expiry_tone();
    void wall_fanfare();
    void final_tune();
    void rating_sweep(int top);
    void at_max_tone();

    // --- menu screens (menu_screens.cpp) ---
    void show_instructions();
    void draw_key_label(int row, std::string_view label);
    void show_color_chart();
    void adjust_display();
    void at_max_warning();
    void show_comments();

    // --- play loop, ball and paddle (play.cpp) ---
    void play_game();
    bool serve();              // false when the game ended instead
    void fly();                // frames until a probe sees something
    Contact handle_contact();  // the contact after a flight
    void bounce();
    void step_dx_accum();  // the horizontal step of the next frame
    void draw_ball(int x, int y);
    void draw_paddle();
    void move_paddle();
    int probe_ball(int x, int y);

    // --- wall, scoring and game progress (wall.cpp) ---
    void draw_playfield();
    void draw_wall();
    void next_ball();
    void ask_challenge();
    void show_level_bar(int c);
    int hit_brick(int x, int y);
    void award_special(int bx, int by);
    void mark_special();
    void add_score(int row);
    void wall_cleared();
    void game_over();
    int level_number() const;

    Lcg32 rng;
    // Set by game_over when N asked for a new game: the play loop unwinds to the main routine.
    bool game_ended = false;

    // menu and keyboard
    int16 in_menu = 1;
    int16 sound_label = 1;
    int16 sound_on = 1;
    int16 bios_mode_copy = 0;
    std::uint8_t kept_key = 0;
    std::uint8_t polled_key = 0;

    // drawing state
    int16 pen_color = 15;
    int16 fill_color = 0;
    int16 back_color = 1;
    int16 draw_mode = kSet;
    int16 text_col = 1;
    int16 text_row = 2;
    int16 last_x = 0;
    int16 last_y = 0;
    int16 hsync_pos = 90;
    int16 vsync_pos = 112;

    // play state
    int16 ball_x = 0;
    int16 ball_y = 0;
    int16 ball_dx = 0;
    int16 ball_dy = 1;
    int16 dx_accum = 0;
    int16 x_step = 0;
    int16 max_dx = 6;
    int16 paddle_x = 77;
    int16 paddle_run = 0;
    int16 frame_phase = 0;
    int16 phase_mod = 1;
    std::array<int16, 6> probes{};
    int16 hit_color = 0;

    // game state
    int16 ball_no = 0;
    int16 wall_no = 1;
    int16 score = 0;
    int16 bricks_hit = 0;
    int16 bonus_state = 0;
    int16 bonus_row = 0;
    int16 bonus_col = 0;

  private:
    pc::Machine& machine_;
};

// A whole run of the game on `machine`, until the player quits: the program's work.
void play(pc::Machine& machine);

}  // namespace rampartsmash
