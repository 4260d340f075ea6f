// DOS console calls: key input with the extended-key protocol, waiting, output, time and exit.
#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"

namespace {

// Presses a key at a chosen retrace, as a host hands over input.
class KeyAtRetrace : public pc::Host {
  public:
    KeyAtRetrace(int retrace, pc::Scan key) : retrace_(retrace), key_(key) {}
    void on_retrace(pc::Machine& m) override {
        // The count goes on rising past the chosen retrace, so the equality test lets the key
        // through exactly once. With retrace 3, the first two calls only count.
        if (++count == retrace_) {
            m.keyboard.press(key_, m.now());
            m.keyboard.release(key_, m.now());
        }
    }
    int count = 0;

  private:
    int retrace_;
    pc::Scan key_;
};

TEST(Dos, ExtendedKeyReadsAsZeroThenScan) {
    pc::NullHost host;
    pc::Machine m({}, host);
    EXPECT_EQ(m.dos.direct_input(), -1);
    for (pc::Scan s : {pc::Scan::Ins, pc::Scan::R, pc::Scan::F3}) {
        m.keyboard.press(s, m.now());
        m.keyboard.release(s, m.now());
    }
    // Ins has no character, so it takes two calls: 0, then its scan code 0x52. R then gives a
    // plain 'r' in one call, and F3 is split again into 0 and 0x3D.
    EXPECT_EQ(m.dos.direct_input(), 0);
    EXPECT_EQ(m.dos.direct_input(), 0x52);
    EXPECT_EQ(m.dos.wait_input(), 'r');
    EXPECT_EQ(m.dos.wait_input(), 0);
    EXPECT_EQ(m.dos.direct_input(), 0x3D);  // the two calls share the pending scan code
    EXPECT_EQ(m.dos.direct_input(), -1);
}

TEST(Dos, WaitInputPassesTimeUntilAKeyComes) {
    KeyAtRetrace host(3, pc::Scan::Esc);
    pc::Machine m({}, host);
    EXPECT_EQ(m.dos.wait_input(), 27);
    EXPECT_EQ(host.count, 3);
    EXPECT_EQ(m.now(), 224 * pc::kClocksPerLine + 2 * pc::kClocksPerFrame);
}

TEST(Dos, OutputGoesToTheSinkAndCosts) {
    pc::NullHost host;
    pc::Machine m({}, host);
    std::string out;
    m.dos.set_sink([&](char c) { out += c; });
    const std::uint64_t t0 = m.now();
    m.dos.write_string("ok\r\n");
    EXPECT_EQ(out, "ok\r\n");
    // Carriage return and line feed count like any other character: four characters, four call
    // charges.
    EXPECT_EQ(m.now() - t0, 4 * pc::kWorkCosts.bios_call);
}

TEST(Dos, TimeAndExit) {
    pc::NullHost host;
    pc::Machine m({pc::StartMode::Colour80, 12 * 3600 + 34 * 60 + 56, 1.0}, host);
    const pc::TimeOfDay t = m.dos.get_time();
    EXPECT_EQ((std::array{t.hours, t.minutes, t.seconds}), (std::array{12, 34, 56}));
    try {
        m.dos.exit(3);
        // Reached only if exit returns; it has to leave by throwing ProgramExit, which carries the
        // status.
        FAIL() << "exit returned";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.status, 3);
    }
}

}  // namespace
