// Feeds arbitrary text to the script parser and plays what it accepts for a few virtual seconds
// into a program that reads every key: each one parses, plays or ends with a message.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/base/errors.h"
#include "host/script/script.h"
#include "host/script/script_player.h"
#include "pc/machine.h"

namespace {

struct Over {};  // the script ended or its time is up

class PlayingHost final : public pc::Host {
  public:
    explicit PlayingHost(host::ScriptPlayer& player) : player_(player) {}
    void on_retrace(pc::Machine& m) override {
        if (m.now() > kLimit) throw Over{};
        player_.on_retrace(m, pictures_);
        if (player_.done(m.now())) throw Over{};
    }
    static constexpr std::uint64_t kLimit = pc::clocks_from_ms(3000);

  private:
    host::ScriptPlayer& player_;
    host::PictureTap pictures_;
};

constexpr std::size_t kMaxInput = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = host::try_parse_script(text, "fuzz.txt");
    if (!parsed.value) {
        if (parsed.error.rfind("fuzz.txt:", 0) != 0) __builtin_trap();  // names file and line
        return 0;
    }
    // Pictures are files: the player is fed only scripts that neither write nor read one.
    const auto& commands = parsed.value->commands;
    if (std::any_of(commands.begin(), commands.end(), [](const host::Command& c) {
            return c.op == host::Op::Shot || c.op == host::Op::Compare;
        }))
        return 0;
    host::ScriptPlayer player(std::move(*parsed.value), false);
    PlayingHost playing(player);
    pc::Machine machine(pc::MachineConfig{}, playing);
    try {
        machine.video.set_mode(1);
        for (;;) {
            machine.idle();
            while (machine.keyboard.key_available()) machine.keyboard.read_key();
        }
    } catch (const Over&) {
    } catch (const host::RunEnd& e) {
        if (e.status != host::kStatusCheck) __builtin_trap();  // only a check may fail here
    }
    return 0;
}
