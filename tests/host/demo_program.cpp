// The hosts' demo program: drives the model the way the games do, through memory and ports.
#include "tests/host/demo_program.h"

#include <string_view>

#include "pc/machine.h"

namespace hostdemo {

namespace {

constexpr std::uint16_t kVideoSegment = 0xB800;
constexpr int kColumns = 40;

// Each cell takes two bytes, the character and then its attribute, so row 2, column 2 (both from
// 0) starts at (2 * 40 + 2) * 2 = 164. Nothing clips the text: past column 39 it goes on in the
// next row.
void print(pc::Machine& m, int row, int column, std::string_view text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto offset =
            static_cast<std::uint16_t>((row * kColumns + column + static_cast<int>(i)) * 2);
        m.poke(kVideoSegment, offset, static_cast<std::uint8_t>(text[i]));
        m.poke(kVideoSegment, static_cast<std::uint16_t>(offset + 1), attribute);
    }
}

void tone(pc::Machine& m, std::uint16_t divisor) {
    m.out(pc::port::kTimerControl, 0xB6);  // channel 2, low then high byte, square wave
    m.out(pc::port::kTimerChannel2, static_cast<std::uint8_t>(divisor));
    m.out(pc::port::kTimerChannel2, static_cast<std::uint8_t>(divisor >> 8));
    // Bits 0 and 1 let the timer channel run and reach the speaker; the port is read first so that
    // its other bits stay as they are.
    m.out(pc::port::kSystemControl, m.in(pc::port::kSystemControl) | 0x03);
}

void quiet(pc::Machine& m) {
    m.out(pc::port::kSystemControl, m.in(pc::port::kSystemControl)&0xFC);
}

void frames(pc::Machine& m, int n) {
    for (int i = 0; i < n; ++i) m.wait_retrace();
}

// Returns the key word with the scan code in its high byte, which is where program() looks for
// Esc.
std::uint16_t wait_key(pc::Machine& m) {
    while (!m.keyboard.key_available()) m.idle();
    return m.keyboard.read_key();
}

}  // namespace

constexpr std::string_view kKeys[] = {
    "Esc ends with status 4; any other key starts the star, the next one ends",
};

const host::Description kInfo{
    .name = "hostdemo",
    .title = "Host Demo",
    .screen_title = "HOST DEMO",
    .summary = "the hosts' demo: a prompt, a beep and a running star",
    .about = "A prompt, a beep and a running star: what the hosts' tests play.",
    .keys = kKeys,
    .title_prompt = "PRESS A KEY",
    .icon = {.script = "", .x = 16, .y = 16, .lines = 24},  // the title
};

void program(pc::Machine& m) {
    m.video.set_mode(1);
    m.video.set_background(1);
    print(m, 2, 2, "HOST DEMO", 0x1E);
    print(m, 4, 2, "PRESS A KEY", 0x07);
    tone(m, 1356);  // 880 Hz
    frames(m, 12);
    quiet(m);
    if (wait_key(m) >> 8 == static_cast<int>(pc::Scan::Esc)) m.dos.exit(4);

    print(m, 6, 2, "RUNNING", 0x0A);
    // key_available() leaves the key in the buffer, so the read after the loop has to take it out.
    for (int step = 0; !m.keyboard.key_available(); ++step) {
        const int column = step % kColumns;
        // Blanks the star's previous cell; adding kColumns - 1 instead of subtracting 1 keeps the
        // wrap positive, so column 0 blanks column 39.
        print(m, 8, (column + kColumns - 1) % kColumns, " ", 0x07);
        print(m, 8, column, "*", 0x0E);
        // A new tone every 8 steps: the divisor climbs from 2000 to 3400, about 597 Hz down to 351
        // Hz, and starts over after 64 steps.
        if (step % 8 == 0) tone(m, static_cast<std::uint16_t>(2000 + (step / 8 % 8) * 200));
        m.charge(2000);  // the work of a frame of a game
        m.wait_retrace();
    }
    quiet(m);
    m.keyboard.read_key();
    print(m, 10, 2, "BYE", 0x0F);
    // Keeps BYE on the screen for 30 retraces before the program returns.
    frames(m, 30);
}

}  // namespace hostdemo
