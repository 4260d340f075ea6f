// The keys of the player's keyboard by their position, as the window (SDL scancodes) and the page
// (KeyboardEvent.code) name them: one table, so that the window and the page hand the model the same keys.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "host/keys/keyboard_layout.h"
#include "pc/scan_codes.h"

namespace host {

struct KeyPosition {
    std::string_view code;  // the page's KeyboardEvent.code
    int sdl;                // the window's SDL scancode (its USB usage number); 0: SDL has none
    pc::Scan scan;          // the model's key at that place; None: a key that reaches no game
    bool keypad;            // a keypad key: its place, or with the player's Num Lock its digit
    char num_lock;          // what a keypad key types with Num Lock on ('7', '.'); 0: nothing
};

// Looked up by the page's code or the window's scancode; null for a key the model has no place for.
const KeyPosition* key_at_code(std::string_view code);
const KeyPosition* key_at_sdl(int scancode);

// The model's key for a player's key at `at` (null: unknown) that types `typed` (none: nothing), by
// the character it types or else by its place (host::model_key). A keypad key is its place (the
// PC's keypad is its cursor keys) unless it types its digit or point: the player's Num Lock is on.
// With `shift_held` (the player holds Shift) as host::model_key has it.
std::optional<ModelKey> player_key(const KeyPosition* at, std::optional<char32_t> typed,
                                   bool shift_held = false);

// Every row, for the tests that tie the two platforms and the script names together.
std::span<const KeyPosition> key_positions();

}  // namespace host
