// Start-up, title, instruction screen and questions, the main loop, pacing, function keys, quit.
#include <cmath>
#include <cstdlib>
#include <string>

#include "trog/costs.h"
#include "trog/game.h"
#include "trog/title.h"

namespace trog {

using services::End;
using services::ScreenMode;
using services::Trap;

namespace {
constexpr std::uint16_t kBiosSegment = 0x40;
constexpr std::uint16_t kTickByte = 0x6C;
constexpr std::uint16_t kCrtPortByte = 0x63;
constexpr std::uint16_t kEquipmentByte = 0x0410;  // in segment 0
constexpr std::uint8_t kColourCrtPort = 0xD4;
// Time passed between two reads of the tick byte while pacing: a sixteenth of a tick.
constexpr std::uint64_t kPollClocks = pc::kClocksPerTick / 16;
const std::string kBlankLine(38, ' ');
}  // namespace

Game::Game(pc::Machine& machine, services::Services& services)
    : machine_(machine), services_(services) {}

// The states of a run follow one another in this loop, so a new game or the next stage never
// nests inside the previous one.
void play(pc::Machine& machine) {
    services::Services services(machine);
    Game game(machine, services);
    game.run();
}

void Game::run() {
    start_program();
    After next = After::NewGame;
    while (next != After::Quit) {
        if (next == After::NewGame)
            show_rules();  // ends with setup_stage_one
        else
            setup_stage_two();
        start_stage();
        main_loop();
        next = end_stage();
    }
    quit_program();
}

void Game::print_at(int row, int column, std::string_view text, End end) {
    services_.screen.locate(row, column);
    services_.screen.print_text({text}, end);
}

void Game::set_video_mode_sequence(std::initializer_list<ScreenMode> modes) {
    for (ScreenMode mode : modes) services_.screen.set_graphics_mode(mode);
}

void Game::start_program() {
    services_.random.seed_random(machine_.dos.get_time().seconds);
    for (int key = 1; key <= 10; ++key) services_.screen.set_key_text(key, "");

    sound_switch = 1;
    background_colour = 0;
    bind_function_keys();

    services_.screen.show_key_line(false);
    services_.screen.clear_screen();
    colour_adapter_at_start = 0;
    if (machine_.peek(kBiosSegment, kCrtPortByte) == kColourCrtPort) {
        colour_adapter_at_start = 1;
    } else {
        // Make the colour adapter the active display: 40-column colour as the initial video mode.
        services_.screen.set_cursor(false);
        const std::uint8_t equipment = machine_.peek(0, kEquipmentByte);
        machine_.poke(0, kEquipmentByte, static_cast<std::uint8_t>((equipment & 0xCF) | 0x10));
    }
    // Programs the colour adapter afresh through every mode.
    set_video_mode_sequence(
        {ScreenMode::Graphics, ScreenMode::Text, ScreenMode::Text80, ScreenMode::Text40});
    services_.screen.set_cursor(true, 6, 7);
    services_.screen.set_graphics_mode(ScreenMode::Graphics);
    // Horizontal sync position 44: moves the picture sideways on the monitor.
    machine_.out(pc::port::kCrtcIndex, pc::crtc::kHorizontalSync);
    machine_.out(pc::port::kCrtcData, 0x2C);
    services_.screen.show_key_line(false);
    services_.screen.set_colors(7, 0);
    services_.screen.clear_screen();

    make_sprites();

    print_at(3, 14, kTitleLine);
    print_at(25, 5, kTitlePromptLine, End::Stay);
    wait_for_key();
}

// F3, F5, F7 and F9 work on every screen for the whole run.
void Game::bind_function_keys() {
    services_.keys.bind_trap(3, [this] { toggle_sound(); });
    services_.keys.bind_trap(5, [this] { set_background(0); });
    services_.keys.bind_trap(7, [this] { set_background(8); });
    services_.keys.bind_trap(9, [this] { set_background(7); });
    for (int key : {3, 5, 7, 9}) services_.keys.trap_key(key, Trap::On);
}

void Game::wait_for_key() {
    while (services_.keys.read_key().empty()) machine_.idle();
}

void Game::print_keyboard_text() {
    print_at(13, 2, "Move by using the cursor control keys");
    print_at(14, 2, "and jump by using the F1 key.");
}

void Game::print_control_text() {
    if (use_joystick == 1) {
        print_at(13, 2, "Move by using the joystick and jump");
        print_at(14, 2, "by using the button on the joystick.");
    } else {
        print_keyboard_text();
    }
}

void Game::show_rules() {
    services_.screen.set_colors(0, 1);
    services_.screen.clear_screen();
    box(0, 0, 319, 199, 2);
    box(7, 7, 312, 192, 0);
    static constexpr std::array<std::string_view, 6> kRules{
        "The object of this game is to avoid",   "the oil barrels and fire balls, rescue",
        "the lady, and return with her to your", "cottage.  Sound is controlled with key",
        "F3.  The background color is changed",  "by using the following keys:",
    };
    for (std::size_t i = 0; i < kRules.size(); ++i) print_at(static_cast<int>(i) + 2, 2, kRules[i]);
    static constexpr std::array<std::string_view, 3> kColours{"F5 - BLACK", "F7 - GRAY",
                                                              "F9 - WHITE"};
    const std::string tab(13, ' ');  // from column 2 to column 15
    for (std::size_t i = 0; i < kColours.size(); ++i)
        print_at(static_cast<int>(i) + 9, 2, tab + std::string(kColours[i]));

    if (questions_asked == 1)
        print_control_text();
    else
        ask_joystick();
    questions_asked = 1;
    ask_speed();
    setup_stage_one();
}

void Game::ask_joystick() {
    for (;;) {
        services_.screen.locate(13, 2);
        answer = services_.keys.input_line("Are you using a joystick (yes/no)");
        const char c = answer.empty() ? '\0' : answer[0];
        if (c == 'Y' || c == 'y') {
            use_joystick = 1;
            calibrate_stick();
            return;
        }
        if (c == 'N' || c == 'n') {
            print_at(13, 2, kBlankLine);  // clears the question line
            print_keyboard_text();
            return;
        }
        services_.music.beep();
    }
}

void Game::ask_speed() {
    for (;;) {
        print_at(23, 3, "Enter a number from 1 (fast) to");
        print_at(24, 3,
                 "5 (slow) to begin the game           ");  // the blanks wipe an earlier answer
        services_.screen.locate(24, 30);
        answer = services_.keys.input_line("", true);
        const double typed = std::round(services::number_value(answer));
        if (typed >= 1 && typed <= 5) {
            speed = static_cast<std::int16_t>(typed) - 1;
            return;
        }
        services_.music.beep();
    }
}

void Game::wait_for_trigger(bool down) {
    while ((services_.stick.read_trigger(1) != 0) != down) machine_.idle();
}

void Game::calibrate_stick() {
    print_at(13, 2, kBlankLine);
    print_at(13, 2, "Put the joystick in the center and");
    print_at(14, 2, "push the button on the joystick.");
    services_.music.beep();
    services_.stick.enable_trigger();
    wait_for_trigger(true);
    // The centre is the last reading taken while the button was still down.
    for (;;) {
        stick_centre = static_cast<std::int16_t>(services_.stick.read_stick(0));
        if (services_.stick.read_trigger(1) == 0) break;
        machine_.idle();
    }
    print_at(13, 2, "Move the joystick all the way left,");
    services_.music.beep();
    wait_for_trigger(true);
    stick_threshold = static_cast<std::int16_t>(services_.stick.read_stick(0));
    stick_threshold =
        static_cast<std::int16_t>(std::round(std::abs((stick_centre - stick_threshold) * 0.25)));
    print_at(13, 2, kBlankLine);
    print_control_text();
}

void Game::setup_stage_one() {
    services_.screen.clear_screen();
    services_.screen.set_colors(background_colour, 0);
    floor_right_limit = 289;
    fire_exit_x = 293;
    img_ape_load = img_ape_barrel;
    img_player = img_walker;
    img_player_jump = img_jumper;
    img_player_fall = img_faller;
    ape_x = 42;
    ape_y = 11;
    ape_dx = 1;
    ape_dy = -2;
    ape_released = 0;
    player_level = 0;
    stage = 1;
    stage_one_score = 0;
    for (Slots* s : {&barrel_dx, &barrel_x, &barrel_y, &barrel_level, &barrel_mode, &fire_dx,
                     &fire_x, &fire_y, &fire_level, &fire_mode})
        s->fill(0);
    build_playfield();
}

void Game::bind_movement_keys() {
    services_.keys.bind_trap(1, [this] { jump_key(); });
    services_.keys.bind_trap(services::kTrapLeft, [this] { walk_left(); });
    services_.keys.bind_trap(services::kTrapUp, [this] { climb_up(); });
    services_.keys.bind_trap(services::kTrapRight, [this] { walk_right(); });
    services_.keys.bind_trap(services::kTrapDown, [this] { climb_down(); });
}

void Game::start_stage() {
    for (std::size_t level = 1; level <= 5; ++level) level_reached[level] = 0;
    move_busy = 0;
    climb_state = 0;
    jumping = 0;
    jump_count = 0;
    player_state = kPlaying;
    fall_note = 75;
    score_now = 0;
    if (use_joystick == 0)
        bind_movement_keys();  // their traps stay off until the first step switches them on
    else
        services_.stick.enable_trigger();
}

void Game::movement_traps(Trap state) {
    for (int key :
         {services::kTrapLeft, services::kTrapUp, services::kTrapRight, services::kTrapDown, 1})
        services_.keys.trap_key(key, state);
}

void Game::read_joystick() {
    int x = services_.stick.read_stick(0);
    int y = services_.stick.read_stick(1);
    const int button = services_.stick.read_trigger(1);
    if (button != 0) {
        jump_key();
        if (jumping != 0) return;
    }
    x -= stick_centre;
    if (std::abs(x) >= stick_threshold) x < 0 ? walk_left() : walk_right();
    y -= stick_centre;  // the x centre serves for y too
    if (std::abs(y) >= stick_threshold) y < 0 ? climb_up() : climb_down();
}

// One pass is one step. Movement events are handled at the check points between the actions while
// the traps are on, held during the pacing wait and the collision checks. Returns when the stage
// is won or the falling player has passed the floor line.
void Game::main_loop() {
    const bool keyboard = use_joystick == 0;
    for (;;) {
        machine_.charge(kWorkCosts.step);
        // While the player falls there is no input, no jump step and no trap switching.
        const bool in_control = player_state == kPlaying;
        if (in_control) {
            if (keyboard) {
                movement_traps(Trap::On);
                services_.keys.check_point();  // events held since the last step arrive here
            }
            if (jumping != 0)
                jump_step();
            else if (!keyboard)
                read_joystick();
        }
        move_ape();
        if (stage == 1) move_barrels();
        move_fire_balls();
        if (in_control && keyboard) movement_traps(Trap::Stop);
        pace_step();
        if (stage == 1) burn_barrels();
        check_collisions();
        if (player_state == kPlaying) continue;
        if (player_state == kStageWon) return;
        fall_step();
        if (player_y > 176) return;
    }
}

void Game::pace(int ticks) {
    for (;;) {
        tick_now = machine_.peek(kBiosSegment, kTickByte);
        if (tick_now < tick_last) tick_now = tick_now + 256;
        if (tick_last + ticks <= tick_now) break;
        machine_.advance(kPollClocks);
    }
    tick_last = tick_now;
    if (tick_last > 255) tick_last = tick_last - 256;
}

void Game::pace_step() {
    pace(speed);
}

void Game::toggle_sound() {
    sound_switch = -sound_switch;
}

void Game::set_background(int colour) {
    background_colour = static_cast<std::int16_t>(colour);
    services_.screen.set_colors(colour, 0);
}

void Game::quit_program() {
    services_.screen.show_key_line(false);
    if (colour_adapter_at_start == 1) {
        services_.screen.set_colors(7, 0);
        return;
    }
    // Back to the monochrome adapter that was active at start.
    services_.screen.set_colors(0, 0);
    services_.screen.clear_screen();
    services_.screen.set_cursor(false);
    const std::uint8_t equipment = machine_.peek(0, kEquipmentByte);
    machine_.poke(0, kEquipmentByte, static_cast<std::uint8_t>(equipment | 0x30));
    set_video_mode_sequence(
        {ScreenMode::Graphics, ScreenMode::Text, ScreenMode::Text40, ScreenMode::Text80});
    services_.screen.set_cursor(true, 12, 13);
}

}  // namespace trog
