// Share link records: an input costs its retrace gap and its key, as the recorder's wait before it
// follows from the retrace it was applied at.
#include "host/share/share_records.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "host/base/duration.h"
#include "host/base/key_names.h"
#include "host/share/zlib_stream.h"

namespace host {

namespace {

// The format's own figures, fixed for good: the machine's timer clock and its retraces' beat
// (the first at line 224 of 76 clocks, then every 262 lines).
constexpr std::uint64_t kHz = 1'193'180;
constexpr std::uint64_t kFirstRetrace = 224 * 76;
constexpr std::uint64_t kFrame = 262 * 76;
// Times stay below this (about 10 days), so that the page's numbers hold them exactly.
constexpr std::uint64_t kMaxClocks = std::uint64_t{1} << 40;
constexpr std::size_t kKeys = 84;

enum : std::uint8_t {
    kBigGap = 0xF0,
    kTime = 0xF1,
    kWait = 0xF2,
    kLine = 0xF3,
    kLastLine = 0xF4,
};
enum : std::uint8_t {
    kOtherWay = 0x54,
    kStick = 0xA8,
    kButtonDown = 0xA9,
    kButtonUp = 0xAA,
};

constexpr std::uint64_t clocks_of_ms(std::uint64_t ms) {
    return (ms * kHz + 500) / 1000;
}

// The retrace at or after `t`.
constexpr std::uint64_t retrace_from(std::uint64_t t) {
    if (t <= kFirstRetrace) return kFirstRetrace;
    return kFirstRetrace + (t - kFirstRetrace + kFrame - 1) / kFrame * kFrame;
}

// The wait the recorder writes from replay time `from` to retrace `to`: the longest whole
// milliseconds that do not pass it (0: no wait line).
std::uint64_t wait_ms(std::uint64_t from, std::uint64_t to) {
    if (to <= from) return 0;
    const std::uint64_t gap = to - from;
    std::uint64_t ms = gap / kHz * 1000 + gap % kHz * 1000 / kHz;
    while (clocks_of_ms(ms + 1) <= gap) ++ms;
    while (ms > 0 && clocks_of_ms(ms) > gap) --ms;
    return ms;
}

std::string wait_line(std::uint64_t ms) {
    return "wait " + std::to_string(ms) + "ms\n";
}

// A number written as the recorder writes it: digits, no leading zero, below `limit`.
std::optional<std::uint64_t> number(std::string_view text, std::uint64_t limit) {
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return {};
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v >= limit) return {};
    return v;
}

void put_varint(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v & 0x7F) | 0x80);
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// What the packer and the unpacker both follow: the replay's time and the keys' states.
struct State {
    std::uint64_t time = 0;
    std::array<bool, kKeys> down{};
    std::array<std::uint8_t, kKeys> order = [] {
        std::array<std::uint8_t, kKeys> o{};
        for (std::size_t i = 0; i < kKeys; ++i) o[i] = static_cast<std::uint8_t>(i);
        return o;
    }();

    // The key at `place` comes to the front; returns it.
    std::uint8_t take(std::size_t place) {
        const auto key = order[place];
        std::copy_backward(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(place),
                           order.begin() + static_cast<std::ptrdiff_t>(place) + 1);
        order[0] = key;
        return key;
    }
};

// An input line as its record's input byte and what follows it, if it has one.
std::optional<std::vector<std::uint8_t>> input_bytes(std::string_view line, const State& s) {
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return {};
    const auto verb = line.substr(0, space);
    const auto rest = line.substr(space + 1);
    if (verb == "down" || verb == "up") {
        for (std::size_t key = 0; key < kKeys; ++key) {
            if (key_name_at(key) != rest) continue;
            const auto place = static_cast<std::size_t>(
                std::find(s.order.begin(), s.order.end(), key) - s.order.begin());
            const bool toggles = s.down[key] != (verb == "down");
            return std::vector<std::uint8_t>{
                static_cast<std::uint8_t>(place + (toggles ? 0 : kOtherWay))};
        }
        return {};
    }
    if (verb == "button") {
        if (rest == "down") return std::vector<std::uint8_t>{kButtonDown};
        if (rest == "up") return std::vector<std::uint8_t>{kButtonUp};
        return {};
    }
    if (verb == "stick") {
        const auto gap = rest.find(' ');
        if (gap == std::string_view::npos) return {};
        const auto x = number(rest.substr(0, gap), 256);
        const auto y = number(rest.substr(gap + 1), 256);
        if (!x || !y) return {};
        return std::vector<std::uint8_t>{kStick, static_cast<std::uint8_t>(*x),
                                         static_cast<std::uint8_t>(*y)};
    }
    return {};
}

// Applies an input byte (and what follows it) to the keys' states; its line, or nothing when the
// bytes are not an input.
std::optional<std::string> input_line(std::span<const std::uint8_t> in, std::size_t& at, State& s) {
    if (at >= in.size()) return {};
    const auto b = in[at++];
    if (b < 2 * kOtherWay) {
        const bool toggles = b < kOtherWay;
        const auto key = s.take(b % kOtherWay);
        const bool down = s.down[key] != toggles;
        s.down[key] = down;
        return std::string(down ? "down " : "up ") + std::string(key_name_at(key)) + '\n';
    }
    if (b == kButtonDown || b == kButtonUp)
        return std::string("button ") + (b == kButtonDown ? "down" : "up") + '\n';
    if (b != kStick || in.size() - at < 2) return {};
    at += 2;
    return "stick " + std::to_string(in[at - 2]) + ' ' + std::to_string(in[at - 1]) + '\n';
}

