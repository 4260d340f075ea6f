// Share links: deflate and base64url one way, and every check the other way.
#include "host/share/share_link.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/base/crc32.h"
#include "host/share/share_records.h"
#include "host/share/zlib_stream.h"

namespace host {

namespace {

constexpr std::string_view kMark = "#run=";
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Each three bytes become four characters of six bits, highest bits first. The reserved size is 4n
// / 3 rounded up: 1 byte needs 2 characters, 2 need 3, and 3 need 4.
std::string base64url(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[v >> shift & 63];
    }
    if (const auto left = bytes.size() - i; left > 0) {
        // The missing low bytes count as zero, which gives the zero spare bits that from_base64url
        // insists on. The single byte 0xFF becomes 63 and 48, written "_w".
        const std::uint32_t v = bytes[i] << 16 | (left == 2 ? bytes[i + 1] << 8 : 0);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        if (left == 2) out += kAlphabet[v >> 6 & 63];
    }
    return out;
}

// Strict: only the alphabet, no padding, and the unused bits of the last character zero, so
// that every changed character changes the bytes.
std::optional<std::vector<std::uint8_t>> from_base64url(std::string_view text) {
    // Built at compile time, with -1 for every character outside the alphabet. The index goes
    // through unsigned char because a plain char may be negative.
    static constexpr auto kValue = [] {
        std::array<std::int8_t, 256> v{};
        v.fill(-1);
        for (std::size_t i = 0; i < kAlphabet.size(); ++i)
            v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
        return v;
    }();
    // One character left over after groups of four carries six bits, too few for a byte, so no
    // encoding has that length.
    if (text.size() % 4 == 1) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = kValue[static_cast<unsigned char>(c)];
        if (v < 0) return std::nullopt;
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> count));
            // Keeps just the bits not yet written out, at most six, so the next shift cannot
            // overflow.
            bits &= (1u << count) - 1;
        }
    }
    // "_w" leaves four zero bits and is taken; "_x" would give the same byte 0xFF but leaves a 1,
    // so it is refused.
    if (bits != 0) return std::nullopt;
    return out;
}

}  // namespace

// For version 2 and a game called demo the result is "demo.html#run=2.demo." and then the data.
// The game's name must hold no dot, since decode_share_link ends the name at the first one it
// meets.
std::string share_link(std::string_view game, std::string_view script, int version) {
    auto packed = version == 1 ? zlib_packed(script) : [&] {
        const auto records = pack_records(script);
        return zlib_packed(
            std::string_view(reinterpret_cast<const char*>(records.data()), records.size()));
    }();
    // Deflate's last byte has bits it ignores: the CRC of all its bytes catches a change there.
    const auto crc = crc32(packed);
    // The checksum follows the packed bytes, highest byte first, the order in which
    // decode_share_link puts it together again.
    for (int shift = 24; shift >= 0; shift -= 8)
        packed.push_back(static_cast<std::uint8_t>(crc >> shift));
    return std::string(game) + ".html" + std::string(kMark) + std::to_string(version) + "." +
           std::string(game) + "." + base64url(packed);
}

// A quick test to tell a link from a file name or script text; it checks neither version, game nor
// data. Whitespace anywhere rules the text out.
bool is_share_link(std::string_view text) {
    return text.find(kMark) != std::string_view::npos &&
           text.find_first_of(" \t\r\n") == std::string_view::npos;
}

// The checks run from cheap to costly: length, mark, version and game before any decoding, then
// the checksum before anything is unpacked. Every failure comes back as a message, and text quoted
// from the link is cut to a few characters.
Parsed<std::string> decode_share_link(std::string_view link, std::string_view game,
                                      std::size_t max_script) {
    auto refused = [](std::string why) { return Parsed<std::string>{std::nullopt, why}; };
    if (link.size() > kMaxShareLinkBytes)
        return refused("the link is longer than " +
                       std::to_string(kMaxShareLinkBytes / (1024 * 1024)) + " MiB; refused");
    const auto mark = link.find(kMark);
    if (mark == std::string_view::npos) return refused("not a share link (no #run=)");
    auto rest = link.substr(mark + kMark.size());
    const auto dot = rest.find('.');
    const auto version = rest.substr(0, dot);
    // Without a dot, substr has taken the whole rest as the version, so this test must come before
    // the version is compared.
    if (dot == std::string_view::npos || version.empty())
        return refused("the link is cut short (no version and game)");
    if (version != "1" && version != "2")
        return refused("the link is of version " + std::string(version.substr(0, 12)) +
                       ", which this program (link version " + std::to_string(kShareLinkVersion) +
                       ") does not know");
    rest = rest.substr(dot + 1);
    const auto dot2 = rest.find('.');
    if (dot2 == std::string_view::npos) return refused("the link is cut short (no recording)");
    if (const auto of = rest.substr(0, dot2); of != game)
        return refused("the link is a run of " + std::string(of.substr(0, 40)) + ", not of " +
                       std::string(game));
    auto bytes = from_base64url(rest.substr(dot2 + 1));
    if (!bytes) return refused("the link was changed or cut short (not base64url)");
    // The last four bytes are the checksum, so anything shorter cannot be split; without this test
    // the subtraction below would wrap.
    if (bytes->size() < 4) return refused("the link is cut short (no recording)");
    const auto packed = std::span(*bytes).first(bytes->size() - 4);
    std::uint32_t crc = 0;
    for (std::size_t i = packed.size(); i < bytes->size(); ++i) crc = crc << 8 | (*bytes)[i];
    if (crc != crc32(packed))
        return refused("the link was changed or cut short (its checksum does not match)");
    // Records are at most a line's head byte a line longer than their text, which is bound.
    const auto records_bound = version == "2" ? 2 * max_script + 1 : max_script;
    auto unpacked = zlib_unpacked(packed, records_bound);
    // Puts the script's own limit in the message instead of the larger bound for records. For
    // version 1 the two are equal and nothing changes.
    if (!unpacked.value && unpacked.error == unpacks_beyond(records_bound))
        unpacked.error = unpacks_beyond(max_script);
    if (unpacked.value && version == "2") {
        const auto& records = *unpacked.value;
        // The span points into the value being replaced; that works because unpack_records has
        // returned before the assignment takes place. The script's limit is applied here to the
        // text itself.
        unpacked = unpack_records(
            std::span(reinterpret_cast<const std::uint8_t*>(records.data()), records.size()),
            max_script);
    }
    if (!unpacked.value) return refused("the link's recording is refused: " + unpacked.error);
    return unpacked;
}

}  // namespace host
