// Keyboard services: reading the key ring, typed answers, and the key traps with their handlers.
#include "services/keys.h"

#include <utility>

#include "pc/flag_scope.h"
#include "services/errors.h"
#include "services/screen.h"

namespace services {

namespace {

// Scan code of each trapped key, in trap-number order (trap n is entry n - 1).
constexpr std::array<pc::Scan, 14> kTrapScans{
    pc::Scan::F1, pc::Scan::F2,   pc::Scan::F3,    pc::Scan::F4,   pc::Scan::F5,
    pc::Scan::F6, pc::Scan::F7,   pc::Scan::F8,    pc::Scan::F9,   pc::Scan::F10,
    pc::Scan::Up, pc::Scan::Left, pc::Scan::Right, pc::Scan::Down,
};

constexpr std::size_t kMaxAnswer = 255;
constexpr char kEnter = 13;
constexpr char kBackspace = 8;

int trap_of(pc::Scan s) {
    for (std::size_t i = 0; i < kTrapScans.size(); ++i)
        if (kTrapScans[i] == s) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace

Keys::Keys(Context& ctx, Screen& screen) : ctx_(ctx), screen_(screen) {
    ctx_.machine.keyboard.set_hook([this](pc::Scan s, bool) { return on_key(s); });
    ctx_.check_point = [this] { check_point(); };
}

Keys::~Keys() {
    ctx_.machine.keyboard.set_hook(nullptr);
    ctx_.check_point = nullptr;
}

// Every press and repeat of a key passes here before the BIOS stores it.
bool Keys::on_key(pc::Scan s) {
    const int n = trap_of(s);
    if (n == 0) return false;
    TrapSlot& slot = traps_[static_cast<std::size_t>(n)];
    if (slot.state == Trap::Off) return false;
    if (!slot.pending) {
        slot.pending = true;
        slot.arrival = ++arrivals_;
    }
    to_run_ = true;
    return true;
}

std::string Keys::read_key() {
    ctx_.enter();
    const std::uint16_t word = ctx_.machine.keyboard.read_key();
    if (word == 0) return "";
    const auto c = static_cast<char>(word & 0xFF);
    if (c != 0) return std::string(1, c);
    return std::string{'\0', static_cast<char>(word >> 8)};
}

std::string Keys::input_line(std::string_view prompt, bool stay_on_line) {
    ctx_.enter();
    std::string answer;
    {
        pc::FlagScope collecting(in_input_);
        screen_.print_text({prompt, "? "}, End::Stay);
        pc::Machine& m = ctx_.machine;
        for (;;) {
            while (!m.keyboard.key_available()) m.idle();
            const auto c = static_cast<char>(m.keyboard.read_key() & 0xFF);
            if (c == kEnter) break;
            if (c == kBackspace) {
                if (!answer.empty()) {
                    answer.pop_back();
                    screen_.back_char();
                }
            } else if (static_cast<unsigned char>(c) >= 32 && c != 127 &&
                       answer.size() < kMaxAnswer) {
                answer += c;
                screen_.put_char(c);
            }
        }
        if (!stay_on_line) screen_.new_line();
    }
    check_point();  // keys trapped while typing
    return answer;
}

void Keys::bind_trap(int key, std::function<void()> handler) {
    ctx_.enter();
    if (key < 1 || key > 14) fail(ctx_, kIllegalFunctionCall);
    traps_[static_cast<std::size_t>(key)].handler = std::move(handler);
}

void Keys::trap_key(int key, Trap state) {
    ctx_.enter();
    if (key < 1 || key > 14) fail(ctx_, kIllegalFunctionCall);
    TrapSlot& slot = traps_[static_cast<std::size_t>(key)];
    slot.state = state;
    if (state == Trap::Off) slot.pending = false;
    if (state == Trap::On && slot.pending) to_run_ = true;
}

// The earliest pending press of a trap that is on runs its handler; until none is left. A trap
// whose handler is running is held by running_, so presses meanwhile wait for the next round.
void Keys::check_point() {
    if (in_input_ || running_ || !to_run_) return;
    for (;;) {
        TrapSlot* next = nullptr;
        for (std::size_t n = 1; n < traps_.size(); ++n) {
            TrapSlot& slot = traps_[n];
            if (slot.pending && slot.state == Trap::On && (!next || slot.arrival < next->arrival))
                next = &slot;
        }
        if (!next) {
            to_run_ = false;
            return;
        }
        next->pending = false;
        if (!next->handler) continue;
        const std::function<void()> handler = next->handler;  // the handler may bind anew
        pc::FlagScope running(running_);
        handler();
    }
}

}  // namespace services
