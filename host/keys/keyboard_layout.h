// The model's key for a key of the player's keyboard, whatever layout that keyboard has.
#pragma once

#include <optional>

#include "pc/scan_codes.h"

namespace host {

// The model's key for a character, and whether the model's Shift is let go while it goes down.
struct ModelKey {
    pc::Scan scan;
    bool shift_up = false;
    bool operator==(const ModelKey&) const = default;
};

// A key that types a character reaches the game as the key that types the same character on the
// model's (US) keyboard: the key that types it without Shift, for a capital that letter's key, and
// with `shift_held` (the player holds Shift) also a key that types it with Shift. A character the
// model types only without Shift that the layout types with Shift held ('3' on a French keyboard)
// is typed with the model's Shift let go (`shift_up`). A character the model types only with Shift
// typed without it ('&' on a French keyboard), one it has not ('ö'), and keys that type nothing go
// by position: `by_position`, the model's key at the same place. `typed` is what the host's layout
// gives for the key with the modifiers held (none when nothing).
std::optional<ModelKey> model_key(std::optional<char32_t> typed,
                                  std::optional<pc::Scan> by_position, bool shift_held = false);

}  // namespace host
