// Choosing the model's key by the character a key types.
#include "host/keys/keyboard_layout.h"

#include "host/base/key_names.h"

namespace host {

std::optional<ModelKey> model_key(std::optional<char32_t> typed,
                                  std::optional<pc::Scan> by_position, bool shift_held) {
    const auto at_position = [&]() -> std::optional<ModelKey> {
        if (!by_position) return std::nullopt;
        return ModelKey{*by_position};
    };
    // Space, Enter, Tab and the like are at the same place on every layout.
    if (!typed || *typed <= U' ' || *typed > U'~') return at_position();
    const char c = static_cast<char>(*typed);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const auto k = key_for_char(c);
    if (!k) return at_position();
    // The case of a letter is the model's Shift and Caps Lock to give, as the player's are.
    if (letter) return ModelKey{k->scan};
    if (!k->shift) return ModelKey{k->scan, shift_held};
    if (shift_held) return ModelKey{k->scan};
    return at_position();
}

}  // namespace host
