// The test rig of the climbing game.
#include "tests/trog/rig.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace trog::test {

// Drives a game on a modelled PC for the tests. Input is either put into the keyboard at once or
// queued as timed actions, which the machine's retrace callback runs in time order while the game
// code is busy. Times are absolute machine times, so callers add the current time to a delay. The
// stable sort keeps actions with equal times in the order they were added.
void ScheduledHost::at_ms(std::uint64_t ms, std::function<void(pc::Machine&)> action) {
    actions_.push_back({pc::clocks_from_ms(ms), std::move(action)});
    std::stable_sort(actions_.begin(), actions_.end(),
                     [](const Action& a, const Action& b) { return a.time < b.time; });
}

void ScheduledHost::on_retrace(pc::Machine& m) {
    while (!actions_.empty() && actions_.front().time <= m.now()) {
        // The action leaves the queue before it runs, so it may throw to end a game loop, or
        // schedule more actions, without being run twice or upsetting the vector.
        const auto run = std::move(actions_.front().run);
        actions_.erase(actions_.begin());
        run(m);
    }
}

Rig::Rig(pc::MachineConfig config)
    : machine(config, host), services(machine), game(machine, services) {
    // The monochrome display takes no graphics: such a rig is for start_program, which switches
    // to the colour adapter and makes the figures itself.
    if (config.start_mode == pc::StartMode::Monochrome) return;
    services.screen.set_graphics_mode(services::ScreenMode::Graphics);
    services.screen.set_colors(7, 0);
    game.make_sprites();
}

void Rig::stage_one() {
    game.setup_stage_one();
    game.start_stage();
}

void Rig::stage_two() {
    stage_one();
    // Plays the win through the game's own climb and collision code, so stage 2 starts from the
    // state that a real win leaves.
    place(154, 4);
    game.climb_up();
    game.check_collisions();
    if (game.player_state != trog::kStageWon)
        throw std::logic_error("stage 1 was not won on the top ladder");
    game.stage = 2;
    game.setup_stage_two();
    game.start_stage();
}

void Rig::place(int x, int level) {
    // Takes the image off its old position, so this has to come before the coordinates change.
    game.put(game.player_x, game.player_y, game.img_player);
    game.player_x = static_cast<std::int16_t>(x);
    game.player_level = static_cast<std::int16_t>(level);
    game.player_y = game.player_floor[static_cast<std::size_t>(trog::Game::column_of(x))]
                                     [static_cast<std::size_t>(level)];
    game.put(game.player_x, game.player_y, game.img_player);
}

namespace {
pc::Scan scan_of(char c) {
    using pc::Scan;
    // Each row lists its keys in scan code order, so the index is added to the row's first code:
    // 'e' is index 2, giving Scan::Q + 2.
    static constexpr std::string_view kRows[] = {"1234567890", "qwertyuiop", "asdfghjkl",
                                                 "zxcvbnm"};
    static constexpr Scan kFirst[] = {Scan::K1, Scan::Q, Scan::A, Scan::Z};
    for (std::size_t r = 0; r < 4; ++r) {
        if (const auto i = kRows[r].find(c); i != std::string_view::npos)
            return static_cast<Scan>(static_cast<int>(kFirst[r]) + static_cast<int>(i));
    }
    if (c == '.') return Scan::Period;
    if (c == ' ') return Scan::Space;
    if (c == '\r') return Scan::Enter;
    throw std::invalid_argument("no key for this character");
}

void type_char(pc::Machine& m, char c) {
    const bool capital = c >= 'A' && c <= 'Z';
    if (capital) m.keyboard.press(pc::Scan::LShift, m.now());
    const pc::Scan s = scan_of(capital ? static_cast<char>(c - 'A' + 'a') : c);
    m.keyboard.press(s, m.now());
    m.keyboard.release(s, m.now());
    if (capital) m.keyboard.release(pc::Scan::LShift, m.now());
}
}  // namespace

void Rig::type(std::string_view text) {
    for (char c : text) type_char(machine, c);
}

void Rig::type_later(std::uint64_t ms, std::string_view text) {
    const std::uint64_t t = now_ms() + ms;
    // The character is captured by value because the text may be gone when the action runs.
    for (std::size_t i = 0; i < text.size(); ++i)
        host.at_ms(t + 50 * i, [c = text[i]](pc::Machine& m) { type_char(m, c); });
}

void Rig::press_key(pc::Scan s) {
    machine.keyboard.press(s, machine.now());
    machine.keyboard.release(s, machine.now());
}

bool Rig::shows(std::string_view text) const {
    return screen_text.shows(text);
}

void Rig::next_draw(bool low, float limit) {
    for (int n = 0; n < 1000; ++n) {
        services.random.seed_random(n);
        // Draws from a copy, so the seeded generator still has the tested number as its next one.
        services::Random probe = services.random;
        if ((probe.random_number() <= limit) == low) return;
    }
    throw std::logic_error("no seed gives such a draw");
}

int Rig::tones_of(double f) const {
    int n = 0;
    // Counts changes, not duration: a tone set twice counts twice.
    for (const pc::SpeakerEvent& e : machine.speaker.timeline())
        if (std::abs(e.frequency - f) < 2) ++n;
    return n;
}

}  // namespace trog::test
