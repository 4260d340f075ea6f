// Variable references and the reading rules that shape and music strings share.
#include "services/variables.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "services/context.h"
#include "services/errors.h"

namespace services {

namespace {

// Type code of each alternative of Variables::Target, in its order.
constexpr std::array<unsigned char, 4> kTypeCodes{2, 3, 4, 8};

bool is_letter(int c) {
    return c >= 'A' && c <= 'Z';
}
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Finds the variable by type and address, or appends it, and uses its index as the handle. get_if
// gives null for another type, so two types at one address would stay separate entries.
template <typename T>
std::string Variables::make(char code, T* p) {
    std::size_t handle = 0;
    while (handle < targets_.size()) {
        const auto* known = std::get_if<T*>(&targets_[handle]);
        if (known && *known == p) break;
        ++handle;
    }
    if (handle == targets_.size()) {
        if (handle > 0xFFFF) throw std::length_error("more variables than references can name");
        targets_.emplace_back(p);
    }
    // The brace list keeps zero bytes, at which a C string would end. Handle 258 becomes the bytes
    // 2 and 1.
    return {code, static_cast<char>(handle & 0xFF), static_cast<char>(handle >> 8)};
}

// The body of make() is in this file while ref() is inline in the header, so each type that ref()
// serves must be instantiated here.
template std::string Variables::make(char, std::int16_t*);
template std::string Variables::make(char, std::string*);
template std::string Variables::make(char, float*);
template std::string Variables::make(char, double*);

Variables::Target Variables::lookup(Context& ctx, std::string_view reference) const {
    if (reference.size() != 3) fail(ctx, kIllegalFunctionCall);
    const auto code = static_cast<unsigned char>(reference[0]);
    // The bytes go through unsigned char because a plain char may be signed: a low byte of 200
    // would otherwise turn into a negative number.
    const std::size_t handle = static_cast<unsigned char>(reference[1]) |
                               static_cast<std::size_t>(static_cast<unsigned char>(reference[2]))
                                   << 8;
    if (handle >= targets_.size()) fail(ctx, kIllegalFunctionCall);
    const Target& target = targets_[handle];
    if (code != kTypeCodes[target.index()]) fail(ctx, kIllegalFunctionCall);
    return target;
}

CommandReader::CommandReader(Context& ctx, const Variables& vars, std::string_view text,
                             int max_nesting)
    : ctx_(ctx), vars_(vars), max_nesting_(max_nesting), frames_{{text, 0}} {}

// Finished inner strings are dropped on the next read, which then goes on in the outer string just
// after the reference. The outermost frame stays, so back() is valid even at the end.
int CommandReader::raw() {
    while (frames_.size() > 1 && frames_.back().at >= frames_.back().text.size()) {
        frames_.pop_back();
    }
    Frame& f = frames_.back();
    if (f.at >= f.text.size()) return kEnd;
    return static_cast<unsigned char>(f.text[f.at++]);
}

int CommandReader::peek() {
    for (;;) {
        const int c = raw();
        if (c == kEnd) return kEnd;
        if (c == ' ' || c == ';') continue;
        --frames_.back().at;  // raw() took it from the innermost string, which is still there
        return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    }
}

int CommandReader::next() {
    const int c = peek();
    if (c != kEnd) ++frames_.back().at;
    return c;
}

// Uses raw() because the handle bytes can look like text: handle 32 has a low byte equal to a
// blank, which next() would skip.
std::string CommandReader::reference() {
    std::string r;
    for (int i = 0; i < 3; ++i) {
        const int c = raw();
        if (c == kEnd) fail(ctx_, kIllegalFunctionCall);
        r.push_back(static_cast<char>(c));
    }
    return r;
}

// Gives 0 when no digit comes. Blanks between digits are skipped by peek(), so "1 2" reads as 12.
int CommandReader::read_digits() {
    int value = 0;
    int count = 0;
    while (is_digit(peek())) {
        value = value * 10 + (next() - '0');
        // Four digits, or five when they end the string.
        if (++count == 5 && peek() != kEnd) fail(ctx_, kIllegalFunctionCall);
    }
    return value;
}

int CommandReader::reference_value() {
    const Variables::Target target = vars_.lookup(ctx_, reference());
    if (const auto* i = std::get_if<std::int16_t*>(&target)) return **i;
    if (std::holds_alternative<std::string*>(target)) fail(ctx_, kTypeMismatch);
    const double v = std::holds_alternative<float*>(target) ? *std::get<float*>(target)
                                                            : *std::get<double*>(target);
    const double r = std::round(v);  // halves away from zero
    // A real that no 16-bit number can hold (or no number at all) cannot be used.
    if (!(r >= -32768 && r <= 32767)) fail(ctx_, kIllegalFunctionCall);
    return static_cast<int>(r);
}

std::optional<int> CommandReader::number() {
    int c = peek();
    if (c == kEnd || is_letter(c)) return std::nullopt;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        next();
        c = peek();
    }
    int value = 0;
    if (c == '=') {
        next();
        value = reference_value();
    } else {
        value = read_digits();
    }
    // Negation comes before wrapping: minus a variable holding -32768 is 32768 in int, which wraps
    // back to -32768.
    return wrap16(negative ? -value : value);
}

std::optional<int> CommandReader::digits() {
    if (!is_digit(peek())) return std::nullopt;
    return read_digits();
}

// A string that ends in its own "X" reference keeps its frame while the next one is pushed, so
// endless self-reference reaches the bound instead of looping.
void CommandReader::enter_string() {
    const Variables::Target target = vars_.lookup(ctx_, reference());
    const auto* s = std::get_if<std::string*>(&target);
    if (!s) fail(ctx_, kTypeMismatch);
    // Each level keeps its reading position; past the bound there is no room for another.
    if (frames_.size() > static_cast<std::size_t>(max_nesting_)) fail(ctx_, kNestingTooDeep);
    // The frame views the variable's own characters, so the string must not change while it is
    // being read.
    frames_.push_back({**s, 0});
}

}  // namespace services
