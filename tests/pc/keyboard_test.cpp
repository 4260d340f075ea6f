// Our BIOS keyboard handler: translation, the ring, shift and toggle flags, repeat and the hook.
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace {

using pc::Scan;

// Each test gets its own fixture, so flags, ring and held keys start from power-on. The host is
// declared before the machine because members are built in that order and the machine is
// constructed with it.
struct KeyboardTest : ::testing::Test {
    pc::NullHost host;
    pc::Machine m{{}, host};

    // No time is advanced between the press and the release, so a tap leaves no room for a repeat.
    void tap(Scan s) {
        m.keyboard.press(s, m.now());
        m.keyboard.release(s, m.now());
    }
    // Takes the words out oldest first until the ring is empty, so a later call returns only what
    // has arrived since.
    std::vector<std::uint16_t> drain() {
        std::vector<std::uint16_t> keys;
        while (m.keyboard.key_available()) keys.push_back(m.keyboard.read_key());
        return keys;
    }
    // Both flag bytes are read from the BIOS data area, where a program would look, and not from
    // the keyboard object.
    std::uint8_t flags() const { return m.bios.read8(pc::bda::kKbdFlags); }
    std::uint8_t flags2() const { return m.bios.read8(pc::bda::kKbdFlags2); }
};

TEST_F(KeyboardTest, TranslatesKeysIntoScanAndCharacterWords) {
    struct Case {
        std::vector<Scan> held;
        Scan key;
        std::uint16_t word;
    };
    // The high byte of a word is the scan code and the low byte the character: 0x1E61 is scan 0x1E
    // with 'a' (0x61). Keys without a character, such as the arrows, have 0 in the low byte.
    const Case cases[] = {
        {{}, Scan::A, 0x1E61},
        {{Scan::LShift}, Scan::A, 0x1E41},
        {{Scan::RShift}, Scan::K1, 0x0221},
        {{Scan::Ctrl}, Scan::C, 0x2E03},
        {{}, Scan::Enter, 0x1C0D},
        {{}, Scan::Esc, 0x011B},
        {{}, Scan::Space, 0x3920},
        {{}, Scan::Up, 0x4800},
        {{}, Scan::Left, 0x4B00},
        {{}, Scan::F1, 0x3B00},
        {{}, Scan::F10, 0x4400},
        {{}, Scan::Ins, 0x5200},
        {{}, Scan::Del, 0x5300},
        {{}, Scan::PgDn, 0x5100},
        {{Scan::LShift}, Scan::Home, 0x4737},  // shift gives the keypad digit
    };
    for (const Case& c : cases) {
        // The held keys go down before the tap and come up after it, so their flags are in force
        // when the key is translated. They put no word of their own in the ring, which is why one
        // word is expected per row.
        for (Scan h : c.held) m.keyboard.press(h, m.now());
        tap(c.key);
        for (Scan h : c.held) m.keyboard.release(h, m.now());
        EXPECT_EQ(drain(), std::vector<std::uint16_t>{c.word})
            << "scan " << static_cast<int>(c.key) << " with " << c.held.size() << " held";
        m.bios.write8(pc::bda::kKbdFlags, 0);  // undo the Ins toggle
    }
}

// The lock is set by writing the flag byte, with no key pressed, so translation has to go by what
// is in memory. U gives 'U' (0x55), the digit stays '1' (0x31), and Shift with the lock gives 'u'
// (0x75).
TEST_F(KeyboardTest, CapsLockInvertsShiftForLettersOnly) {
    m.bios.write8(pc::bda::kKbdFlags, pc::kbd_flag::kCapsLock);  // as a game forces it
    tap(Scan::U);
    tap(Scan::K1);
    m.keyboard.press(Scan::LShift, m.now());
    tap(Scan::U);
    m.keyboard.release(Scan::LShift, m.now());
    EXPECT_EQ(drain(), (std::vector<std::uint16_t>{0x1655, 0x0231, 0x1675}));
}

// Seventeen letters are tapped and nothing is read meanwhile. When the ring is full the new key is
// dropped and the oldest ones stay, so Q is still at the front.
TEST_F(KeyboardTest, FullRingDropsFurtherKeys) {
    const Scan letters[] = {Scan::Q, Scan::W, Scan::E, Scan::R, Scan::T, Scan::Y,
                            Scan::U, Scan::I, Scan::O, Scan::P, Scan::A, Scan::S,
                            Scan::D, Scan::F, Scan::G, Scan::H, Scan::J};
    for (Scan s : letters) tap(s);
    const std::vector<std::uint16_t> keys = drain();
    ASSERT_EQ(keys.size(), 15u);  // 16 slots, one always free
    EXPECT_EQ(keys.front(), 0x1071);
    EXPECT_EQ(keys.back(), 0x2267);  // G; H and J were lost
    // The ring wraps around its end and goes on working.
    tap(Scan::Z);
    // Fifteen two-byte words from 0x1E leave head and tail at 0x3C, the last slot. Z fills that
    // slot and sends the tail back to 0x1E.
    EXPECT_EQ(drain(), std::vector<std::uint16_t>{0x2C7A});
}

TEST_F(KeyboardTest, ShiftKeysSetAndClearTheirBits) {
    m.keyboard.press(Scan::LShift, m.now());
    m.keyboard.press(Scan::Ctrl, m.now());
    EXPECT_EQ(flags(), pc::kbd_flag::kLeftShift | pc::kbd_flag::kCtrl);
    m.keyboard.release(Scan::LShift, m.now());
    m.keyboard.press(Scan::Alt, m.now());
    m.keyboard.press(Scan::RShift, m.now());
    EXPECT_EQ(flags(), pc::kbd_flag::kCtrl | pc::kbd_flag::kAlt | pc::kbd_flag::kRightShift);
    // Ctrl, Alt and the right Shift are still down here, and letting go of all keys has to clear
    // their bits as single releases would.
    m.keyboard.release_all(m.now());
    EXPECT_EQ(flags(), 0);
    EXPECT_TRUE(drain().empty());
}

// The first flag byte keeps the toggled state, which changes on the press and outlasts the
// release. The second shows only whether the key is down now.
TEST_F(KeyboardTest, CapsLockAndInsToggleOnceAndShowWhileHeld) {
    m.keyboard.press(Scan::CapsLock, m.now());
    EXPECT_EQ(flags(), pc::kbd_flag::kCapsLock);
    EXPECT_EQ(flags2(), pc::kbd_flag2::kCapsLockHeld);
    m.keyboard.press(Scan::Ins, m.now());
    EXPECT_EQ(flags(), pc::kbd_flag::kCapsLock | pc::kbd_flag::kInsert);
    EXPECT_EQ(flags2(), pc::kbd_flag2::kCapsLockHeld | pc::kbd_flag2::kInsHeld);
    m.advance(pc::kRepeatDelayClocks + 3 * pc::kRepeatPeriodClocks);  // Ins repeats
    EXPECT_EQ(flags(), pc::kbd_flag::kCapsLock | pc::kbd_flag::kInsert);
    m.keyboard.release(Scan::CapsLock, m.now());
    EXPECT_EQ(flags2(), pc::kbd_flag2::kInsHeld);
    m.keyboard.release(Scan::Ins, m.now());
    EXPECT_EQ(flags2(), 0);
    // Repeats come at the end of the delay and after each of the three periods, which makes four.
    // Caps Lock adds no word.
    EXPECT_EQ(drain(), std::vector<std::uint16_t>(5, 0x5200));  // the press and four repeats
    // A second press of each key, after its release, turns its toggle off again.
    tap(Scan::CapsLock);
    tap(Scan::Ins);
    EXPECT_EQ(flags(), 0);
}

// With Num Lock on, the key keeps its scan code 0x52 but carries the character '0' (0x30).
TEST_F(KeyboardTest, NumLockMakesTheInsKeyADigit) {
    tap(Scan::NumLock);
    tap(Scan::Ins);
    EXPECT_EQ(flags(), pc::kbd_flag::kNumLock);  // Insert not toggled
    EXPECT_EQ(drain(), std::vector<std::uint16_t>{0x5230});
}

// The first repeat is due exactly at the end of the delay and not a clock sooner. The ring is
// drained at each check, so each count covers only the words since the last one: the press, the
// first repeat, then ten periods' worth.
TEST_F(KeyboardTest, HeldKeyRepeatsAtTheTypematicRate) {
    m.keyboard.press(Scan::Left, m.now());
    const std::uint64_t t0 = m.now();
    m.advance_to(t0 + pc::kRepeatDelayClocks - 1);
    EXPECT_EQ(drain().size(), 1u);
    m.advance_to(t0 + pc::kRepeatDelayClocks);
    EXPECT_EQ(drain().size(), 1u);
    m.advance_to(t0 + pc::kRepeatDelayClocks + 10 * pc::kRepeatPeriodClocks);
    EXPECT_EQ(drain().size(), 10u);
    m.keyboard.release(Scan::Left, m.now());
    m.advance(pc::kTimerHz);
    EXPECT_TRUE(drain().empty());
}

// A stays down but stops repeating once B is pressed, so the delay ends with one more B and no A.
TEST_F(KeyboardTest, OnlyTheLastPressedKeyRepeatsAndShiftsNever) {
    m.keyboard.press(Scan::A, m.now());
    m.keyboard.press(Scan::B, m.now());
    m.advance(pc::kRepeatDelayClocks);
    EXPECT_EQ(drain(), (std::vector<std::uint16_t>{0x1E61, 0x3062, 0x3062}));
    m.keyboard.press(Scan::LShift, m.now());  // stops B repeating, does not repeat itself
    m.advance(pc::kTimerHz);
    EXPECT_TRUE(drain().empty());
    // The largest time stands for no repeat being due.
    EXPECT_EQ(m.keyboard.next_repeat(), UINT64_MAX);
}

TEST_F(KeyboardTest, HookSeesEveryMakeAndCanConsumeIt) {
    std::vector<std::pair<Scan, bool>> seen;
    // Returning true consumes the key, so no word for it reaches the ring. The second argument
    // tells a repeat from a first press.
    m.keyboard.set_hook([&](Scan s, bool repeat) {
        seen.emplace_back(s, repeat);
        return s == Scan::F1;
    });
    m.keyboard.press(Scan::F1, m.now());
    m.advance(pc::kRepeatDelayClocks);
    m.keyboard.release(Scan::F1, m.now());
    tap(Scan::CapsLock);
    tap(Scan::X);
    // F1 goes on repeating although the hook took its first press, and releases are not reported.
    EXPECT_EQ(seen,
              (std::vector<std::pair<Scan, bool>>{
                  {Scan::F1, false}, {Scan::F1, true}, {Scan::CapsLock, false}, {Scan::X, false}}));
    EXPECT_EQ(drain(), std::vector<std::uint16_t>{0x2D58});  // F1 taken; flags kept for Caps Lock
}

// The hold state: entered by Pause or Ctrl+Num Lock, ended and lost by the next key that is not a
// shift or lock key; shift and lock keys keep their flags meanwhile and reach no hook or ring.
TEST_F(KeyboardTest, PauseHoldsUntilTheNextKeyWhichIsLost) {
    struct Case {
        std::vector<Scan> enter;   // held down in turn, then let go
        std::vector<Scan> during;  // tapped while holding
        bool still_holding;
        std::uint8_t flags;  // 0040:0017 after
    };
    // The last two rows show that lock and shift keys neither end the hold nor are lost: Caps Lock
    // is set in both, and only Enter ends it.
    const Case cases[] = {
        {{Scan::Pause}, {Scan::A}, false, 0},
        {{Scan::Pause}, {Scan::Pause}, false, 0},
        {{Scan::Pause}, {Scan::F1}, false, 0},
        {{Scan::Ctrl, Scan::NumLock}, {Scan::Space}, false, 0},  // Num Lock not toggled
        {{Scan::Pause}, {Scan::LShift, Scan::CapsLock}, true, pc::kbd_flag::kCapsLock},
        {{Scan::Pause}, {Scan::CapsLock, Scan::Enter}, false, pc::kbd_flag::kCapsLock},
    };
    int hooked = 0;
    m.keyboard.set_hook([&](Scan, bool) {
        ++hooked;
        return false;
    });
    for (const Case& c : cases) {
        for (Scan s : c.enter) m.keyboard.press(s, m.now());
        // Letting go of the keys that began the hold must not end it, as the next check requires.
        for (Scan s : c.enter) m.keyboard.release(s, m.now());
        EXPECT_TRUE(m.keyboard.holding());
        for (Scan s : c.during) tap(s);
        EXPECT_EQ(m.keyboard.holding(), c.still_holding) << c.during.size() << " keys";
        EXPECT_EQ(flags(), c.flags);
        EXPECT_TRUE(drain().empty());
        // A row that is still holding is ended with Esc, which is itself lost, so the next row
        // starts from normal running. The flag byte is then cleared, or Caps Lock would carry
        // over.
        if (m.keyboard.holding()) tap(Scan::Esc);
        m.bios.write8(pc::bda::kKbdFlags, 0);
    }
    EXPECT_EQ(hooked, 1);  // only Ctrl, before the hold began
    // After the last hold a key is translated and stored as usual.
    tap(Scan::B);
    EXPECT_EQ(drain(), std::vector<std::uint16_t>{0x3062});
}

TEST_F(KeyboardTest, GameWritesToHeadAndTailTakeEffect) {
    tap(Scan::A);
    tap(Scan::B);
    // Emptying the ring by copying the tail's low byte into the head.
    m.poke(0x40, pc::bda::kKbdHead, m.peek(0x40, pc::bda::kKbdTail));
    // The ring is empty when head equals tail. Copying the low byte is enough because both
    // pointers stay below 0x100, so their high bytes are equal.
    EXPECT_FALSE(m.keyboard.key_available());
    tap(Scan::C);
    // Peeking leaves the word in the ring, so the drain after it still finds it.
    EXPECT_EQ(m.keyboard.peek_key(), 0x2E63);
    EXPECT_EQ(drain(), std::vector<std::uint16_t>{0x2E63});
    // Reading from an empty ring returns 0 at once and does not wait for a key.
    EXPECT_EQ(m.keyboard.read_key(), 0);
}

}  // namespace
