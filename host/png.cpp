// PNG encoding and decoding with our own CRC-32, Adler-32 and stored deflate blocks.
#include "host/png.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>

#include "host/errors.h"
#include "host/output_file.h"

namespace host {

namespace {

// Turns pictures into PNG bytes and back without a compression library. Encoding chooses a palette
// or RGB, lays out unfiltered rows, wraps them in stored deflate blocks and frames the result in
// checksummed chunks. Decoding walks the chunks in file order, gathers the palette and image data,
// and unpacks them only once the end chunk is seen. Each check there comes before the reads that
// depend on it, and the first failure sets the error text and gives up the picture.
constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kMaxStored = 65535;

// Each entry is what eight single-bit steps make of one byte, so crc32 needs one lookup a byte.
// For n = 128 seven shifts bring the set bit down to 1 and the eighth yields 0xEDB88320.
constexpr std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}
constexpr auto kCrcTable = make_crc_table();

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}
// Does no bounds check: the caller must make sure that four bytes remain at `at`.
std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void chunk(std::vector<std::uint8_t>& out, const char* type, std::span<const std::uint8_t> data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so those two are joined first. With
    // no data the chunk is 12 bytes: length 0, type and CRC.
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body));
}

std::vector<std::uint8_t> zlib_stored(std::span<const std::uint8_t> raw) {
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::size_t at = 0;
    // The body runs at least once, so empty input still gets its final block. 70000 bytes become a
    // block of 65535 with flag 0 and one of 4465 with flag 1.
    do {
        std::size_t n = std::min(kMaxStored, raw.size() - at);
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        // The length is repeated with its bits inverted, low byte first, which the reader
        // compares.
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    put32(z, adler32(raw));
    return z;
}

bool zlib_unstored(std::span<const std::uint8_t> z, std::vector<std::uint8_t>& raw,
                   std::string& error) {
    // Six bytes are the two of the header and the four of the checksum; the header read as one
    // big-endian number must divide by 31, as 0x7801 = 31 * 991 does.
    if (z.size() < 6 || (z[0] & 0x0F) != 8 || (z[0] * 256 + z[1]) % 31 != 0) {
        error = "not a zlib stream";
        return false;
    }
    std::size_t at = 2;
    for (bool last = false; !last;) {
        if (at + 5 > z.size()) {
            error = "the image data ends early";
            return false;
        }
        // These two bits give the block type, and zero means stored.
        if ((z[at] & 0x06) != 0) {
            error = "compressed image data (only stored blocks, as this program writes, are read)";
            return false;
        }
        last = z[at] & 1;
        std::size_t n = z[at + 1] | std::size_t{z[at + 2]} << 8;
        std::size_t check = z[at + 3] | std::size_t{z[at + 4]} << 8;
        at += 5;
        // A length of 5 must come with 0xFFFA. The bounds test has to precede the insert, which
        // would otherwise read past the stream.
        if ((n ^ 0xFFFF) != check || at + n > z.size()) {
            error = "a damaged stored block";
            return false;
        }
        raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(at),
                   z.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    if (at + 4 > z.size() || get32(z, at) != adler32(raw)) {
        error = "the Adler-32 check of the image data fails";
        return false;
    }
    return true;
}

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (auto b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
    std::uint32_t a = 1, b = 0;
    for (auto v : bytes) {
        // Reducing at every byte keeps both sums below 65521, so neither overflows. The single
        // byte 1 gives a = 2 and b = 2, hence 0x00020002.
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

std::vector<std::uint8_t> encode_png(const pc::Picture& p) {
    std::map<std::uint32_t, std::uint8_t> index;
    for (auto px : p.pixels) {
        // A 257th colour already rules out the palette, so the remaining pixels need no look.
        if (index.size() > 256) break;
        index.emplace(px, 0);
    }
    const bool palette = index.size() <= 256;
    std::uint8_t n = 0;
    // Numbers follow the map's sorted order, the same order in which PLTE is written below, so a
    // pixel's index finds its own colour. With 257 colours n wraps, but the numbers then go
    // unused.
    for (auto& [colour, i] : index) i = n++;

    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, static_cast<std::uint32_t>(p.width));
    put32(ihdr, static_cast<std::uint32_t>(p.height));
    ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(palette ? 3 : 2), 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    if (palette) {
        std::vector<std::uint8_t> plte;
        for (auto& [colour, i] : index)
            plte.insert(plte.end(), {static_cast<std::uint8_t>(colour >> 16),
                                     static_cast<std::uint8_t>(colour >> 8),
                                     static_cast<std::uint8_t>(colour)});
        chunk(out, "PLTE", plte);
    }
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(p.height) * (static_cast<std::size_t>(p.width) * 3 + 1));
    for (int y = 0; y < p.height; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < p.width; ++x) {
            auto c = p.at(x, y);
            if (palette)
                raw.push_back(index.at(c));
            else
                raw.insert(raw.end(),
                           {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                            static_cast<std::uint8_t>(c)});
        }
    }
    chunk(out, "IDAT", zlib_stored(raw));
    chunk(out, "IEND", {});
    return out;
}

std::optional<pc::Picture> decode_png(std::span<const std::uint8_t> b, std::string& error) {
    if (b.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), b.begin())) {
        error = "not a PNG file";
        return std::nullopt;
    }
    pc::Picture p;
    int colour_type = -1;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> z;
    bool ended = false;
    for (std::size_t at = 8; !ended;) {
        if (at + 12 > b.size()) {
            error = "the file ends early";
            return std::nullopt;
        }
        std::size_t len = get32(b, at);
        // Compared with what is left, not added to `at`; the test above guarantees the subtraction
        // cannot wrap. With 100 bytes and `at` 80, at most 8 data bytes fit.
        if (len > b.size() - at - 12) {
            error = "a chunk runs past the end of the file";
            return std::nullopt;
        }
        auto body = b.subspan(at + 4, len + 4);
        if (crc32(body) != get32(b, at + 8 + len)) {
            error = "a chunk fails its CRC check";
            return std::nullopt;
        }
        std::string type(body.begin(), body.begin() + 4);
        auto data = body.subspan(4);
        if (type == "IHDR" && len == 13) {
            p.width = static_cast<int>(get32(data, 0));
            p.height = static_cast<int>(get32(data, 4));
            colour_type = data[9];
            // A size of 2^31 or more turns negative in the int and is refused here too. The upper
            // bound keeps the size products below small.
            if (data[8] != 8 || (colour_type != 2 && colour_type != 3) || data[12] != 0 ||
                p.width <= 0 || p.height <= 0 || p.width > 8192 || p.height > 8192) {
                error =
                    "an image format this program does not write (8-bit RGB or palette expected)";
                return std::nullopt;
            }
        } else if (type == "PLTE") {
            for (std::size_t i = 0; i + 2 < len; i += 3)
                palette.push_back(std::uint32_t{data[i]} << 16 | std::uint32_t{data[i + 1]} << 8 |
                                  data[i + 2]);
        } else if (type == "IDAT") {
            // Image data may be split over several chunks; they form one zlib stream, so they are
            // joined before unpacking.
            z.insert(z.end(), data.begin(), data.end());
        } else if (type == "IEND") {
            ended = true;
        }
        // Chunks of other types are skipped, though their CRC has been checked.
        at += len + 12;
    }
    if (colour_type < 0) {
        error = "the header chunk is missing";
        return std::nullopt;
    }
    std::vector<std::uint8_t> raw;
    if (!zlib_unstored(z, raw, error)) return std::nullopt;
    const std::size_t w = static_cast<std::size_t>(p.width), h = static_cast<std::size_t>(p.height);
    const std::size_t bpp = colour_type == 3 ? 1 : 3;
    // The row pointers below rely on this exact size. A 4x2 picture needs 2 * (4 + 1) = 10 bytes
    // with a palette and 2 * (12 + 1) = 26 as RGB.
    if (raw.size() != h * (w * bpp + 1)) {
        error = "the image data has the wrong size";
        return std::nullopt;
    }
    p.pixels.reserve(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* row = raw.data() + y * (w * bpp + 1);
        if (row[0] != 0) {
            error = "a filtered row (only unfiltered rows, as this program writes, are read)";
            return std::nullopt;
        }
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t* px = row + 1 + x * bpp;
            if (bpp == 1) {
                // The palette may hold fewer than 256 colours, or none when no PLTE came, so every
                // index is checked.
                if (*px >= palette.size()) {
                    error = "a colour index outside the palette";
                    return std::nullopt;
                }
                p.pixels.push_back(palette[*px]);
            } else {
                p.pixels.push_back(std::uint32_t{px[0]} << 16 | std::uint32_t{px[1]} << 8 | px[2]);
            }
        }
    }
    return p;
}

void write_png(const std::string& path, const pc::Picture& p) {
    OutputFile out(path, "picture");
    out.write(encode_png(p));
    out.close();
}

pc::Picture read_png(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        fail_usage(path + ": cannot read the picture (" + std::strerror(errno) +
                   "); make it with --update-golden");
    const auto file = read_file(path, "picture");
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    std::string error;
    auto p = decode_png(bytes, error);
    if (!p) fail_usage(path + ": " + error);
    // Moves the picture out of the optional, which spares a copy of its pixels.
    return std::move(*p);
}

}  // namespace host
