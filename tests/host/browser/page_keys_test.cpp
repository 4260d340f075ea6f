// A page's key events as model keys: the position table, and with the character a key types, the
// key that types it on the model's keyboard.
#include "host/browser/page_keys.h"

#include <gtest/gtest.h>

#include "host/live/keyboard_layout.h"

namespace {

using pc::Scan;

TEST(PageKeys, KeysGoByTheCharacterTheyTypeElseByPosition) {
    struct Case {
        const char* code;
        char32_t typed;  // 0: the key types nothing
        std::optional<Scan> expected;
    };
    const Case cases[] = {
        // code, typed, model key
        {"KeyZ", U'y', Scan::Y},     // German: Y where a US keyboard has Z
        {"KeyY", U'z', Scan::Z},     // German: Z where a US keyboard has Y
        {"KeyQ", U'a', Scan::A},     // French: A where a US keyboard has Q
        {"KeyA", U'A', Scan::A},     // a capital is its letter's key
        {"Digit1", U'&', Scan::K1},  // French: '&' on the 1 key, typed only shifted here
        {"Semicolon", U'\u00f6', Scan::Semicolon},  // German: a letter the model has not
        {"ArrowRight", 0, Scan::Right},
        {"Insert", 0, Scan::Ins},
        {"CapsLock", 0, Scan::CapsLock},
        {"F9", 0, Scan::F9},
        {"NumpadEnter", 0, Scan::Enter},
        {"Numpad8", 0, Scan::Up},  // the keypad's cursor keys without Num Lock
        {"AltLeft", 0, Scan::Alt},
        {"AltRight", 0, std::nullopt},  // AltGr only chooses characters
        {"F11", 0, std::nullopt},       // the browser's own
        {"NoSuchKey", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto typed = c.typed ? std::optional(c.typed) : std::nullopt;
        EXPECT_EQ(host::model_key(typed, host::scan_of_code(c.code)), c.expected) << c.code;
    }
}

}  // namespace
