// Keyboard services: read_key, input_line, and the delivery rules of the key traps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/keys.h"
#include "services/screen.h"
#include "text_fixture.h"

namespace {

using pc::Scan;
using services::Trap;
using services::test::exit_status;
using services::test::KeyScript;

// Presses keys on a model machine and checks where each one ends up: in the string from read_key,
// in the line from input_line, or in a call of a trap's handler. A trap that is on or stopped
// takes its key away from the ring and remembers it once, however often it is pressed. Handlers
// wait for a check point, such as locate or read_key, so tests press first, make such a call, then
// read the log. press() leaves the clock alone, while KeyScript delivers keys as input_line waits.
class TextKeys : public services::test::TextFixture {
  protected:
    void SetUp() override { screen.set_graphics_mode(services::ScreenMode::Text40); }

    // Binds trap n to a handler that notes its name in `log`.
    void log_trap(int n, const std::string& name) {
        // The name is captured by copy because the handler runs long after this function's
        // argument may be gone.
        keys.bind_trap(n, [this, name] { log.push_back(name); });
    }
    std::vector<std::string> log;
};

TEST_F(TextKeys, ReadKeyFormsAndNoWaiting) {
    struct Case {
        Scan scan;
        std::string expected;
    };
    // Keys without a character come back as two characters, a zero and the scan code. The braced
    // lists keep that leading zero, which a plain string literal would treat as its end.
    const Case cases[] = {
        {Scan::A, "a"},
        {Scan::Enter, "\r"},
        {Scan::F2, std::string{'\0', '\x3C'}},  // its trap is off: the key comes through
        {Scan::Left, std::string{'\0', '\x4B'}},
    };
    for (const Case& c : cases) {
        press(c.scan);
        EXPECT_EQ(keys.read_key(), c.expected) << "scan " << static_cast<int>(c.scan);
    }
    // With the ring empty, read_key must return at once; a version that waited for a key would use
    // up virtual time here.
    const std::uint64_t before = machine.now();
    EXPECT_EQ(keys.read_key(), "");
    EXPECT_LT(machine.now() - before, pc::clocks_from_ms(1));
}

TEST_F(TextKeys, InputLineEchoesAndEditsWithBackspace) {
    KeyScript script(machine);
    // The keys have to be scheduled before input_line is called, since that call returns only
    // after Enter. Backspace removes the "i", and Left adds nothing to the answer.
    script.type({Scan::H, Scan::I, Scan::Backspace, Scan::O, Scan::Left, Scan::Enter});
    screen.locate(3, 2);
    EXPECT_EQ(keys.input_line("Name"), "ho");
    EXPECT_EQ(row_trimmed(3), " Name? ho");
    EXPECT_EQ(screen.cursor_row(), 4);
    EXPECT_EQ(screen.cursor_column(), 1);
}

TEST_F(TextKeys, InputLineStayOnLineAndEmptyPrompt) {
    KeyScript script(machine);
    // Backspace on an empty answer must not eat into the "? " before it. That mark starts at
    // column 30, so "? 3" fills columns 30 to 32 and the cursor stays at 33.
    script.type({Scan::Backspace, Scan::K3, Scan::Enter});
    screen.locate(24, 30);
    EXPECT_EQ(keys.input_line("", true), "3");
    EXPECT_EQ(row_trimmed(24).substr(29), "? 3");
    EXPECT_EQ(screen.cursor_row(), 24);
    EXPECT_EQ(screen.cursor_column(), 33);
}

TEST_F(TextKeys, InputLineKeepsAtMost255Characters) {
    KeyScript script(machine);
    script.type(std::vector<Scan>(300, Scan::X));
    // This second call counts from the same present moment, so Enter is stamped 50 ms, earlier
    // than most of the X keys. The script fires in list order, however, so Enter still goes down
    // only after the last X is released.
    script.type({Scan::Enter});
    screen.set_graphics_mode(services::ScreenMode::Text80);
    // The 45 surplus characters are dropped, and Enter is still accepted when the line is full.
    EXPECT_EQ(keys.input_line("", true), std::string(255, 'x'));
}

TEST_F(TextKeys, TrappedKeyDuringAnAnswerRunsItsHandlerAfterEnter) {
    bool returned = false;
    // `returned` is captured by reference, so the log shows whether the handler ran inside
    // input_line or after it.
    keys.bind_trap(3, [&] {
        log.push_back("F3 at row " + std::to_string(screen.cursor_row()) +
                      (returned ? " after return" : " before return"));
    });
    keys.trap_key(3, Trap::On);
    KeyScript script(machine);
    // Both F3 presses fall in the middle of the answer, yet they leave no character in it and
    // count as one event.
    script.type({Scan::Y, Scan::F3, Scan::F3, Scan::E, Scan::Enter});
    screen.locate(5, 1);
    const std::string answer = keys.input_line("Go on");
    returned = true;
    EXPECT_EQ(answer, "ye");
    // Once, after the answer's new line, before input_line returns.
    EXPECT_EQ(log, (std::vector<std::string>{"F3 at row 6 before return"}));
}

TEST_F(TextKeys, PressesWhileOnCountOnceAndNeverReachTheRing) {
    log_trap(1, "F1");
    keys.trap_key(1, Trap::On);
    press(Scan::F1);
    press(Scan::F1);
    press(Scan::F1);
    EXPECT_TRUE(log.empty());  // handlers run only at check points
    // This call is the check point: it runs the handler and still finds no key, so none of the
    // three presses went to the ring.
    EXPECT_EQ(keys.read_key(), "");
    EXPECT_EQ(log, (std::vector<std::string>{"F1"}));
    screen.locate(1, 1);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TextKeys, OffStopAndOn) {
    log_trap(services::kTrapUp, "up");
    // Stop keeps a press until on; off drops it; a key whose trap is off reaches the ring.
    keys.trap_key(services::kTrapUp, Trap::Stop);
    press(Scan::Up);
    screen.locate(1, 1);
    EXPECT_TRUE(log.empty());
    keys.trap_key(services::kTrapUp, Trap::On);  // delivered at the next check point
    EXPECT_TRUE(log.empty());
    screen.locate(1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"up"}));

    keys.trap_key(services::kTrapUp, Trap::Stop);
    press(Scan::Up);
    // Off forgets the press remembered under Stop, so switching on again brings nothing back.
    keys.trap_key(services::kTrapUp, Trap::Off);
    keys.trap_key(services::kTrapUp, Trap::On);
    screen.locate(1, 1);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(keys.read_key(), "");

    keys.trap_key(services::kTrapUp, Trap::Off);
    press(Scan::Up);
    EXPECT_EQ(keys.read_key(), std::string({'\0', '\x48'}));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TextKeys, HandlerIsHeldWhileRunningAndRunsOnceMoreAfter) {
    int depth = 0;
    int runs = 0;
    keys.bind_trap(services::kTrapLeft, [&] {
        ++runs;
        ++depth;
        log.push_back("left");
        EXPECT_EQ(depth, 1) << "handler ran inside itself";
        // Only the first run presses keys; otherwise each run would leave another Left pending and
        // the handler would be called again without end.
        if (runs == 1) {
            press(Scan::Left);  // pressed while it runs
            press(Scan::Left);
            press(Scan::F5);      // another trap's handler must not interleave
            // Left and F5 are both pending here, but neither may run until this handler returns.
            // "left done" must therefore directly follow the first "left" in the log.
            screen.locate(1, 1);  // nested check points run nothing
            log.push_back("left done");
        }
        --depth;
    });
    log_trap(5, "F5");
    keys.trap_key(services::kTrapLeft, Trap::On);
    keys.trap_key(5, Trap::On);
    press(Scan::Left);
    screen.locate(1, 1);
    EXPECT_EQ(runs, 2);
    // The second Left press came before F5, so it runs first.
    EXPECT_EQ(log, (std::vector<std::string>{"left", "left done", "left", "F5"}));
}

