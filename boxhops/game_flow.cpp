// Start-up, the title and legend screens, the set-up of a level and the main loop.
#include <cmath>

#include "boxhops/costs.h"
#include "boxhops/game.h"
#include "boxhops/title.h"

namespace boxhops {

namespace {

using services::ScreenMode;

struct TextLine {
    int row;                // text row
    int column;             // text column of the line's first character
    std::string_view text;  // printed from there
};

// The title screen, in 40-column text.
// row, column, text
constexpr std::array<TextLine, 11> kTitleLines{{
    {1, 7, kTitleLine},
    {3, 1, "THE OBJECT OF THE GAME IS TO CHANGE THE"},
    {4, 1, "COLOR OF ALL THE CUBES WHILE AVOIDING"},
    {5, 1, "THE BOUNCING ROCKS AND CREATURES. DON'T"},
    {6, 1, "FALL OFF THE EDGE, EITHER. TAKE THE"},
    {7, 1, "ELEVATORS TO CLIMB TO THE TOP. TO MOVE:"},
    {9, 17, "U   I"},
    {10, 18, "\\ /"},
    {12, 18, "/ \\"},
    {13, 17, "Z   X"},
    {16, 1, kTitlePrompt},
}};

// The rectangles captured from the legend screen.
struct Capture {
    // Opposite corners. Each rectangle has to enclose its figure as legend_screen draws it: the
    // rock's circle, centre (158, 92) and radius 5, reaches from 153 to 163 across, inside 151 to
    // 164. Move one and the other must follow.
    int x1, y1, x2, y2;
};
//                            left  top  right  bottom
constexpr Capture kPlayerCapture{145, 12, 172, 39};
constexpr Capture kRockCapture{151, 87, 164, 97};
constexpr Capture kCreatureCapture{148, 50, 165, 71};
constexpr Capture kElevatorCapture{165, 111, 206, 135};

// The elevator figure on the legend screen: a flat diamond, corner to corner.
constexpr std::array<services::Point, 5> kElevatorOutline{
    {{165, 123}, {185, 112}, {205, 123}, {185, 134}, {165, 123}}};

}  // namespace

// The comparison is exact, which suits positions that move by halves and quarters, since a float
// holds those without error. A step such as 0.1 would drift and might never count as whole.
bool whole(float v) {
    return std::trunc(v) == v;
}

// A rock at column 6.5 gives 15 * 6.5 + 49 = 146.5, so 147. Figures are put with XOR, so erasing
// one needs the very pixel it was drawn at.
int to_pixel(float v) {
    return static_cast<int>(std::lround(v));
}

Game::Game(pc::Machine& machine, services::Services& services)
    : machine_(machine), services_(services) {
    auto& vars = services_.vars;
    // The shapes are still empty here; start_up fills them later. What is joined in is therefore a
    // reference to the variable, not its text.
    player_legend_ = "C1 BM 150,20 X" + vars.ref(player_shape);
    creature_legend_ = "C2 BM 155,50 X" + vars.ref(creature_shape);
    ride_notes_ = "MB L32 O=" + vars.ref(note_octave) + "GF";
    fall_note_ = "MF O=" + vars.ref(note_octave);
    level_notes_ = "O=" + vars.ref(note_octave) + "MB L32 CD";
}

void play(pc::Machine& machine) {
    services::Services services(machine);
    Game game(machine, services);
    game.run();
}

// Only this loop changes phase. A finished level passes through the legend again, which captures
// the images afresh, while start_up runs just once, so the high score it clears is not cleared
// again by it.
void Game::run() {
    start_up();
    Phase phase = Phase::Title;
    while (phase != Phase::Quit) {
        switch (phase) {
            case Phase::Title:
                title_screen();
                phase = Phase::Legend;
                break;
            case Phase::Legend:
                legend_screen();
                phase = Phase::Play;
                break;
            case Phase::Play:
                start_game();
                phase = main_loop();
                break;
            case Phase::LevelComplete:
                level_complete();
                phase = Phase::Legend;
                break;
            case Phase::EndOfGame:
                phase = end_of_game();
                break;
            case Phase::Quit:
                break;
        }
    }
}

void Game::start_up() {
    creature_speed = 0.25f;
    level = 1;
    high_score = 0;
    services_.random.seed_random(0);  // the same sequence in every run
    force_caps_lock();
    player_shape = kPlayerShape;
    creature_shape = kCreatureShape;
}

void Game::force_caps_lock() {
    // The poke replaces the whole flag byte, so the other keyboard flags in it are cleared too.
    machine_.poke(0x40, pc::bda::kKbdFlags, pc::kbd_flag::kCapsLock);
}

void Game::flush_typeahead() {
    // Head equal to tail is how the BIOS keyboard buffer shows that it is empty, so waiting keys
    // are dropped unread.
    machine_.poke(0x40, pc::bda::kKbdHead, machine_.peek(0x40, pc::bda::kKbdTail));
}

// Nothing is flushed first: a key already waiting ends the wait at once.
void Game::wait_any_key() {
    while (services_.keys.read_key().empty()) {
    }
}

void Game::title_screen() {
    auto& screen = services_.screen;
    screen.set_graphics_mode(ScreenMode::Text40);
    screen.set_colors(7, 0, 0);
    screen.clear_screen();
    screen.show_key_line(false);
    screen.locate(1, 7);
    screen.set_cursor(false);
    for (const TextLine& line : kTitleLines) {
        screen.locate(line.row, line.column);
        screen.print_text({line.text});
    }
    wait_any_key();
}

void Game::legend_screen() {
    auto& screen = services_.screen;
    auto& draw = services_.draw;
    screen.set_graphics_mode(ScreenMode::Graphics);
    screen.clear_screen();

    screen.locate(4, 10);
    screen.print_text({"PLAYER: "});
    services_.shapes.draw_shape(player_legend_);

    screen.locate(8, 10);
    screen.print_text({"CREATURE:"});
    services_.shapes.draw_shape(creature_legend_);

    screen.locate(12, 10);
    screen.print_text({"ROCK: "});
    draw.draw_circle(158, 92, 5, 3);
    // The fill starts at the circle's centre and stops at colour 3, the colour of the circle
    // itself, so the circle must be drawn first.
    draw.paint_region(158, 92, 3, 3);

    screen.locate(16, 10);
    screen.print_text({"ELEVATOR: "});
    for (std::size_t i = 1; i < kElevatorOutline.size(); ++i) {
        const auto& a = kElevatorOutline[i - 1];
        const auto& b = kElevatorOutline[i];
        draw.draw_line(a.x, a.y, b.x, b.y, 3);
    }

    const auto capture = [&draw](const Capture& c, Image& image) {
        draw.capture_block(c.x1, c.y1, c.x2, c.y2, image);
    };
    // Captures come after all four drawings, and start_game needs the images they leave.
    capture(kPlayerCapture, player_image);
    capture(kRockCapture, rock_image);
    capture(kCreatureCapture, creature_image);
    capture(kElevatorCapture, elevator_image);

    screen.locate(22, 8);
    screen.print_text({kTitlePrompt});
    wait_any_key();
}

// The pyramid goes down before the figures, so that a second XOR put of a figure brings the cubes
// behind it back. Score, level and filled_count are left as they are; a filled_count still at 21
// would end the new level in its first frame.
void Game::start_game() {
    services_.screen.clear_screen();
    load_board();
    draw_pyramid();

    player_col = 6;
    player_row = 1;
    player_dcol = player_drow = 0;
    draw_player();

    rock_col = 7;
    rock_row = 2;
    rock_dcol = 0.5f;
    rock_drow = -0.5f;
    rock_apex_row = 1.5f;
    put_figure(rock_image, kRockAt, rock_col, rock_row);

    creature_col = 6;
    creature_row = 5;
    creature_dcol = creature_drow = 0;
    put_figure(creature_image, kCreatureAt, creature_col, creature_row);

    right_elevator_col = 11;
    xor_elevator_at_home(kRightRide);
    xor_elevator_at_home(kLeftRide);

    // Keys typed while the level was being drawn must not become the first hop.
    flush_typeahead();
}

Phase Game::main_loop() {
    for (;;) {
        const Phase next = frame();
        if (next != Phase::Play) return next;
    }
}

Phase Game::frame() {
    // 138000 clocks at 1,193,180 a second is about 116 ms a frame.
    machine_.charge(kWorkCosts.frame);
    // A fractional position means the player is in mid-hop. No key is read until this move has
    // been made.
    if (!whole(player_col) || !whole(player_row)) {
        move_player();  // the second half of a hop
        if (game_ended == 1) return Phase::EndOfGame;
    }
    if (filled_count == kCubes) return Phase::LevelComplete;
    // Tested again rather than as an else, because the move above may just have landed the player,
    // who can then start the next hop in this same frame.
    if (whole(player_col) && whole(player_row)) {
        show_status();
        key = services_.keys.read_key();
        if (!key.empty()) {
            move_player();
            if (game_ended == 1) return Phase::EndOfGame;
        }
        // At most one key counts per frame on a cube; the rest are dropped. Keys typed in mid-hop
        // stay until the landing.
        flush_typeahead();
    }
    move_rock();
    if (game_ended == 1) return Phase::EndOfGame;
    move_creature();
    if (game_ended == 1) return Phase::EndOfGame;
    return Phase::Play;
}

}  // namespace boxhops
