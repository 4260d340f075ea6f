// The pictures kept for rewinding: any kept picture comes back exactly, walking back or forth;
// a move back drops what came after it; the span and the budget drop the oldest.
#include "host/live/picture_history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/picture.h"

namespace {

constexpr int kWidth = 64, kHeight = 24;

// Picture n: a ground of colour n % 3 with a small figure that moves with n, and now and then a
// picture of all new colours.
pc::Picture frame(int n) {
    pc::Picture p{kWidth, kHeight, {}};
    p.pixels.assign(kWidth * kHeight, pc::kRgbiColours[static_cast<std::size_t>(n % 3)]);
    if (n % 7 == 6)
        for (std::size_t i = 0; i < p.pixels.size(); ++i)
            p.pixels[i] = pc::kRgbiColours[(i + static_cast<std::size_t>(n)) % 16];
    for (int y = 2; y < 6; ++y)
        for (int x = n % 50; x < n % 50 + 5; ++x)
            p.pixels[static_cast<std::size_t>(y * kWidth + x)] = pc::kRgbiColours[14];
    return p;
}

constexpr pc::Rect kAll{0, 0, kWidth, kHeight};

TEST(PictureHistory, EveryKeptPictureComesBackWalkingEitherWay) {
    host::PictureHistory history;
    for (int n = 0; n < 40; ++n)
        history.show(frame(n), kAll, 1000 + 100 * static_cast<std::uint64_t>(n));
    EXPECT_EQ(history.oldest(), 1000u);
    const int order[] = {39, 20, 0, 5, 38, 17, 17, 1, 39};
    for (int n : order) {
        const auto t = 1000 + 100 * static_cast<std::uint64_t>(n);
        EXPECT_EQ(history.walk_to(t + 50), t) << n;  // between two pictures: the earlier
        EXPECT_EQ(history.picture().pixels, frame(n).pixels) << n;
    }
    // Before the oldest: the oldest.
    EXPECT_EQ(history.walk_to(0), 1000u);
    EXPECT_EQ(history.picture().pixels, frame(0).pixels);
}

TEST(PictureHistory, AMoveBackDropsThePicturesAfterIt) {
    host::PictureHistory history;
    for (int n = 0; n < 10; ++n) history.show(frame(n), kAll, 100 * static_cast<std::uint64_t>(n));
    history.went_back(450);  // the picture of 400 stands
    EXPECT_EQ(history.picture().pixels, frame(4).pixels);
    EXPECT_EQ(history.count(), 5u);
    // Played on from there: a new picture at 450, then the walk reaches both old and new.
    history.show(frame(20), kAll, 450);
    EXPECT_EQ(history.walk_to(9999), 450u);
    EXPECT_EQ(history.picture().pixels, frame(20).pixels);
    EXPECT_EQ(history.walk_to(300), 300u);
    EXPECT_EQ(history.picture().pixels, frame(3).pixels);
    // Back to the oldest: it alone stays; before anything kept, the history starts afresh.
    history.went_back(0);
    EXPECT_EQ(history.count(), 1u);
    EXPECT_EQ(history.picture().pixels, frame(0).pixels);
    host::PictureHistory later;
    later.show(frame(0), kAll, 100);
    later.show(frame(1), kAll, 200);
    later.went_back(50);
    EXPECT_TRUE(later.empty());
}

TEST(PictureHistory, TheSpanAndTheBudgetDropTheOldest) {
    host::PictureHistory by_span(1000);
    for (int n = 0; n < 30; ++n) by_span.show(frame(n), kAll, 100 * static_cast<std::uint64_t>(n));
    // The oldest kept is the picture shown a span ago.
    EXPECT_EQ(by_span.oldest(), 1900u);
    EXPECT_EQ(by_span.walk_to(0), by_span.oldest());
    const auto oldest = static_cast<int>(by_span.oldest() / 100);
    EXPECT_EQ(by_span.picture().pixels, frame(oldest).pixels);

    host::PictureHistory by_budget(UINT64_MAX, 4000);
    for (int n = 0; n < 60; ++n) by_budget.show(frame(n), kAll, static_cast<std::uint64_t>(n));
    EXPECT_LE(by_budget.bytes(), 4000u);
    EXPECT_GT(by_budget.oldest(), 0u);
    by_budget.walk_to(by_budget.oldest());
    EXPECT_EQ(by_budget.picture().pixels, frame(static_cast<int>(by_budget.oldest())).pixels);
}

TEST(PictureHistory, AFigureThatMovesCostsItsRectangleNotThePicture) {
    host::PictureHistory history;
    history.show(frame(1), kAll, 0);
    const auto before = history.bytes();
    pc::Picture moved = frame(1);
    moved.pixels[static_cast<std::size_t>(3 * kWidth + 30)] = pc::kRgbiColours[9];
    history.show(moved, {30, 3, 1, 1}, 100);
    EXPECT_LE(history.bytes() - before, 4u);
    history.walk_to(0);
    EXPECT_EQ(history.picture().pixels, frame(1).pixels);
}

}  // namespace
