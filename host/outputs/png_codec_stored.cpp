// PNG encoding for the browser build, which has no PNG library: RGB rows in stored (uncompressed)
// deflate blocks. It reads back only such files.
#include <array>
#include <string_view>

#include "host/base/crc32.h"
#include "host/outputs/png.h"

namespace host {

namespace {

// Encoding flattens the picture into rows of raw bytes, wraps them in a zlib stream cut into
// stored blocks, and frames that stream as one IDAT between IHDR and IEND. Decoding goes the other
// way: it walks the chunks, joins the IDAT data, unwraps the blocks and turns the rows back into
// pixels. Both directions share the signature and the big-endian number format, and a refused
// input comes back as an empty result with the reason in `error`.
constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kStoredBlock = 65535;  // the most a stored deflate block holds

// Most significant byte first, as PNG stores its numbers: 320 becomes 0, 0, 1, 64.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The caller must have made sure that four bytes from `at` exist.
std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void chunk(std::vector<std::uint8_t>& out, std::string_view type,
           std::span<const std::uint8_t> data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so its start is marked after the
    // length is out.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(std::span(out).subspan(start)));
}

}  // namespace

std::vector<std::uint8_t> encode_png(const pc::Picture& p) {
    std::vector<std::uint8_t> raw;  // each row: filter 0, then R, G, B
    for (int y = 0; y < p.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.at(x, y);
            raw.insert(raw.end(),
                       {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                        static_cast<std::uint8_t>(c)});
        }
    }
    std::vector<std::uint8_t> z{0x78, 0x01};
    // The test for the end sits inside the loop, so even empty rows give one final block. A
    // 320x200 picture has 200 rows of 961 bytes, 192200 in all: two blocks of 65535 and a last one
    // of 61130.
    for (std::size_t at = 0;; at += kStoredBlock) {
        const std::size_t n = std::min(kStoredBlock, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        // Deflate wants the length low byte first, unlike put32, followed by its complement: 61130
        // (0xEECA) gives CA EE 35 11.
        z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                           static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (last) break;
    }
    std::uint32_t a = 1, b = 0;  // Adler-32 of the raw rows
    // Reducing at each byte keeps both sums below 65521, so each fits its 16-bit half of the
    // checksum.
    for (std::uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
    put32(z, b << 16 | a);

    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(p.width));
    put32(header, static_cast<std::uint32_t>(p.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

std::optional<pc::Picture> decode_png(std::span<const std::uint8_t> bytes, std::string& error,
                                      int max_side) {
    // Set in advance so that every early return below carries it; only success clears it.
    error = "not a PNG file this build can read (it reads only its own uncompressed ones)";
    if (bytes.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
        return std::nullopt;
    pc::Picture p;
    std::vector<std::uint8_t> z;
    // The 12 bytes are a chunk's length, type and CRC; chunks of other types are stepped over.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::size_t n = get32(bytes, at);
        if (at + 12 + n > bytes.size()) return std::nullopt;
        const std::string_view type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        const auto data = bytes.subspan(at + 8, n);
        if (type == "IHDR") {
            if (n != 13 || data[8] != 8 || data[9] != 2 || data[12] != 0) return std::nullopt;
            p.width = static_cast<int>(get32(data, 0)), p.height = static_cast<int>(get32(data, 4));
            // A stored size too big for an int turns negative and is refused here too.
            if (p.width <= 0 || p.height <= 0 || p.width > max_side || p.height > max_side)
                return std::nullopt;
        } else if (type == "IDAT") {
            // The stream may be split over several IDAT chunks, so they are joined before any
            // block is read.
            z.insert(z.end(), data.begin(), data.end());
        }
        at += 12 + n;
    }
    const std::size_t row = static_cast<std::size_t>(p.width) * 3 + 1;
    std::vector<std::uint8_t> raw;
    // Starts past the two bytes of the zlib header; the 5 bytes are a block's flag byte, length
    // and complement.
    for (std::size_t at = 2; at + 5 <= z.size();) {
        const bool last = (z[at] & 1) != 0;
        if ((z[at] & 6) != 0) return std::nullopt;  // compressed: not ours
        const std::size_t n = z[at + 1] | std::size_t{z[at + 2]} << 8;
        at += 5;
        if (at + n > z.size()) return std::nullopt;
        raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(at),
                   z.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        if (last) break;
    }
    // A width of 0 means no IHDR was met. The exact size match keeps the indexing below inside
    // `raw`.
    if (p.width == 0 || raw.size() != row * static_cast<std::size_t>(p.height)) return std::nullopt;
    p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(p.height); ++y) {
        // Any other filter stores differences between bytes, not the colours themselves.
        if (raw[y * row] != 0) return std::nullopt;
        for (std::size_t x = 0; x < static_cast<std::size_t>(p.width); ++x) {
            const std::uint8_t* c = &raw[y * row + 1 + x * 3];
            p.pixels[y * static_cast<std::size_t>(p.width) + x] =
                std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
        }
    }
    error.clear();
    return p;
}

}  // namespace host
