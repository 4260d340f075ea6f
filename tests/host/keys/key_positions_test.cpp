// One key vocabulary: the window's SDL scancodes and the page's KeyboardEvent.code reach the model
// as the same keys, each of which the scripts can name (so --record writes it); with the character
// a key types, the key that types it on the model's keyboard.
#include "host/keys/key_positions.h"

#include <gtest/gtest.h>

#include <set>

#include "host/base/key_names.h"

namespace {

using pc::Scan;

std::optional<Scan> scan_of(const std::optional<host::ModelKey>& k) {
    return k ? std::optional(k->scan) : std::nullopt;
}

TEST(KeyPositions, EveryKeyEitherPlatformSendsHasAScriptNameAndOnePlace) {
    std::set<std::string_view> codes;
    std::set<int> scancodes;
    for (const auto& k : host::key_positions()) {
        SCOPED_TRACE(k.code);
        EXPECT_TRUE(codes.insert(k.code).second) << "a page code twice";
        if (k.sdl != 0) {
            EXPECT_TRUE(scancodes.insert(k.sdl).second) << "an SDL scancode twice";
        }
        if (k.scan == Scan::None) continue;
        const auto name = host::key_name(k.scan);
        EXPECT_FALSE(name.empty()) << "a model key the scripts cannot name";
        EXPECT_EQ(host::key_from_name(name), k.scan);
        // Both hosts look the key up in the same row.
        EXPECT_EQ(host::key_at_code(k.code), &k);
        if (k.sdl != 0) {
            EXPECT_EQ(host::key_at_sdl(k.sdl), &k);
        }
        if (k.num_lock != 0) {
            EXPECT_TRUE(k.keypad) << "a digit for a key not on the keypad";
        }
    }
}

TEST(KeyPositions, KeysGoByTheCharacterTheyTypeElseByPositionTheSameOnBothPlatforms) {
    struct Case {
        const char* code;
        int sdl;         // the same key's SDL scancode
        char32_t typed;  // 0: the key types nothing
        std::optional<Scan> expected;
    };
    const Case cases[] = {
        // code, SDL scancode, typed, model key
        {"KeyZ", 29, U'y', Scan::Y},     // German: Y where a US keyboard has Z
        {"KeyY", 28, U'z', Scan::Z},     // German: Z where a US keyboard has Y
        {"KeyQ", 20, U'a', Scan::A},     // French: A where a US keyboard has Q
        {"KeyA", 4, U'A', Scan::A},      // a capital is its letter's key
        {"Digit1", 30, U'&', Scan::K1},  // French: '&' on the 1 key, typed only shifted here
        {"Semicolon", 51, U'\u00f6', Scan::Semicolon},  // German: a letter the model has not
        {"ArrowRight", 79, 0, Scan::Right},
        {"Insert", 73, 0, Scan::Ins},
        {"CapsLock", 57, 0, Scan::CapsLock},
        {"F9", 66, 0, Scan::F9},
        {"Pause", 72, 0, Scan::Pause},
        {"NumpadEnter", 88, 0, Scan::Enter},
        {"Numpad8", 96, 0, Scan::Up},     // the keypad's cursor keys without Num Lock
        {"Numpad8", 96, U'8', Scan::K8},  // and its digits with it
        {"NumpadDecimal", 99, U'.', Scan::Period},
        {"NumpadDecimal", 99, 0, Scan::Del},
        {"NumpadMultiply", 85, U'*',
         Scan::KeypadStar},  // the keypad's own keys, whatever they type
        {"NumpadSubtract", 86, U'-', Scan::KeypadMinus},
        {"NumpadAdd", 87, U'+', Scan::KeypadPlus},
        {"AltLeft", 226, 0, Scan::Alt},
        {"AltRight", 230, 0, std::nullopt},  // AltGr only chooses characters
        {"IntlBackslash", 100, U'<', Scan::Backslash},
        {"F11", 68, 0, std::nullopt},  // the hosts' own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto typed = c.typed ? std::optional(c.typed) : std::nullopt;
        EXPECT_EQ(scan_of(host::player_key(host::key_at_code(c.code), typed)), c.expected);
        EXPECT_EQ(scan_of(host::player_key(host::key_at_sdl(c.sdl), typed)), c.expected);
    }
    EXPECT_EQ(scan_of(host::player_key(host::key_at_code("NoSuchKey"), std::nullopt)),
              std::nullopt);
    // A key of no known place that types q
    EXPECT_EQ(scan_of(host::player_key(nullptr, U'q')), Scan::Q);
}

}  // namespace
