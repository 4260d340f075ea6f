// The model's key for a key of the player's keyboard, whatever layout that keyboard has.
#pragma once

#include <optional>

#include "pc/scan_codes.h"

namespace host {

// A key that types a character reaches the game as the key that types the same character on the
// model's (US) keyboard: the key that types it without Shift, or for a capital that letter's key.
// A character the model types only with Shift ('!' on the 1 key), one it has not ('ö'), and keys
// that type nothing go by position: `by_position`, the model's key at the same place.
// `typed` is what the host's layout gives for the key, with or without Shift (none when nothing).
std::optional<pc::Scan> model_key(std::optional<char32_t> typed,
                                  std::optional<pc::Scan> by_position);

}  // namespace host
