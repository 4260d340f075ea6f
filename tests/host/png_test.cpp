// PNG files: checksums, a round trip with and without a palette, damaged files refused.
#include "host/png.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

pc::Picture picture(int w, int h, int colours) {
    pc::Picture p{w, h, {}};
    // Pixel i takes colour i % colours times 0x010203, so with 3 colours pixel 5 gets 0x020406.
    // Nothing masks the product, and an index above 254 would spill past 24 bits; the 37x5 picture
    // stops at 184.
    for (int i = 0; i < w * h; ++i)
        p.pixels.push_back(static_cast<std::uint32_t>(i % colours) * 0x010203u);
    return p;
}

TEST(Png, ChecksumsMatchKnownValues) {
    EXPECT_EQ(host::crc32(bytes_of("123456789")), 0xCBF43926u);
    // With no input the CRC's initial and final inversions cancel to 0, while Adler-32 starts its
    // low sum at 1.
    EXPECT_EQ(host::crc32(bytes_of("")), 0u);
    EXPECT_EQ(host::adler32(bytes_of("Wikipedia")), 0x11E60398u);
    EXPECT_EQ(host::adler32(bytes_of("")), 1u);
}

TEST(Png, PicturesRoundTrip) {
    // 16 colours (a palette), 300 colours (RGB), and more than one stored block of data.
    for (auto p : {picture(320, 200, 16), picture(37, 5, 300), picture(640, 200, 4)}) {
        auto bytes = host::encode_png(p);
        std::string error;
        auto back = host::decode_png(bytes, error);
        // A refusal must stop the test here, since the checks below dereference the result.
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->width, p.width);
        EXPECT_EQ(back->height, p.height);
        EXPECT_TRUE(back->pixels == p.pixels) << p.width << "x" << p.height;
    }
}

TEST(Png, DamagedFilesAreRefusedWithTheReason) {
    const auto good = host::encode_png(picture(8, 8, 3));
    const struct {
        std::size_t at;
        std::uint8_t value;
        const char* error;
    } cases[] = {
        {0, 'X', "not a PNG file"},
        {good.size() / 2, 0x55, "fails its CRC check"},
    };
    for (const auto& c : cases) {
        auto bad = good;
        // The new value must differ from the byte it replaces, or the copy stays undamaged and
        // decodes.
        bad[c.at] = c.value;
        std::string error;
        EXPECT_FALSE(host::decode_png(bad, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Signature (8 bytes) and header chunk (25) end at 33, so a cut at 40 falls inside the next
    // chunk's type field.
    std::string error;
    EXPECT_FALSE(
        host::decode_png(std::vector<std::uint8_t>(good.begin(), good.begin() + 40), error));
    EXPECT_NE(error.find("ends early"), std::string::npos) << error;
}

}  // namespace
