// Choosing the model's key by the character a key types.
#include "host/live/keyboard_layout.h"

#include "host/base/key_names.h"

namespace host {

std::optional<pc::Scan> model_key(std::optional<char32_t> typed,
                                  std::optional<pc::Scan> by_position) {
    // Space, Enter, Tab and the like are at the same place on every layout.
    if (!typed || *typed <= U' ' || *typed > U'~') return by_position;
    const char c = static_cast<char>(*typed);
    const bool capital = c >= 'A' && c <= 'Z';
    if (auto k = key_for_char(c); k && (!k->shift || capital)) return k->scan;
    return by_position;
}

}  // namespace host
