// Beam timing: status bits over a frame, the waits, the host's retrace call and the polling rule.
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace {

using pc::kClocksPerLine;

constexpr std::uint8_t kBlank = pc::status_bit::kDisplayDisabled;
constexpr std::uint8_t kRetrace = pc::status_bit::kVerticalRetrace;

TEST(FrameTiming, StatusBitsAcrossAFrame) {
    struct Case {
        std::uint64_t t;
        std::uint8_t status;
    };
    const Case cases[] = {
        {0, 0},        // first displayed dot
        {55, 0},       // last displayed clock of line 0
        {56, kBlank},  // horizontal blanking
        {75, kBlank},
        {76, 0},  // line 1
        {199 * kClocksPerLine + 55, 0},
        {199 * kClocksPerLine + 56, kBlank},
        {200 * kClocksPerLine, kBlank},  // vertical blanking
        {223 * kClocksPerLine + 75, kBlank},
        {224 * kClocksPerLine, kBlank | kRetrace},  // vertical retrace
        {239 * kClocksPerLine + 75, kBlank | kRetrace},
        {240 * kClocksPerLine, kBlank},
        {pc::kClocksPerFrame - 1, kBlank},
        {pc::kClocksPerFrame, 0},  // next frame
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::Adapter::status_at(c.t), c.status) << "at clock " << c.t;
    }
}

TEST(FrameTiming, NextChangeIsWhereTheStatusChanges) {
    // Walk a whole frame change by change and check against the clock-by-clock status.
    std::uint64_t t = 0;
    int changes = 0;
    while (t < pc::kClocksPerFrame) {
        const std::uint64_t next = pc::Adapter::next_status_change(t);
        ASSERT_GT(next, t);
        for (std::uint64_t u = t; u < next; ++u) {
            ASSERT_EQ(pc::Adapter::status_at(u), pc::Adapter::status_at(t)) << "at " << u;
        }
        ASSERT_NE(pc::Adapter::status_at(next), pc::Adapter::status_at(t)) << "at " << next;
        t = next;
        ++changes;
    }
    EXPECT_EQ(t, pc::kClocksPerFrame);
    EXPECT_EQ(changes, 2 * 200 + 2);  // each displayed line on and off, retrace on and off
}

TEST(FrameTiming, WaitsEndAtTheStartOfRetraceAndBlank) {
    struct Case {
        std::uint64_t from;
        std::uint64_t retrace;
        std::uint64_t blank;
    };
    const std::uint64_t r0 = 224 * kClocksPerLine;
    const Case cases[] = {
        {0, r0, 56},
        {56, r0, kClocksPerLine + 56},
        {r0, r0 + pc::kClocksPerFrame, pc::kClocksPerFrame + 56},
        {199 * kClocksPerLine + 56, r0, pc::kClocksPerFrame + 56},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::Adapter::next_retrace_start(c.from), c.retrace) << "from " << c.from;
        EXPECT_EQ(pc::Adapter::next_blank_start(c.from), c.blank) << "from " << c.from;
    }
}

class CountingHost : public pc::Host {
  public:
    void on_retrace(pc::Machine& m) override { calls.push_back(m.now()); }
    std::vector<std::uint64_t> calls;
};

TEST(FrameTiming, HostIsCalledAtEveryRetraceStartOnly) {
    CountingHost host;
    pc::Machine m({}, host);
    m.advance(3 * pc::kClocksPerFrame);
    const std::uint64_t r0 = 224 * kClocksPerLine;
    EXPECT_EQ(host.calls, (std::vector<std::uint64_t>{r0, r0 + pc::kClocksPerFrame,
                                                      r0 + 2 * pc::kClocksPerFrame}));
    m.wait_retrace();
    EXPECT_EQ(m.now(), r0 + 3 * pc::kClocksPerFrame);
    EXPECT_EQ(host.calls.size(), 4u);
    m.idle();
    EXPECT_EQ(m.now(), r0 + 4 * pc::kClocksPerFrame);
    EXPECT_EQ(host.calls.size(), 5u);
}

// The paddle game's retrace wait: read until bit 3 is clear, then until it is set.
TEST(StatusPolling, RetraceLoopEndsAtTheRetraceWithFewReads) {
    pc::NullHost host;
    pc::Machine m({}, host);
    m.advance(100);
    int reads = 0;
    while ((m.in(pc::port::kStatus)&kRetrace) != 0) ++reads;
    while ((m.in(pc::port::kStatus)&kRetrace) == 0) ++reads;
    const std::uint64_t r0 = 224 * kClocksPerLine;
    EXPECT_GE(m.now(), r0);
    EXPECT_LE(m.now(), r0 + 2);  // the read that saw it, plus port costs
    EXPECT_LT(reads, 2 * 200 + 10);
}

// The paddle game's pixel wait: read; if in blanking read once more; then read until blanking.
TEST(StatusPolling, RepeatedReadInTheSameBlankWaitsForAFreshBlank) {
    pc::NullHost host;
    pc::Machine m({}, host);
    m.advance_to(60);  // inside the horizontal blank of line 0
    EXPECT_NE(m.in(pc::port::kStatus)&kBlank, 0);
    EXPECT_EQ(m.in(pc::port::kStatus)&kBlank, 0);  // same state: moved on to line 1's display
    EXPECT_EQ(m.now(), kClocksPerLine);
    EXPECT_NE(m.in(pc::port::kStatus)&kBlank, 0);  // and then to line 1's blank
    EXPECT_EQ(m.now(), kClocksPerLine + 56);
}

TEST(StatusPolling, ReadAfterTheStateChangedIsNotSkipped) {
    pc::NullHost host;
    pc::Machine m({}, host);
    EXPECT_EQ(m.in(pc::port::kStatus), 0);
    m.advance(kClocksPerLine);  // work that spans a blank: status went 0, 1, 0
    const std::uint64_t before = m.now();
    EXPECT_EQ(m.in(pc::port::kStatus), 0);
    EXPECT_EQ(m.now(), before + 1);  // only the port's cost
}

}  // namespace
