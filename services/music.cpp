// The music-string interpreter and the note queue, played through timer channel 2 and port 61h.
#include "services/music.h"

#include <algorithm>
#include <array>

#include "services/errors.h"

namespace services {

namespace {

// Frequency in hertz of each semitone of octave 6, "C" first; lower octaves halve it.
constexpr std::array<int, 12> kOctave6Hz{4186, 4435, 4699, 4978, 5274, 5588,
                                         5920, 6272, 6645, 7040, 7459, 7902};

// Semitone of each note letter "A" to "G" within its octave ("C" = 0).
constexpr std::array<int, 7> kLetterSemitone{9, 11, 0, 2, 4, 5, 7};

constexpr std::uint32_t kWholeNoteUnits = 139776;  // units of a whole note at one beat a minute
constexpr int kBeepHz = 800;
constexpr std::uint32_t kBeepUnits = 128;  // 4 clock ticks

constexpr std::uint8_t kSpeakerBits = 0x03;     // port 61h: timer-2 gate and speaker data
constexpr std::uint8_t kChannel2Square = 0xB6;  // channel 2, low then high byte, square wave

// The octave-6 frequency divided by 2^(6 - octave), halves rounded up.
int frequency(int octave, int semitone) {
    const int shift = 6 - octave;
    const int f6 = kOctave6Hz[static_cast<std::size_t>(semitone)];
    return shift == 0 ? f6 : (f6 + (1 << (shift - 1))) >> shift;
}

}  // namespace

Music::Music(Context& ctx, Variables& vars) : ctx_(ctx), vars_(vars) {
    ctx_.machine.add_device(*this);
}

Music::~Music() {
    ctx_.machine.remove_device(*this);
}

std::uint64_t Music::next_due() const {
    return sounding_ ? sounding_until_ : UINT64_MAX;
}

void Music::fire(std::uint64_t) {
    if (!sounding_) return;
    if (queue_.empty()) {
        silence();
        sounding_ = false;
        return;
    }
    const MusicEntry e = queue_.front();
    queue_.pop_front();
    start(e, sounding_until_);
}

void Music::postpone(std::uint64_t clocks) {
    if (sounding_) sounding_until_ += clocks;
}

void Music::start(const MusicEntry& e, std::uint64_t at) {
    pc::Machine& m = ctx_.machine;
    if (e.frequency > 0) {
        // Every note frequency is at least 65 Hz, so the divisor fits in 16 bits.
        const auto divisor =
            static_cast<std::uint32_t>(pc::kTimerHz) / static_cast<std::uint32_t>(e.frequency);
        m.out(pc::port::kTimerControl, kChannel2Square);
        m.out(pc::port::kTimerChannel2, static_cast<std::uint8_t>(divisor & 0xFF));
        m.out(pc::port::kTimerChannel2, static_cast<std::uint8_t>((divisor >> 8) & 0xFF));
        m.out(pc::port::kSystemControl, m.speaker.port61() | kSpeakerBits);
    } else {
        silence();
    }
    // Programming the ports takes time of its own; the entry lasts from when it is heard.
    sounding_ = true;
    sounding_until_ = std::max(at, m.now()) + e.units * kClocksPerMusicUnit;
}

void Music::silence() {
    pc::Machine& m = ctx_.machine;
    m.out(pc::port::kSystemControl, static_cast<std::uint8_t>(m.speaker.port61() & ~kSpeakerBits));
}

void Music::queue_entry(MusicEntry e) {
    pc::Machine& m = ctx_.machine;
    if (!background_) {
        // Foreground: the entry starts once everything before it has played, then the call returns.
        if (!sounding_) {
            start(e, m.now());
            return;
        }
        queue_.push_back(e);
        while (!queue_.empty()) wait_for_next();
        return;
    }
    while (queue_.size() >= kMusicQueueSize) wait_for_next();
    if (sounding_) {
        queue_.push_back(e);
    } else {
        start(e, m.now());
    }
}

void Music::wait_for_next() {
    const std::uint64_t due = next_due();
    ctx_.machine.advance_to(due);
    // Where time cannot pass (a call made while the machine is already advancing), the entry
    // still ends, so the queue drains instead of waiting for ever.
    if (ctx_.machine.now() < due) fire(due);
}

std::uint32_t Music::duration(int length, int dots) {
    std::uint64_t d = kWholeNoteUnits / static_cast<std::uint32_t>(tempo_ * length);
    for (int i = 0; i < dots; ++i) {
        d = d * 3 / 2;
        // Enough dots make a length no entry can hold.
        if (d > UINT32_MAX) fail(ctx_, kIllegalFunctionCall);
    }
    return static_cast<std::uint32_t>(d);
}

void Music::note(int octave, int semitone, int length, int dots) {
    const std::uint64_t d = duration(length, dots);
    const int f = frequency(octave, semitone);
    // The part of d that sounds, in eighths: all of it, seven or six; the rest is silence.
    const std::uint64_t eighths = articulation_ == Articulation::Legato   ? 8
                                  : articulation_ == Articulation::Normal ? 7
                                                                          : 6;
    const std::uint64_t tone = std::max<std::uint64_t>(1, d * eighths / 8);
    queue_entry({f, static_cast<std::uint32_t>(tone)});
    const std::uint64_t gap = d * (8 - eighths) / 8;
    if (gap != 0) queue_entry({0, static_cast<std::uint32_t>(gap)});
}

void Music::rest(int length, int dots) {
    queue_entry({0, duration(length, dots)});
}

void Music::beep() {
    ctx_.enter();
    queue_entry({kBeepHz, kBeepUnits});
}

int Music::required_number(CommandReader& in, int low, int high) {
    const std::optional<int> n = in.number();
    if (!n) fail(ctx_, kIllegalFunctionCall);
    const int v = *n & 0xFF;  // only the low 8 bits of a number count
    if (v < low || v > high) fail(ctx_, kIllegalFunctionCall);
    return v;
}

int Music::read_dots(CommandReader& in) {
    int count = 0;
    while (in.peek() == '.') {
        in.next();
        ++count;
    }
    return count;
}

// A note by its letter, with its accidental, length and dots.
void Music::letter_note(CommandReader& in, int letter) {
    int semitone = kLetterSemitone[static_cast<std::size_t>(letter - 'A')];
    const int accidental = in.peek();
    if (accidental == '#' || accidental == '+') {
        in.next();
        if (letter == 'B' || letter == 'E') fail(ctx_, kIllegalFunctionCall);
        ++semitone;
    } else if (accidental == '-') {
        in.next();
        if (letter == 'C' || letter == 'F') fail(ctx_, kIllegalFunctionCall);
        --semitone;
    }
    int length = in.digits().value_or(0) & 0xFF;
    if (length > 64) fail(ctx_, kIllegalFunctionCall);
    if (length == 0) length = length_;
    note(octave_, semitone, length, read_dots(in));
}

// "M" and its letter: foreground or background, and the articulation.
void Music::set_mode(CommandReader& in) {
    switch (in.next()) {
        case 'F':
            background_ = false;
            break;
        case 'B':
            background_ = true;
            break;
        case 'N':
            articulation_ = Articulation::Normal;
            break;
        case 'L':
            articulation_ = Articulation::Legato;
            break;
        case 'S':
            articulation_ = Articulation::Staccato;
            break;
        default:
            fail(ctx_, kIllegalFunctionCall);
    }
}

void Music::play_music(std::string_view commands) {
    ctx_.enter();
    CommandReader in(ctx_, vars_, commands, kMaxMusicNesting);
    for (int c = in.next(); c != CommandReader::kEnd; c = in.next()) {
        ctx_.machine.charge(pc::kWorkCosts.music_command);
        if (c >= 'A' && c <= 'G') {
            letter_note(in, c);
            continue;
        }
        switch (c) {
            case 'N': {
                const int n = required_number(in, 0, 84);
                const int count = read_dots(in);
                if (n == 0) {
                    rest(length_, count);
                } else {
                    note((n - 1) / 12, (n - 1) % 12, length_, count);
                }
                break;
            }
            case 'O':
                octave_ = required_number(in, 0, 6);
                break;
            case 'L':
                length_ = required_number(in, 1, 64);
                break;
            case 'T':
                tempo_ = required_number(in, 32, 255);
                break;
            case 'P': {
                const int n = required_number(in, 0, 64);
                const int count = read_dots(in);
                if (n != 0) rest(n, count);
                break;
            }
            case 'M':
                set_mode(in);
                break;
            case 'X':
                in.enter_string();
                break;
            default:
                fail(ctx_, kIllegalFunctionCall);
        }
    }
}

}  // namespace services