TEST_F(TextKeys, PendingKeysRunInTheOrderTheyWerePressed) {
    log_trap(1, "F1");
    log_trap(services::kTrapRight, "right");
    log_trap(services::kTrapDown, "down");
    // The traps are bound and switched on in the order F1, right, down, the reverse of the presses
    // below, so the log cannot come out right by following the order of binding.
    for (int n : {1, services::kTrapRight, services::kTrapDown}) keys.trap_key(n, Trap::On);
    press(Scan::Down);
    press(Scan::Right);
    press(Scan::F1);
    press(Scan::Down);  // already pending: keeps its place
    screen.locate(1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "right", "F1"}));
}

TEST_F(TextKeys, AutoRepeatOfAHeldKeyCountsOnce) {
    log_trap(services::kTrapRight, "right");
    keys.trap_key(services::kTrapRight, Trap::Stop);
    machine.keyboard.press(Scan::Right, machine.now());
    // The key is held long enough to repeat several times, all while the trap is stopped; together
    // with the first press that still makes one event.
    machine.advance(pc::kRepeatDelayClocks + 5 * pc::kRepeatPeriodClocks);
    machine.keyboard.release(Scan::Right, machine.now());
    keys.trap_key(services::kTrapRight, Trap::On);
    screen.locate(1, 1);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(keys.read_key(), "");

    // With the trap on, each repeat is a new event once the handler has run.
    keys.trap_key(services::kTrapRight, Trap::On);
    machine.keyboard.press(Scan::Right, machine.now());
    for (int i = 0; i < 3; ++i) {
        // The first pass delivers the press itself, and the next two deliver the repeats that came
        // up during the wait before them. With the one entry from above that makes 4; the repeat
        // after the last wait meets no check point.
        screen.locate(1, 1);
        machine.advance(pc::kRepeatDelayClocks + pc::kRepeatPeriodClocks / 2);
    }
    machine.keyboard.release(Scan::Right, machine.now());
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(TextKeys, TrapNumbersOutside1To14EndTheProgram) {
    for (int n : {0, 15, -1}) {
        // exit_status gives the status the program ended with, or -1 if the call returned, so the
        // -1 below shows that 14 is still accepted.
        EXPECT_EQ(exit_status([&] { keys.trap_key(n, Trap::On); }), 1) << n;
        EXPECT_EQ(exit_status([&] { keys.bind_trap(n, [] {}); }), 1) << n;
    }
    EXPECT_EQ(exit_status([&] { keys.trap_key(14, Trap::On); }), -1);
}

}  // namespace
