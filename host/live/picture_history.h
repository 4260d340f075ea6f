// The pictures shown in the last minute of play, kept small, to show time running backwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "host/outputs/picture_sink.h"
#include "pc/clock.h"
#include "pc/picture.h"

namespace host {

inline constexpr std::uint64_t kHistorySpan = 60 * pc::kTimerHz;  // a minute of virtual time
inline constexpr std::size_t kHistoryBytes = 32u << 20;           // what it may take at most

// Each picture is kept as the change from the one before: its pixels as indices of the colours
// seen, the changed rectangle's exclusive-or with the picture before, its runs of zeros counted
// (a moving figure is a few hundred bytes). Only the newest picture is kept whole; an older one is
// reached by undoing changes from there, and exclusive-or undoes itself, so the walk goes either
// way. The oldest changes go once past the span or the budget.
class PictureHistory final : public PictureSink {
  public:
    explicit PictureHistory(std::uint64_t span = kHistorySpan, std::size_t budget = kHistoryBytes)
        : span_(span), budget_(budget) {
        palette_.reserve(kColours);
    }

    void show(const pc::Picture& picture, pc::Rect changed, std::uint64_t now) override;
    // The pictures after `to` are gone; the walk stands at the one shown at `to`.
    void went_back(std::uint64_t to) override;

    bool empty() const { return width_ == 0; }
    // The time of the oldest picture kept (of the newest when only one is).
    std::uint64_t oldest() const { return time_of(0); }
    // Walks to the last picture shown at or before `t` (the oldest for anything earlier); its
    // time.
    std::uint64_t walk_to(std::uint64_t t);
    // The picture the walk stands at.
    const pc::Picture& picture();
    // The bytes the kept changes take.
    std::size_t bytes() const { return bytes_; }
    std::size_t count() const { return changes_.size() + (empty() ? 0 : 1); }
    // The most they took (the whole newest picture included), how many pictures and what time
    // they spanned then.
    std::size_t peak_bytes() const { return peak_bytes_; }
    std::size_t peak_count() const { return peak_count_; }
    std::uint64_t peak_span() const { return peak_span_; }

  private:
    static constexpr std::size_t kColours = 256;  // kept apart; any more share the last
    struct Change {
        std::uint64_t time;  // of the picture it leads to
        pc::Rect area;
        std::vector<std::uint8_t> code;  // runs: zeros, then literals, each count a varint
    };
    std::uint64_t time_of(std::size_t k) const {
        return k == 0 ? base_time_ : changes_[k - 1].time;
    }
    // Never throws (its palette has room for every colour it keeps): in the page a call that may
    // throw from a routine with clean-ups goes through the page's script, once per changed pixel.
    std::uint8_t index_of(std::uint32_t rgb) noexcept;
    void apply(const Change& c);  // to the picture the walk stands at, either way
    void drop_oldest();

    std::uint64_t span_;
    std::size_t budget_;
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> palette_;
    std::uint32_t last_rgb_ = 0;
    std::uint8_t last_index_ = 0;
    std::vector<std::uint8_t> current_;   // the picture the walk stands at, as indices
    std::vector<std::uint8_t> literals_;  // of the run being kept, its room kept between pictures
    std::uint64_t base_time_ = 0;         // of the oldest picture
    std::deque<Change> changes_;          // change k - 1 leads from picture k - 1 to picture k
    std::size_t at_ = 0;                  // the picture the walk stands at: 0 .. changes_.size()
    std::size_t bytes_ = 0;
    pc::Picture rgb_;
    bool rgb_valid_ = false;
    std::size_t peak_bytes_ = 0, peak_count_ = 0;
    std::uint64_t peak_span_ = 0;
};

}  // namespace host
