// The climbing game: its whole state as members and its routines, one thread on the PC model.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "services/services.h"
#include "trog/tables.h"

namespace trog {

// An image block big enough for the largest figure (the ape, 34 x 31).
inline constexpr std::size_t kImageBytes = services::block_bytes(34, 31);
using Image = std::array<std::uint8_t, kImageBytes>;

using Slots = std::array<std::int16_t, kSlots>;

// player_state: what has become of the player in this stage.
inline constexpr std::int16_t kPlaying = 0;
inline constexpr std::int16_t kFalling = 1;    // stepped off a girder's end or jumped from a ladder
inline constexpr std::int16_t kHit = 2;        // by a barrel, a fire ball or a hole; falls as well
inline constexpr std::int16_t kStageWon = -1;  // the stage ends at once

// barrel_mode, and fire_mode of a climbing fire ball: where the hazard moves.
inline constexpr std::int16_t kOnGirder = 0;
inline constexpr std::int16_t kOnLadder = -1;      // a barrel going down, a fire ball going up
inline constexpr std::int16_t kPastGirderEnd = 1;  // a barrel dropping, a fire ball rising

// What follows the end of a stage.
enum class After { NewGame, StageTwo, Quit };

class Game {
  public:
    Game(pc::Machine& machine, services::Services& services);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The whole run: start-up and title, then games and stages until the player quits.
    void run();

    // --- game_flow.cpp: start-up, questions, main loop, pacing, function keys, quit
    void start_program();
    void show_rules();
    void calibrate_stick();
    void setup_stage_one();
    void start_stage();
    void main_loop();
    void pace_step();
    void quit_program();
    void toggle_sound();
    void set_background(int colour);

    // --- sprites.cpp
    void make_sprites();

    // --- playfield.cpp
    void build_playfield();
    void draw_ladder(int x, int y, int n);

    // --- player.cpp
    void walk_left();
    void walk_right();
    void climb_up();
    void climb_down();
    void jump_key();
    void jump_step();
    void move_player_to(int nx, int ny);
    void start_fall();

    // --- hazards.cpp
    void move_ape();
    void move_barrels();
    void move_fire_balls();
    void burn_barrels();
    void check_collisions();
    void hit_player();

    // --- stage.cpp
    void win_stage(std::string_view tune);
    void fall_step();
    After end_stage();
    void score_stage();  // the level bonus and the speed factor: the first part of end_stage
    void setup_stage_two();
    void wait_ticks();
    void block_tone_step();

    // Column of an x: for the player and hazards moving right INT((x + 4) / 36), for hazards moving
    // left INT((x + 8) / 36).
    static int column_of(int x);
    static int hazard_column(int x, int dx);

    // --- game flow state
    std::int16_t sound_switch = 1;
    std::int16_t background_colour = 0;
    std::int16_t use_joystick = 0;
    std::int16_t questions_asked = 0;
    std::int16_t stick_centre = 0;
    std::int16_t stick_threshold = 0;
    std::int16_t speed = 0;
    std::int16_t stage = 1;
    std::int16_t player_state = kPlaying;  // kPlaying, kFalling, kHit or kStageWon
    std::int16_t score_now = 0;
    std::int16_t stage_one_score = 0;
    std::int16_t fall_note = 75;
    std::int16_t tick_now = 0;
    std::int16_t tick_last = 0;
    std::int16_t colour_adapter_at_start = 0;
    std::string answer;

    // --- images and their roles
    Image img_ape{}, img_walker{}, img_jumper{}, img_lady{}, img_faller{}, img_drum{}, img_barrel{},
        img_ape_barrel{}, img_fire_ball{}, img_ladder{}, img_girder{}, img_carrier{},
        img_carrier_jump{}, img_carrier_fall{}, img_block{}, img_ape_block{}, img_ape_fire{};
    Image img_ape_load{}, img_player{}, img_player_jump{}, img_player_fall{};

    // --- level tables: [column][level] and [level]
    ColumnLevelTable girder_top{};
    ColumnLevelTable player_floor{};
    ColumnLevelTable barrel_floor{};
    ColumnLevelTable fire_floor{};
    LevelRow ladder_up_a{}, ladder_up_b{}, ladder_down_a{}, ladder_down_b{};
    LevelRow walk_left_end{}, walk_right_end{};
    std::int16_t floor_right_limit = 0;
    std::int16_t fire_exit_x = 0;

    // --- the player
    std::int16_t player_x = 0, player_y = 0, player_level = 0;
    std::int16_t climb_state = 0, jumping = 0, jump_count = 0, jump_dx = 0, jump_bonus = 0;
    std::int16_t move_busy = 0;
    LevelRow level_reached{};

    // --- the ape and the hazards
    std::int16_t ape_x = 42, ape_y = 11, ape_dx = 1, ape_dy = -2, ape_released = 0;
    std::int16_t fire_delay = 0;
    // A slot's y is 0 while it is free and -1 once it is to be launched.
    Slots barrel_dx{}, barrel_x{}, barrel_y{}, barrel_level{};
    Slots barrel_mode{};  // kOnGirder, kOnLadder or kPastGirderEnd
    // A thrown fire ball (stage 2) has fire_level -1; its fire_dx and fire_mode are its x and y
    // steps. A climbing one moves by fire_dx along a girder and has a fire_mode like barrel_mode.
    Slots fire_dx{}, fire_x{}, fire_y{}, fire_level{};
    Slots fire_mode{};
    LevelRow gap_x{};

    // --- the stage-2 scene
    std::int16_t block_x = 0, block_y = 0;

    // --- helpers of the routines above
    // game flow
    void bind_function_keys();
    void movement_traps(services::Trap state);
    void bind_movement_keys();
    void read_joystick();
    void ask_joystick();
    void ask_speed();
    void print_control_text();
    void print_keyboard_text();
    void print_at(int row, int column, std::string_view text,
                  services::End end = services::End::Newline);
    void pace(int ticks);
    void wait_for_key();
    void wait_for_trigger(bool down);
    void set_video_mode_sequence(std::initializer_list<services::ScreenMode> modes);

    // sprites
    void make_people();
    void make_props();
    void make_carriers();
    void make_stage_two_figures();
    void shapes(std::initializer_list<std::string_view> strings);
    void paint_from_pen(int dx, int dy, int colour);
    void capture(int x1, int y1, int x2, int y2, Image& image);
    void put(int x, int y, const Image& image,
             services::BlockAction action = services::BlockAction::Xor);
    void box(int x1, int y1, int x2, int y2, int colour);
    void draw_fire_ball(int cx, int cy);

    // stage
    void falling_note(std::string_view note, std::string_view rest);
    void draw_cottage();
    void clear_stage_one_figures();  // the hazards and the player that won stage 1
    void carry_block();              // the ape carries the top block of the pile to the right
    void drop_block();               // the block falls and cuts a hole in each girder
    void light_fires();

    // hazards
    void xor_barrel(int i);
    void xor_fire_ball(int i);
    void launch_fire_ball(int i);
    void move_thrown_fire_ball(int i);
    void move_climbing_fire_ball(int i);
    void free_or_restart_fire_ball(int i);

  private:
    pc::Machine& machine_;
    services::Services& services_;
};

// A whole run of the game on `machine`, until the player quits: the program's work.
void play(pc::Machine& machine);

}  // namespace trog
