// Tests of the drawing services: the line, box, circle and fill rules and image blocks.
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "tests/services/draw_support.h"

namespace services::test {
namespace {

using services::BlockAction;
using services::LineKind;

std::vector<Point> offsets(const std::vector<Point>& points, Point centre) {
    std::vector<Point> out;
    for (Point p : points) out.push_back({p.x - centre.x, p.y - centre.y});
    return out;
}

TEST(DrawLine, SetsThePixelsOfTheLineRule) {
    struct Case {
        Point a, b;
        std::vector<Point> pixels;
    };
    const Case cases[] = {
        // The error starts at half the major distance, so the pixels depend on the direction.
        {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {{4, 2}, {0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {{2, 0}, {0, 4}, {{2, 0}, {1, 1}, {1, 2}, {0, 3}, {0, 4}}},
        {{5, 7}, {5, 7}, {{5, 7}}},
        // Ends are clamped to the screen, not cut where the line crosses the edge.
        {{-3, 5}, {2, 5}, {{0, 5}, {1, 5}, {2, 5}}},
        {{317, 197}, {325, 205}, {{317, 197}, {318, 198}, {319, 199}}},
        {{318, 0}, {330, 3}, {{318, 0}, {318, 1}, {319, 2}, {319, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " to " + testing::PrintToString(c.b));
        Bench bench;
        bench.draw.draw_line(c.a.x, c.a.y, c.b.x, c.b.y);
        EXPECT_EQ(bench.lit(), in_rows(c.pixels));
    }
}

TEST(DrawLine, LeavesPenAtTheUnclampedSecondPointAndSetsTheColour) {
    Bench bench;
    bench.draw.draw_line(-3, 5, 2, 400, 1);
    EXPECT_EQ(bench.ctx.pen, (Point{2, 400}));
    EXPECT_EQ(bench.ctx.colour, 1);
    EXPECT_EQ(bench.ctx.get_pixel(2, 199), 1);
    bench.draw.draw_line(0, 0, 1, 0);
    EXPECT_EQ(bench.ctx.colour, 3);
}

TEST(DrawLine, FilledBoxCoversTheClampedRectangle) {
    Bench bench;
    bench.draw.draw_line(5, -4, 1, 2, 2, LineKind::FilledBox);
    std::vector<Point> box;
    for (int y = 0; y <= 2; ++y) {
        for (int x = 1; x <= 5; ++x) box.push_back({x, y});
    }
    EXPECT_EQ(bench.lit(), box);
    EXPECT_EQ(bench.count(2), 15);
    EXPECT_EQ(bench.ctx.pen, (Point{1, 2}));
}

TEST(DrawLine, RejectsAColourOutside0To3) {
    Bench bench;
    EXPECT_NE(failure([&] { bench.draw.draw_line(0, 0, 5, 5, 4); }).find("Illegal function call"),
              std::string::npos);
}

const std::vector<Point> kRadius5 = {
    {5, 0},  {-5, 0},  {5, 1},  {5, -1},  {-5, 1}, {-5, -1}, {5, 2},  {5, -2},  {-5, 2}, {-5, -2},
    {4, 2},  {4, -2},  {-4, 2}, {-4, -2}, {3, 3},  {3, -3},  {-3, 3}, {-3, -3}, {2, 4},  {2, -4},
    {-2, 4}, {-2, -4}, {1, 4},  {1, -4},  {-1, 4}, {-1, -4}, {0, 4},  {0, -4},
};

TEST(DrawCircle, RadiusFiveIsTheTwentyEightPixelsOnScreen) {
    ASSERT_EQ(in_rows(kRadius5).size(), 28u);
    // Near an edge, points off the screen are left out, not moved onto it.
    for (Point centre : {Point{100, 100}, Point{2, 197}}) {
        SCOPED_TRACE(testing::PrintToString(centre));
        Bench bench;
        bench.draw.draw_circle(centre.x, centre.y, 5, 2);
        std::vector<Point> expected;
        for (Point d : kRadius5) {
            const Point p{centre.x + d.x, centre.y + d.y};
            if (p.x >= 0 && p.x < 320 && p.y >= 0 && p.y < 200) expected.push_back(p);
        }
        EXPECT_EQ(bench.lit(), in_rows(expected));
        EXPECT_EQ(bench.ctx.pen, centre);
        EXPECT_EQ(bench.ctx.colour, 2);
    }
}

TEST(DrawCircle, ArcsKeepThePartOfTheCircleBetweenTheirAngles) {
    const Point centre{100, 100};
    Bench full;
    full.draw.draw_circle(centre.x, centre.y, 6);
    const std::vector<Point> circle = offsets(full.lit(), centre);

    struct Case {
        double start, end;
        bool (*keeps)(Point);
    };
    const Case cases[] = {
        // Start above end: everything outside them, here the lower half with both ends.
        {3.14, 0, [](Point d) { return d.y >= 0; }},
        {0, std::numbers::pi / 2, [](Point d) { return d.x >= 0 && d.y <= 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        Bench bench;
        bench.draw.draw_circle(centre.x, centre.y, 6, 3, c.start, c.end);
        std::vector<Point> expected;
        for (Point d : circle) {
            if (c.keeps(d)) expected.push_back(d);
        }
        EXPECT_EQ(offsets(bench.lit(), centre), expected);
    }
}

TEST(DrawCircle, AspectScalesTheVerticalOrAboveOneTheHorizontalRadius) {
    struct Case {
        std::optional<double> aspect;
        int width, height;  // largest |dx| and |dy|
    };
    const Case cases[] = {{std::nullopt, 5, 4}, {1.0, 5, 5}, {2.0, 3, 5}, {0.5, 5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect ? *c.aspect : -1);
        Bench bench;
        bench.draw.draw_circle(100, 100, 5, 3, std::nullopt, std::nullopt, c.aspect);
        int width = 0;
        int height = 0;
        for (Point d : offsets(bench.lit(), {100, 100})) {
            width = std::max(width, std::abs(d.x));
            height = std::max(height, std::abs(d.y));
        }
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(DrawCircle, RejectsImpossibleArguments) {
    const std::function<void(services::Draw&)> calls[] = {
        [](services::Draw& d) { d.draw_circle(100, 100, -1); },
        [](services::Draw& d) { d.draw_circle(100, 100, 5, 3, 7.0); },
        [](services::Draw& d) { d.draw_circle(100, 100, 5, 3, 0.0, std::nan("")); },
        [](services::Draw& d) { d.draw_circle(100, 100, 5, 3, {}, {}, -1.0); },
    };
    for (const auto& call : calls) {
        Bench bench;
        EXPECT_NE(failure([&] { call(bench.draw); }).find("Illegal function call"),
                  std::string::npos);
    }
}

// A box outline (10,10)-(50,50) in colour 3 with a wall from the top down to y 40 at x 30, so
// the right half is only reached round the wall's foot, and a closed square (40,20)-(44,24).
void draw_rooms(Bench& bench) {
    auto& d = bench.draw;
    d.draw_line(10, 10, 50, 10);
    d.draw_line(50, 10, 50, 50);
    d.draw_line(50, 50, 10, 50);
    d.draw_line(10, 50, 10, 10);
    d.draw_line(30, 10, 30, 40);
    d.draw_line(40, 20, 44, 20);
    d.draw_line(44, 20, 44, 24);
    d.draw_line(44, 24, 40, 24);
    d.draw_line(40, 24, 40, 20);
}

bool in_room(int x, int y) {
    const bool inside = x > 10 && x < 50 && y > 10 && y < 50;
    const bool wall = x == 30 && y <= 40;
    const bool square = x >= 40 && x <= 44 && y >= 20 && y <= 24;
    return inside && !wall && !square;
}

TEST(PaintRegion, FillsEveryPixelJoinedToTheStartRoundObstacles) {
    for (int paint : {1, 3}) {  // 3 equals the border
        SCOPED_TRACE(paint);
        Bench bench;
        draw_rooms(bench);
        bench.draw.paint_region(20, 20, paint, 3);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool border = bench.ctx.get_pixel(x, y) == 3 && !in_room(x, y);
                const int expected = in_room(x, y) ? paint : border ? 3 : 0;
                ASSERT_EQ(bench.ctx.get_pixel(x, y), expected) << "at (" << x << ',' << y << ')';
            }
        }
        EXPECT_EQ(bench.ctx.pen, (Point{20, 20}));
        EXPECT_EQ(bench.ctx.colour, paint);
    }
}

TEST(PaintRegion, ARunThatChangesNothingPassesNothingOn) {
    // A box (10,10)-(50,50) in colour 3 split at y 30 by a band already in the paint colour 1.
    struct Case {
        int band_right;  // the band runs from x 11 to here
        Point start;
        bool lower_half_painted;
    };
    const Case cases[] = {
        {49, {20, 20}, false},  // the band is reached from above and changes nothing
        {48, {20, 20}, true},   // its last pixel changes, so the band passes the fill on
        {49, {20, 30}, true},   // the start run passes the fill on whatever it changed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.start) + " band to x " +
                     std::to_string(c.band_right));
        Bench bench;
        auto& d = bench.draw;
        d.draw_line(10, 10, 50, 10);
        d.draw_line(50, 10, 50, 50);
        d.draw_line(50, 50, 10, 50);
        d.draw_line(10, 50, 10, 10);
        d.draw_line(11, 30, c.band_right, 30, 1);
        d.paint_region(c.start.x, c.start.y, 1, 3);
        for (int y = 11; y <= 49; ++y) {
            const int expected = y <= 30 || c.lower_half_painted ? 1 : 0;
            for (int x = 11; x <= 49; ++x)
                ASSERT_EQ(bench.ctx.get_pixel(x, y), expected) << "at (" << x << ',' << y << ')';
        }
    }
}

TEST(PaintRegion, RelativeStartFromThePenAndNothingOnABorderPixel) {
    Bench bench;
    draw_rooms(bench);
    bench.ctx.pen = {10, 10};
    bench.draw.paint_region(0, 0, 1, 3, true);  // on the border: nothing
    EXPECT_EQ(bench.count(1), 0);
    bench.draw.paint_region(32, 30, 2, 3, true);
    EXPECT_EQ(bench.ctx.get_pixel(11, 11), 2);
    EXPECT_EQ(bench.ctx.get_pixel(42, 22), 0);
    EXPECT_EQ(bench.ctx.pen, (Point{42, 40}));
}

// A 5x3 picture at (3,4) of every colour, so that bytes and bit pairs both show.
void draw_pattern(Bench& bench) {
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) bench.ctx.set_pixel(3 + x, 4 + y, (x + y) % 4);
    }
}

TEST(ImageBlock, CapturesSizeAndRowsInTheByteFormat) {
    Bench bench;
    draw_pattern(bench);
    std::array<std::uint8_t, services::block_bytes(5, 3)> block{};
    ASSERT_EQ(block.size(), 10u);
    bench.draw.capture_block(7, 6, 3, 4, block);  // corners in either order
    // Width 10 bits, height 3; each row 0,1,2,3 | 0 (padded), shifted by one colour a row.
    const std::array<std::uint8_t, 10> expected{10, 0, 3, 0, 0x1B, 0x00, 0x6C, 0x40, 0xB1, 0x80};
    EXPECT_EQ(block, expected);
    EXPECT_EQ(bench.ctx.pen, (Point{3, 4}));
}

TEST(ImageBlock, PutsBackWithPsetXorAndOr) {
    Bench bench;
    draw_pattern(bench);
    std::vector<std::uint8_t> block(services::block_bytes(5, 3));
    bench.draw.capture_block(3, 4, 7, 6, block);

    // PSET at an unaligned point copies the picture, blank pixels included.
    bench.draw.draw_line(101, 50, 105, 52, 3, LineKind::FilledBox);
    bench.draw.put_block(101, 50, block, BlockAction::Pset);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(bench.ctx.get_pixel(101 + x, 50 + y), (x + y) % 4) << x << ',' << y;
        }
    }
    EXPECT_EQ(bench.ctx.pen, (Point{101, 50}));

    // XOR twice restores the screen; OR combines.
    const auto before = bench.machine.adapter.memory();
    bench.draw.put_block(4, 5, block);
    EXPECT_NE(bench.machine.adapter.memory(), before);
    bench.draw.put_block(4, 5, block, BlockAction::Xor);
    EXPECT_EQ(bench.machine.adapter.memory(), before);
    bench.ctx.set_pixel(200, 100, 2);
    bench.draw.put_block(199, 99, block, BlockAction::Or);  // pixel (1,1) of the block is 2
    EXPECT_EQ(bench.ctx.get_pixel(200, 100), 2);
    EXPECT_EQ(bench.ctx.get_pixel(201, 100), 3);
}

TEST(ImageBlock, PutLeavesWhatStoringItsPixelsOneByOneLeaves) {
    // Every width of a few bytes at every place in a screen byte, with each action, over a
    // patterned screen: the same memory and the same generations (the picture's record of what
    // changed) as storing the block's pixels one by one from left to right.
    for (const BlockAction action : {BlockAction::Pset, BlockAction::Xor, BlockAction::Or}) {
        for (int w = 1; w <= 13; ++w) {
            for (int x = 100; x < 104; ++x) {
                SCOPED_TRACE(testing::Message() << "action " << static_cast<int>(action)
                                                << ", width " << w << " at x " << x);
                constexpr int kHeight = 2;
                const std::size_t row_bytes = (2 * static_cast<std::size_t>(w) + 7) / 8;
                std::vector<std::uint8_t> block(services::block_bytes(w, kHeight));
                block[0] = static_cast<std::uint8_t>(2 * w);
                block[2] = kHeight;
                for (std::size_t i = 4; i < block.size(); ++i)
                    block[i] = static_cast<std::uint8_t>(i * 73 + static_cast<std::size_t>(w) * 29);
                Bench put, each;
                for (Bench* b : {&put, &each})
                    for (int y = 0; y < kHeight; ++y)
                        for (int px = 96; px < 120; ++px)
                            b->ctx.set_pixel(px, 40 + y, (px * 7 + y * 3) % 4);
                put.draw.put_block(x, 40, block, action);
                for (int y = 0; y < kHeight; ++y) {
                    for (int col = 0; col < w; ++col) {
                        const std::size_t byte = 4 + static_cast<std::size_t>(y) * row_bytes +
                                                 static_cast<std::size_t>(col / 4);
                        const int c = block[byte] >> (6 - 2 * (col % 4)) & 3;
                        const int old = each.ctx.get_pixel(x + col, 40 + y);
                        const int now = action == BlockAction::Xor  ? old ^ c
                                        : action == BlockAction::Or ? old | c
                                                                    : c;
                        services::store_pixel(each.machine.adapter, x + col, 40 + y, now);
                    }
                }
                const pc::Adapter& a = put.machine.adapter;
                const pc::Adapter& b = each.machine.adapter;
                ASSERT_EQ(a.memory(), b.memory());
                ASSERT_EQ(a.generation(), b.generation());
                for (std::size_t i = 0; i < pc::kVideoBlocks; ++i)
                    ASSERT_EQ(a.block_generation(i), b.block_generation(i)) << "block " << i;
            }
        }
    }
}

TEST(ImageBlock, FailsOffScreenOrOverCapacity) {
    std::vector<std::uint8_t> block(services::block_bytes(5, 3));
    const std::function<void(services::Draw&)> calls[] = {
        [&](services::Draw& d) { d.capture_block(-1, 0, 3, 2, block); },
        [&](services::Draw& d) { d.capture_block(0, 0, 4, 200, block); },
        [&](services::Draw& d) { d.capture_block(0, 0, 8, 2, block); },  // 9 wide needs 13
        [&](services::Draw& d) { d.put_block(316, 0, block); },          // to x 320
        [&](services::Draw& d) { d.put_block(0, 198, block); },          // to y 200
        [&](services::Draw& d) { d.put_block(-1, 0, block); },
        [&](services::Draw& d) { d.put_block(0, 0, std::span(block).first(9)); },  // rows missing
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        Bench bench;
        bench.draw.capture_block(0, 0, 4, 2, block);
        EXPECT_NE(failure([&] { calls[i](bench.draw); }).find("Illegal function call"),
                  std::string::npos);
    }
    Bench bench;  // the largest that fits
    bench.draw.capture_block(0, 0, 4, 2, block);
    bench.draw.put_block(315, 197, block);
}

}  // namespace
}  // namespace services::test
