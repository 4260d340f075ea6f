// The pyramid game: its whole state (the game's globals) and the routines that play it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "services/services.h"

namespace boxhops {

// Where a figure's image goes for a position (col, row) in board units:
// (x_factor * col + x_offset, y_factor * row + y_offset), each rounded half away from zero.
struct Placement {
    float x_factor;
    float x_offset;
    float y_factor;
    float y_offset;
};

// columns: x factor, x offset, y factor, y offset
inline constexpr Placement kPlayerAt{14, 47, 26, -5};
inline constexpr Placement kRockAt{15, 49, 26, 7};
inline constexpr Placement kCreatureAt{15, 50, 26, -3};
// The start of the fill inside the top face under the player.
inline constexpr Placement kFillAt{15, 47, 27, 13};

// Board cell values.
inline constexpr int kCellFilled = 0;  // a filled cube, or a gap between cubes
inline constexpr int kCellUnfilled = 1;
inline constexpr int kCellAir = 3;
inline constexpr int kCellRightStop = 4;
inline constexpr int kCellLeftStop = 5;

inline constexpr int kBoardRows = 8;  // row 0 is never loaded nor read
inline constexpr int kBoardCols = 13;
inline constexpr int kCubes = 21;

using BoardRow = std::array<int, kBoardCols>;
// Rows 1 to 7 of the board, loaded afresh for every level.
//                       c0 c1 c2 c3 c4 c5 c6 c7 c8 c9 10 11 12
inline constexpr std::array<BoardRow, 7> kBoardData{{
    {3, 3, 3, 3, 3, 3, 1, 3, 3, 3, 3, 3, 3},
    {3, 3, 3, 3, 3, 1, 0, 1, 3, 3, 3, 3, 3},
    {3, 3, 3, 3, 1, 0, 1, 0, 1, 3, 3, 3, 3},
    {3, 3, 3, 1, 0, 1, 0, 1, 0, 1, 3, 3, 3},
    {5, 3, 1, 0, 1, 0, 1, 0, 1, 0, 1, 3, 4},
    {3, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 3},
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
}};

// One elevator ride: ride_step I runs from `first` by `step` for 17 steps, the row term is
// J = j_sign * I + j_offset, and both figures are placed from (I, J).
struct Ride {
    float first;
    float step;
    float j_sign;
    float j_offset;
    Placement player;
    Placement elevator;
    int home_x;  // the elevator's home, where start_game puts it and a ride leaves and returns
    int home_y;
};

inline constexpr int kRideSteps = 17;
// columns: first I, step, J sign, J offset, player at, elevator at, home x, home y
// (the right home's x is 15 x right_elevator_col + 56)
inline constexpr Ride kRightRide{11, -0.25f, 1, -6, {14, 61, 26, -5}, {15, 56, 26, 7}, 221, 137};
inline constexpr Ride kLeftRide{0, 0.25f, -1, 5, {14, 44, 26, -5}, {15, 38, 26, 7}, 28, 137};

// Room for each captured figure, in the image-block format.
inline constexpr std::size_t kImageCapacity = 324;
using Image = std::array<std::uint8_t, kImageCapacity>;

inline constexpr std::string_view kPlayerShape =
    "R3U1R4D1R6U1R4D1R3L1U1L18R1U1R16L1U1L14R1U1R12L1U1L10R2D6R6U2R4D2R3L3U3L14D3L3D1R20D1L20D1R"
    "20D1L9U2L2D2L9D1R8U4R4D4R8D1L20D1R20D1L6U2L8D2L6D1R20L1D1L18R1D1R16L4D6R3L3U7L7D7L3";
inline constexpr std::string_view kCreatureShape =
    "R2D1R1L4D1L1R6D1L6D1R6L1D1L4D1R4D1R1L6D1L1R8E2F1H1G2L8H2G1E1F2D1L1R10D1L10D1R10D1L10G3D2U2E3"
    "R10F3D2U2H3D1L10D1R10D1L10D1R10L1D1L8R1D1R6F3D2U2H3L6G3D2U2E3R1D1R4";

// Where the program goes next; the dispatcher in run() moves between these, so a level end, a
// game end or a new game never nests one call in another.
enum class Phase { Title, Legend, Play, LevelComplete, EndOfGame, Quit };

// True when v is a whole number.
bool whole(float v);
// A pixel coordinate from a real: the nearest whole number, halves away from zero.
int to_pixel(float v);

class Game {
  public:
    Game(pc::Machine& machine, services::Services& services);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void run();

    // game_flow.cpp
    void start_up();
    void title_screen();
    void legend_screen();
    void start_game();
    Phase main_loop();
    Phase frame();  // one pass of the main loop; Phase::Play to go on
    void force_caps_lock();
    void flush_typeahead();
    void wait_any_key();

    // board.cpp
    void load_board();
    void draw_pyramid();
    void draw_cube(int x, int y);
    void fill_cube();
    void show_status();
    void toggle_rock_and_creature();
    // Puts an image with XOR at the pixel point of (col, row); only its rows on the screen are
    // placed, so a figure partly above or below the screen is clipped rather than refused.
    void put_figure(const Image& image, const Placement& at, float col, float row);

    // player.cpp
    void draw_player();
    void move_player();
    void ride_right_elevator();
    void ride_left_elevator();
    void ride(const Ride& r);
    void xor_elevator_at_home(const Ride& r);  // draws it there, or takes it away
    void fall_off_edge();
    void player_hit();

    // hazards.cpp
    void move_rock();
    void move_creature();
    void choose_creature_direction();
    float random_turn();  // one of -1, 0, 1, each with chance 1/3

    // scoring.cpp
    void level_complete();
    Phase end_of_game();
    void update_high_score();
    void charge_ride();

    // The game's state.
    float creature_speed = 0.25f;
    float level = 1;
    float high_score = 0;
    float score = 0;
    float filled_count = 0;
    float game_ended = 0;
    std::array<BoardRow, kBoardRows> board{};
    float player_col = 6, player_row = 1, player_dcol = 0, player_drow = 0;
    float rock_col = 7, rock_row = 2, rock_dcol = 0.5f, rock_drow = -0.5f, rock_apex_row = 1.5f;
    float creature_col = 6, creature_row = 5, creature_dcol = 0, creature_drow = 0;
    float right_elevator_col = 11;
    float fall_row = 0;
    float ride_step = 0;
    float note_octave = 0;  // the octave a music string reads through its reference
    std::string key;
    std::string player_shape;
    std::string creature_shape;
    Image player_image{};
    Image creature_image{};
    Image rock_image{};
    Image elevator_image{};

  private:
    int cell(float row, float col) const;
    void set_cell(float row, float col, int v);

    pc::Machine& machine_;
    services::Services& services_;
    Image clipped_{};  // a figure's rows that lie on the screen, when not all of them do

    // Drawing and music strings that name the game's variables, joined once.
    std::string player_legend_;
    std::string creature_legend_;
    std::string ride_notes_;
    std::string fall_note_;
    std::string level_notes_;
};

// A whole run of the game on `machine`, until the player quits: the program's work.
void play(pc::Machine& machine);

}  // namespace boxhops
