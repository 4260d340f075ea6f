// Keyboard primitives: the BIOS key buffer and the DOS console input calls.
#include "rampartsmash/game.h"

namespace rampartsmash {

namespace {
constexpr std::uint16_t kBiosSegment = 0x0040;
}  // namespace

void Game::flush_keyboard() {
    machine_.poke16(kBiosSegment, pc::bda::kKbdTail,
                    machine_.peek16(kBiosSegment, pc::bda::kKbdHead));
}

std::uint8_t Game::poll_key() {
    const int c = machine_.dos.direct_input();
    kept_key = c < 0 ? 0 : static_cast<std::uint8_t>(c);
    return kept_key;
}

std::uint8_t Game::wait_key() {
    if (kept_key != 0) {
        const std::uint8_t k = kept_key;
        kept_key = 0;
        return k;
    }
    return machine_.dos.wait_input();
}

}  // namespace rampartsmash
