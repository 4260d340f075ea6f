// Feeds arbitrary shape and music strings to their interpreters: each one draws, plays or ends
// the program with a message, within a bound of virtual time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/machine.h"
#include "services/draw.h"
#include "services/music.h"
#include "services/shape.h"
#include "services/variables.h"

namespace {

struct TimeUp {};

// Ends an input whose music would keep the machine busy past ten virtual minutes.
class BoundedHost final : public pc::Host {
  public:
    void on_retrace(pc::Machine& m) override {
        if (m.now() > kLimit) throw TimeUp{};
    }
    static constexpr std::uint64_t kLimit = pc::clocks_from_ms(10 * 60 * 1000);
};

constexpr std::size_t kMaxInput = 512;

}  // namespace

// First byte: bit 0 picks music over shapes. The rest is the string. The variables below get
// handles 0-4 in this order, so inputs can name them ("\x03\x04\x00" is the input itself).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxInput) return 0;
    BoundedHost host;
    pc::Machine machine(pc::MachineConfig{}, host);
    machine.video.set_mode(4);
    services::Context ctx(machine);
    services::Variables vars;
    services::Draw draw(ctx);
    services::Shapes shapes(ctx, draw, vars);
    services::Music music(ctx, vars);

    std::int16_t whole = 7;
    float single = 2.5F;
    double real = -1.5;
    std::string figure = "R3D2";
    std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    vars.ref(whole);
    vars.ref(single);
    vars.ref(real);
    vars.ref(figure);
    vars.ref(input);
    try {
        if (data[0] & 1) {
            music.play_music(input);
        } else {
            shapes.draw_shape(input);
        }
    } catch (const pc::ProgramExit& e) {
        if (e.status != 1) __builtin_trap();
    } catch (const TimeUp&) {
    }
    return 0;
}
