// Placing and scaling the monitor picture in the window.
#include "host/live/monitor_scaler.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using host::Rect;

TEST(MonitorScaler, PlacesTheLargestPictureInTheMonitorsShape) {
    const struct {
        int w, h;
        Rect want;
    } cases[] = {
        {900, 720, {0, 0, 900, 720}},        // scale 3: the active 640x200 area is 800x600
        {1000, 800, {0, 0, 1000, 800}},      // between whole scales: all of it still
        {1920, 1080, {285, 0, 1350, 1080}},  // centred in the wider window
        {900, 1000, {0, 140, 900, 720}},     // and in the taller one
        {200, 100, {37, 0, 125, 100}},       // smaller than one pixel a line: the shape still kept
    };
    for (const auto& c : cases) {
        const auto r = host::place_display(c.w, c.h);
        EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}),
                  (std::array{c.want.x, c.want.y, c.want.w, c.want.h}))
            << c.w << "x" << c.h;
    }
}

TEST(MonitorScaler, RedrawsOnlyWhatChanged) {
    pc::Picture a{pc::kDisplayWidth, pc::kDisplayHeight,
                  std::vector<std::uint32_t>(pc::kDisplayWidth * pc::kDisplayHeight, 0x0000AA)};
    auto b = a;
    b.pixels[100 * pc::kDisplayWidth + 40] = 0xFFFFFF;
    b.pixels[101 * pc::kDisplayWidth + 43] = 0xFFFFFF;
    const auto area = pc::changed_area(a, b);
    EXPECT_EQ((std::array{area.x, area.y, area.w, area.h}), (std::array{40, 100, 4, 2}));
    EXPECT_TRUE(pc::changed_area(a, a).empty());

    // At three pixels a line the changed dots cover lines 300..305 and a few columns near x 50.
    pc::Picture frame{900, 720, std::vector<std::uint32_t>(900 * 720, 0)};
    const auto drawn = host::scale_into(b, area, host::place_display(900, 720), frame);
    EXPECT_EQ(drawn.y, 300);
    EXPECT_EQ(drawn.h, 6);
    EXPECT_LE(drawn.x, 50);
    EXPECT_GE(drawn.x + drawn.w, 55);
    EXPECT_LT(drawn.w, 12);
    EXPECT_GT(frame.at(50, 301) >> 16, 0xC0u) << "the white dot, blended at its edge";
    EXPECT_EQ(frame.at(51, 299), 0u) << "outside the changed area nothing is drawn";
}

// Between whole scales neighbouring scan lines are blended; at whole scales each line's pixels
// are its own.
TEST(MonitorScaler, SharpAtWholeScalesBlendedBetween) {
    pc::Picture stripes{pc::kDisplayWidth, pc::kDisplayHeight, {}};
    for (int y = 0; y < stripes.height; ++y)
        for (int x = 0; x < stripes.width; ++x)
            stripes.pixels.push_back(y % 2 == 0 ? 0xFFFFFFu : 0u);
    for (const auto& [h, blended] : {std::pair{720, false}, {480, false}, {800, true}}) {
        host::ScaledFrame f;
        f.update(stripes, {}, true, h * 5 / 4, h);
        int grey = 0;
        for (int y = 0; y < h; ++y) {
            const std::uint32_t c = f.frame().at(h * 5 / 8, y) & 0xFF;
            if (c != 0 && c != 0xFF) ++grey;
        }
        EXPECT_EQ(grey > 0, blended) << h << " lines: " << grey << " grey";
    }
}

// Drawing only the changed part over the old frame gives the frame drawn whole from the new
// picture, at whole and at fractional pixels a line.
TEST(MonitorScaler, ChangedPartDrawnOverTheOldFrameIsTheWholeNewFrame) {
    std::mt19937 random(5);
    pc::Picture before{pc::kDisplayWidth, pc::kDisplayHeight,
                       std::vector<std::uint32_t>(pc::kDisplayWidth * pc::kDisplayHeight)};
    for (auto& p : before.pixels) p = random() & 0xFFFFFF;
    for (const auto& [w, h] :
         {std::pair{900, 720}, {1000, 800}, {601, 333}, {200, 100}, {3600, 2880}, {3700, 2900}}) {
        for (const Rect area : {Rect{0, 0, 1, 1}, Rect{40, 100, 4, 2}, Rect{700, 230, 20, 10},
                                Rect{123, 7, 301, 177}}) {
            auto after = before;
            for (int y = area.y; y < area.y + area.h; ++y)
                for (int x = area.x; x < area.x + area.w; ++x)
                    after.pixels[static_cast<std::size_t>(y * after.width + x)] ^= 0x808080;
            host::ScaledFrame partial, whole;
            partial.update(before, {}, true, w, h);
            partial.update(after, area, false, w, h);
            whole.update(after, {}, true, w, h);
            EXPECT_EQ(partial.frame().pixels, whole.frame().pixels)
                << w << "x" << h << " changed at " << area.x << "," << area.y;
        }
    }
}

}  // namespace