void apply_input(std::span<const std::uint8_t> bytes, State& s) {
    std::size_t at = 0;
    input_line(bytes, at, s);
}

}  // namespace

std::vector<std::uint8_t> pack_records(std::string_view text) {
    std::vector<std::uint8_t> out;
    State s;
    std::optional<std::uint64_t> wait;  // a wait line not yet written, which an input may carry
    auto put_wait = [&] {
        if (!wait) return;
        out.push_back(kWait);
        put_varint(out, *wait);
        s.time += clocks_of_ms(*wait);
        wait.reset();
    };
    auto put_line = [&](std::string_view line) {
        put_wait();
        out.push_back(kLine);
        out.insert(out.end(), line.begin(), line.end());
        out.push_back('\n');
    };
    std::size_t from = 0;
    for (auto end = text.find('\n'); end != std::string_view::npos;
         from = end + 1, end = text.find('\n', from)) {
        const auto line = text.substr(from, end - from);
        if (line.starts_with("wait ") && line.ends_with("ms")) {
            const auto ms = number(line.substr(5, line.size() - 7), std::uint64_t{1} << 32);
            put_wait();
            if (ms && s.time + clocks_of_ms(*ms) <= kMaxClocks) {
                wait = ms;
                continue;
            }
        }
        if (line.starts_with("time ")) {
            const auto seconds = parse_time_of_day(line.substr(5));
            if (seconds && *seconds < 86'400 && format_time_of_day(*seconds) == line.substr(5)) {
                put_wait();
                out.push_back(kTime);
                put_varint(out, *seconds);
                continue;
            }
        }
        const auto input = input_bytes(line, s);
        if (!input) {
            put_line(line);
            continue;
        }
        // The input at the first retrace its wait reaches, if the recorder would write that wait
        // before it; else a wait record and the input as a line.
        const std::uint64_t ms = wait.value_or(0);
        const auto retrace = retrace_from(s.time + clocks_of_ms(ms));
        if ((wait && ms == 0) || retrace > kMaxClocks || wait_ms(s.time, retrace) != ms) {
            put_line(line);
            continue;
        }
        const auto gap = (retrace - retrace_from(s.time)) / kFrame;
        if (gap < kBigGap) {
            out.push_back(static_cast<std::uint8_t>(gap));
        } else {
            out.push_back(kBigGap);
            put_varint(out, gap - kBigGap);
        }
        out.insert(out.end(), input->begin(), input->end());
        s.time += clocks_of_ms(ms);
        wait.reset();
        apply_input(*input, s);
    }
    put_wait();
    if (from < text.size()) {
        out.push_back(kLastLine);
        out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(from), text.end());
    }
    return out;
}

Parsed<std::string> unpack_records(std::span<const std::uint8_t> in, std::size_t max_text) {
    auto refused = [](std::string why) { return Parsed<std::string>{std::nullopt, why}; };
    const std::string damaged = "its records are damaged";
    std::string text;
    State s;
    std::size_t at = 0;
    auto varint = [&]() -> std::optional<std::uint64_t> {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 35 && at < in.size(); shift += 7) {
            const auto b = in[at++];
            v |= std::uint64_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) return v < (std::uint64_t{1} << 32) ? std::optional(v) : std::nullopt;
        }
        return {};
    };
    while (at < in.size()) {
        const auto head = in[at++];
        if (head <= kBigGap) {
            std::uint64_t gap = head;
            if (head == kBigGap) {
                const auto more = varint();
                if (!more) return refused(damaged);
                gap += *more;
            }
            const auto from = retrace_from(s.time);
            if (gap > (kMaxClocks - std::min(from, kMaxClocks)) / kFrame) return refused(damaged);
            const auto retrace = from + gap * kFrame;
            const auto line = input_line(in, at, s);
            if (!line) return refused(damaged);
            if (const auto ms = wait_ms(s.time, retrace); ms > 0) {
                text += wait_line(ms);
                s.time += clocks_of_ms(ms);
            }
            text += *line;
        } else if (head == kTime) {
            const auto seconds = varint();
            if (!seconds || *seconds >= 86'400) return refused(damaged);
            text += "time " + format_time_of_day(static_cast<std::uint32_t>(*seconds)) + '\n';
        } else if (head == kWait) {
            const auto ms = varint();
            if (!ms || s.time + clocks_of_ms(*ms) > kMaxClocks) return refused(damaged);
            text += wait_line(*ms);
            s.time += clocks_of_ms(*ms);
        } else if (head == kLine) {
            const auto end = std::find(in.begin() + static_cast<std::ptrdiff_t>(at), in.end(),
                                       std::uint8_t{'\n'});
            if (end == in.end()) return refused(damaged);
            text.append(in.begin() + static_cast<std::ptrdiff_t>(at), end + 1);
            at = static_cast<std::size_t>(end - in.begin()) + 1;
        } else if (head == kLastLine) {
            const auto end = std::find(in.begin() + static_cast<std::ptrdiff_t>(at), in.end(),
                                       std::uint8_t{'\n'});
            if (end != in.end()) return refused(damaged);
            text.append(in.begin() + static_cast<std::ptrdiff_t>(at), in.end());
            at = in.size();
        } else {
            return refused(damaged);
        }
        if (text.size() > max_text) return refused(unpacks_beyond(max_text));
    }
    return {std::move(text), {}};
}

}  // namespace host
