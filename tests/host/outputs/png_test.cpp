// PNG files: round trips, files saved in other forms by other tools, damaged files refused.
#include "host/outputs/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

pc::Picture picture(int w, int h, int colours) {
    pc::Picture p{w, h, {}};
    for (int i = 0; i < w * h; ++i)
        p.pixels.push_back(static_cast<std::uint32_t>(i % colours) * 0x010203u & 0xFFFFFFu);
    return p;
}

// The picture as another tool might save it: `format` is an 8-bit libpng format (grey, RGBA, ...),
// written compressed with libpng's own choice of row filters.
std::vector<std::uint8_t> saved_as(const pc::Picture& p, png_uint_32 format) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    image.format = format;
    const int channels = static_cast<int>(PNG_IMAGE_SAMPLE_CHANNELS(format));
    std::vector<std::uint8_t> narrow;
    for (auto px : p.pixels) {
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(px >> 16),
                                     static_cast<std::uint8_t>(px >> 8),
                                     static_cast<std::uint8_t>(px)};
        for (int c = 0; c < channels; ++c) {
            const bool alpha = (format & PNG_FORMAT_FLAG_ALPHA) && c == channels - 1;
            const int bgr = (format & PNG_FORMAT_FLAG_BGR) ? 2 - c : c;
            const std::uint8_t v = alpha ? 255 : rgb[channels >= 3 ? bgr : 1];
            narrow.push_back(v);
        }
    }
    const void* buffer = narrow.data();
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, buffer, 0, nullptr));
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, buffer, 0, nullptr))
        << image.message;
    out.resize(size);
    return out;
}

// The picture as RGB through libpng's row interface, which the whole-image one cannot write:
// 16 bits a sample with no gamma named (each 8-bit value v as v * 257), interlaced, or naming
// a gamma (not 0) for the colours it stores.
std::vector<std::uint8_t> saved_rows(const pc::Picture& p, int bit_depth, int interlace,
                                     double gamma) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> out;
    png_set_write_fn(
        png, &out,
        [](png_structp w, png_bytep data, png_size_t n) {
            auto& o = *static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(w));
            o.insert(o.end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height),
                 bit_depth, PNG_COLOR_TYPE_RGB, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    if (gamma != 0) png_set_gAMA(png, info, gamma);
    std::vector<std::vector<std::uint8_t>> rows(static_cast<std::size_t>(p.height));
    std::vector<png_bytep> row_pointers;
    for (int y = 0; y < p.height; ++y) {
        auto& row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < p.width; ++x)
            for (int shift : {16, 8, 0}) {
                const auto v = static_cast<std::uint8_t>(p.at(x, y) >> shift);
                row.insert(row.end(), bit_depth == 16 ? 2 : 1, v);
            }
        row_pointers.push_back(row.data());
    }
    png_set_rows(png, info, row_pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

TEST(Png, PicturesRoundTripCompressed) {
    // 16 colours (a palette), 300 colours (RGB), and a picture larger than a deflate block.
    for (auto p : {picture(320, 200, 16), picture(37, 5, 300), picture(640, 200, 4)}) {
        auto bytes = host::encode_png(p);
        std::string error;
        auto back = host::decode_png(bytes, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->width, p.width);
        EXPECT_EQ(back->height, p.height);
        EXPECT_TRUE(back->pixels == p.pixels) << p.width << "x" << p.height;
    }
    // A screen of few colours compresses to a small part of its stored size.
    EXPECT_LT(host::encode_png(picture(640, 200, 4)).size(), 640u * 200u / 20u);
}

TEST(Png, PicturesOtherToolsSavedReadAsTheSamePixels) {
    auto grey = picture(64, 40, 7);  // shades of grey survive a grey file
    for (auto& px : grey.pixels) px = (px & 0xFF) * 0x010101u;
    const struct {
        const pc::Picture& picture;
        png_uint_32 format;
        const char* what;
        int row_bits = 0;  // not 0: written RGB row by row, with these bits a sample
        int interlace = PNG_INTERLACE_NONE;
        double gamma = 0;
    } cases[] = {
        {grey, PNG_FORMAT_GRAY, "grey"},
        {grey, PNG_FORMAT_GA, "grey with alpha"},
        {picture(64, 40, 300), PNG_FORMAT_RGB, "RGB"},
        {picture(64, 40, 300), PNG_FORMAT_RGBA, "RGB with alpha"},
        {picture(64, 40, 5), PNG_FORMAT_BGR, "BGR order"},
        {picture(64, 40, 300), PNG_FORMAT_RGB, "16 bits a sample", 16},
        {picture(64, 40, 300), PNG_FORMAT_RGB, "interlaced", 8, PNG_INTERLACE_ADAM7},
        {picture(64, 40, 300), PNG_FORMAT_RGB, "gamma 1.8 named", 8, PNG_INTERLACE_NONE, 1 / 1.8},
        {picture(64, 40, 300), PNG_FORMAT_RGB, "sRGB gamma named, 16 bits", 16, PNG_INTERLACE_NONE,
         1 / 2.2},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto bytes = c.row_bits ? saved_rows(c.picture, c.row_bits, c.interlace, c.gamma)
                                      : saved_as(c.picture, c.format);
        auto back = host::decode_png(bytes, error);
        ASSERT_TRUE(back) << c.what << ": " << error;
        EXPECT_TRUE(back->pixels == c.picture.pixels) << c.what;
    }
}

TEST(Png, GoldenPicturesInTheOldStoredFormStillRead) {
    const auto golden = std::filesystem::path(ARCADE_SOURCE_DIR) / "tests/host/golden/prompt.png";
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << golden;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    auto p = host::decode_png(bytes, error);
    ASSERT_TRUE(p) << error;
    // Written again compressed, the same pixels in fewer bytes.
    auto again = host::encode_png(*p);
    EXPECT_LT(again.size() * 10, bytes.size());
    EXPECT_TRUE(host::decode_png(again, error)->pixels == p->pixels);
}

TEST(Png, DamagedFilesAreRefusedWithTheReason) {
    const auto good = host::encode_png(picture(8, 8, 3));
    auto wide = good;  // a header that claims a picture too large to hold, with a valid CRC
    set32(wide, 16, 9000);
    set32(wide, 29, static_cast<std::uint32_t>(crc32(0, wide.data() + 12, 17)));
    auto bad_data = good;  // the last chunk before IEND is the image data
    bad_data[good.size() - 12 - 6] ^= 0x55;
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* error;
    } cases[] = {
        {{}, "not a readable PNG file"},
        {{good.begin(), good.begin() + 7}, "not a readable PNG file"},
        {[&] {
             auto b = good;
             b[0] = 'X';
             return b;
         }(),
         "not a readable PNG file"},
        {[&] {
             auto b = good;
             b[20] ^= 1;
             return b;
         }(),
         "CRC"},                                                // in the header
        {{good.begin(), good.end() - 20}, "damaged PNG file"},  // ends in the image data
        {bad_data, "damaged PNG file"},
        {wide, "9000x8 pixels, larger than 8192"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(host::decode_png(c.bytes, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
