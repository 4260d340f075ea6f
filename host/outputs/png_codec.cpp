// PNG encoding and decoding through libpng's whole-image interface.
#include "host/outputs/png.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include "host/base/errors.h"

namespace host {

namespace {

// Owns a png_image between begin_read and finish_read (finish frees it; an early return must).
struct ImageGuard {
    png_image image{};
    ImageGuard() { image.version = PNG_IMAGE_VERSION; }
    ~ImageGuard() { png_image_free(&image); }
    ImageGuard(const ImageGuard&) = delete;
    ImageGuard& operator=(const ImageGuard&) = delete;
};

std::uint8_t byte_of(std::uint32_t colour, int shift) {
    return static_cast<std::uint8_t>(colour >> shift);
}

// The file without the chunks that name a colour space (gamma, chromaticities, sRGB, ICC profile):
// pictures of 8 bits a sample are compared by the colours they store, which libpng would otherwise
// convert. A 16-bit file keeps them (its samples may be linear light, as its gamma says); a file
// whose chunks do not parse is left as it is, for libpng to say what is wrong with it.
std::vector<std::uint8_t> without_colour_space(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kSignature = 8;
    constexpr std::size_t kFrame = 12;       // length, type and CRC around a chunk's data
    constexpr std::size_t kBitDepthAt = 24;  // in the header chunk, which comes first
    constexpr std::array<std::string_view, 4> kDropped{"gAMA", "cHRM", "sRGB", "iCCP"};
    const std::vector<std::uint8_t> whole(bytes.begin(), bytes.end());
    if (bytes.size() <= kBitDepthAt || bytes[kBitDepthAt] == 16) return whole;
    std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + kSignature);
    for (std::size_t at = kSignature; at < bytes.size();) {
        if (bytes.size() - at < kFrame) return whole;
        const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                                   std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (length > bytes.size() - at - kFrame) return whole;
        const std::string_view type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        const std::size_t end = type == "IEND" ? bytes.size() : at + kFrame + length;
        if (std::find(kDropped.begin(), kDropped.end(), type) == kDropped.end())
            out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const pc::Picture& p) {
    // The picture's colours in ascending order, the palette's (at most 257 are looked for);
    // neighbouring pixels mostly share one, so a pixel is looked up only where the colour changes.
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i < p.pixels.size() && colours.size() <= 256; ++i) {
        const std::uint32_t px = p.pixels[i];
        if (i > 0 && px == p.pixels[i - 1]) continue;
        const auto at = std::lower_bound(colours.begin(), colours.end(), px);
        if (at == colours.end() || *at != px) colours.insert(at, px);
    }
    const bool palette = colours.size() <= 256;
    std::vector<std::uint8_t> colormap;
    std::vector<std::uint8_t> buffer;
    buffer.reserve(p.pixels.size() * (palette ? 1 : 3));
    if (palette) {
        for (auto colour : colours)
            colormap.insert(colormap.end(),
                            {byte_of(colour, 16), byte_of(colour, 8), byte_of(colour, 0)});
        std::uint32_t last = 0;
        std::uint8_t last_index = 0;
        for (std::size_t i = 0; i < p.pixels.size(); ++i) {
            const std::uint32_t px = p.pixels[i];
            if (i == 0 || px != last) {
                last = px;
                last_index = static_cast<std::uint8_t>(
                    std::lower_bound(colours.begin(), colours.end(), px) - colours.begin());
            }
            buffer.push_back(last_index);
        }
    } else {
        for (auto px : p.pixels)
            buffer.insert(buffer.end(), {byte_of(px, 16), byte_of(px, 8), byte_of(px, 0)});
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    image.format = palette ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGB;
    image.colormap_entries = static_cast<png_uint_32>(colours.size());
    const void* map = palette ? colormap.data() : nullptr;
    // Compressed once, into room for the largest file the picture can make (libpng's bound; the
    // part not written is never touched); should the bound fall short, libpng says what it needs.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const png_alloc_size_t room = size;
        const auto out = std::make_unique_for_overwrite<std::uint8_t[]>(room);
        if (png_image_write_to_memory(&image, out.get(), &size, 0, buffer.data(), 0, map))
            return std::vector<std::uint8_t>(out.get(), out.get() + size);
        if (size <= room) break;  // not for want of room
    }
    fail_usage(std::string("cannot encode the picture: ") + image.message);
}

std::optional<pc::Picture> decode_png(std::span<const std::uint8_t> bytes, std::string& error,
                                      int max_side) {
    const auto stored = without_colour_space(bytes);  // read from here until finish_read
    ImageGuard g;
    if (!png_image_begin_read_from_memory(&g.image, stored.data(), stored.size())) {
        error = std::string("not a readable PNG file: ") + g.image.message;
        return std::nullopt;
    }
    const auto side = static_cast<png_uint_32>(max_side);
    if (g.image.width > side || g.image.height > side) {
        error = "a picture of " + std::to_string(g.image.width) + "x" +
                std::to_string(g.image.height) + " pixels, larger than " +
                std::to_string(max_side) + " on a side";
        return std::nullopt;
    }
    g.image.format = PNG_FORMAT_RGB;
    // Pictures are compared by their stored colours: a 16-bit file that names no gamma holds them
    // as 8-bit ones do, not as linear light (libpng's assumption otherwise).
    g.image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(g.image), 0);  // alpha is laid over this black
    if (!png_image_finish_read(&g.image, nullptr, rgb.data(), 0, nullptr)) {
        error = std::string("a damaged PNG file: ") + g.image.message;
        return std::nullopt;
    }
    pc::Picture p{static_cast<int>(g.image.width), static_cast<int>(g.image.height), {}};
    p.pixels.reserve(rgb.size() / 3);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        p.pixels.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 |
                           rgb[i + 2]);
    return p;
}

}  // namespace host
