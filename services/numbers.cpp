// Numbers as text and back: the single-precision print format and the value of a typed answer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "services/screen.h"

namespace services {

namespace {

constexpr int kDigits = 7;  // significant digits of a single-precision number

// Decimal text of |v| with at most seven significant digits and no sign. Fixed notation while it
// needs no more than seven digits before or after the point (".0000001" still is); else d.dddE+XX.
std::string magnitude_text(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*e", kDigits - 1, static_cast<double>(std::fabs(v)));
    std::string text(buffer);
    const std::size_t e_at = text.find('e');
    if (e_at == std::string::npos) return text;  // inf or nan: as the C library writes them
    std::string digits = text.substr(0, 1) + text.substr(2, e_at - 2);
    const int exponent = std::atoi(text.c_str() + e_at + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int count = static_cast<int>(digits.size());

    if (exponent >= 0 && exponent < kDigits) {
        const auto whole = static_cast<std::size_t>(exponent + 1);
        if (digits.size() <= whole) return digits + std::string(whole - digits.size(), '0');
        return digits.substr(0, whole) + "." + digits.substr(whole);
    }
    if (exponent < 0 && -exponent - 1 + count <= kDigits) {
        std::string small(".");
        small.append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
        return small;
    }

    std::string out = digits.substr(0, 1);
    if (count > 1) out.append(".").append(digits, 1);
    std::string power = std::to_string(std::abs(exponent));
    if (power.size() < 2) power.insert(0, 1, '0');
    return out + (exponent < 0 ? "E-" : "E+") + power;
}

}  // namespace

std::string number_string(double v) {
    // Beyond single precision the number shows as the largest one, with its sign.
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (std::fabs(v) > kLargest) v = std::copysign(kLargest, v);
    const auto f = static_cast<float>(v);
    if (f == 0) return " 0";
    std::string text(std::signbit(f) ? "-" : " ");
    return text.append(magnitude_text(f));
}

std::string number_text(double v) {
    return number_string(v) + " ";
}

double number_value(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::string number;
    bool point = false;
    bool any_digit = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            any_digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        number += c;
    }
    if (!any_digit) return 0;
    const double v = std::strtod(number.c_str(), nullptr);
    return negative ? -v : v;
}

}  // namespace services
