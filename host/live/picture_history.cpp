// Keeping shown pictures as changes, and walking through them.
#include "host/live/picture_history.h"

#include <algorithm>

namespace host {

namespace {

void put_count(std::vector<std::uint8_t>& out, std::size_t n) {
    while (n >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(n));
}

std::size_t get_count(const std::uint8_t*& p) {
    std::size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t b = *p++;
        n |= static_cast<std::size_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return n;
    }
}

}  // namespace

std::uint8_t PictureHistory::index_of(std::uint32_t rgb) noexcept {
    if (rgb == last_rgb_ && !palette_.empty()) return last_index_;
    auto it = std::find(palette_.begin(), palette_.end(), rgb);
    if (it == palette_.end()) {
        // The monitor shows 16 colours; a 256th would be folded into the last.
        if (palette_.size() < kColours) palette_.push_back(rgb);
        it = palette_.end() - 1;
    }
    last_rgb_ = rgb;
    last_index_ = static_cast<std::uint8_t>(it - palette_.begin());
    return last_index_;
}

void PictureHistory::show(const pc::Picture& picture, pc::Rect changed, std::uint64_t now) {
    walk_to(UINT64_MAX);
    rgb_valid_ = false;
    if (empty() || picture.width != width_ || picture.height != height_) {
        width_ = picture.width, height_ = picture.height;
        current_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
        for (std::size_t i = 0; i < current_.size(); ++i) current_[i] = index_of(picture.pixels[i]);
        changes_.clear();
        bytes_ = 0;
        at_ = 0;
        base_time_ = now;
        return;
    }
    Change c{now, changed, {}};
    std::size_t zeros = 0;
    literals_.clear();
    const auto flush = [&] {
        put_count(c.code, zeros);
        put_count(c.code, literals_.size());
        c.code.insert(c.code.end(), literals_.begin(), literals_.end());
        zeros = 0;
        literals_.clear();
    };
    // Through plain pointers, stored to only where a pixel changed: a store of a byte may be to
    // anything as far as the compiler knows, and would have it load every vector's place again at
    // every pixel. The palette never moves (its room is reserved).
    const std::uint32_t* in = picture.pixels.data();
    std::uint8_t* kept = current_.data();
    const std::uint32_t* colours = palette_.data();
    bool any = false;
    for (int y = changed.y; y < changed.y + changed.h; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (int x = changed.x; x < changed.x + changed.w; ++x) {
            const std::size_t i = row + static_cast<std::size_t>(x);
            // Most of a changed rectangle is as it was: its colour is the one kept, unlooked-up.
            const std::uint32_t rgb = in[i];
            const std::uint8_t d =
                rgb == colours[kept[i]] ? 0 : static_cast<std::uint8_t>(index_of(rgb) ^ kept[i]);
            if (d == 0) {
                if (!literals_.empty()) flush();
                ++zeros;
                continue;
            }
            kept[i] ^= d;
            literals_.push_back(d);
            any = true;
        }
    }
    if (!any) return;  // the same picture: nothing to keep
    if (!literals_.empty()) flush();
    bytes_ += c.code.size();
    changes_.push_back(std::move(c));
    at_ = changes_.size();
    // The oldest goes once the next one was shown a span ago or more: it is shown no more then.
    while (!changes_.empty() && (bytes_ > budget_ || now - changes_.front().time >= span_))
        drop_oldest();
    const std::size_t taken = bytes_ + current_.size() + changes_.size() * sizeof(Change);
    if (taken > peak_bytes_) {
        peak_bytes_ = taken;
        peak_count_ = count();
        peak_span_ = now - base_time_;
    }
}

void PictureHistory::drop_oldest() {
    base_time_ = changes_.front().time;
    bytes_ -= changes_.front().code.size();
    changes_.pop_front();
    --at_;
}

void PictureHistory::apply(const Change& c) {
    const std::uint8_t* p = c.code.data();
    const std::uint8_t* end = p + c.code.size();
    std::size_t pos = 0;  // within the area, row by row
    const auto w = static_cast<std::size_t>(c.area.w);
    while (p < end) {
        pos += get_count(p);
        const std::size_t n = get_count(p);
        for (std::size_t k = 0; k < n; ++k, ++pos) {
            const auto i =
                (static_cast<std::size_t>(c.area.y) + pos / w) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(c.area.x) + pos % w;
            current_[i] ^= *p++;
        }
    }
    rgb_valid_ = false;
}

std::uint64_t PictureHistory::walk_to(std::uint64_t t) {
    if (empty()) return 0;
    while (at_ > 0 && time_of(at_) > t) apply(changes_[--at_]);
    while (at_ < changes_.size() && time_of(at_ + 1) <= t) apply(changes_[at_++]);
    return time_of(at_);
}

void PictureHistory::went_back(std::uint64_t to) {
    if (empty()) return;
    walk_to(to);
    if (to < time_of(0)) {  // further back than anything kept: the next picture starts afresh
        width_ = height_ = 0;
        changes_.clear();
        bytes_ = 0;
        at_ = 0;
        return;
    }
    while (changes_.size() > at_) {
        bytes_ -= changes_.back().code.size();
        changes_.pop_back();
    }
}

const pc::Picture& PictureHistory::picture() {
    if (!rgb_valid_) {
        rgb_.width = width_, rgb_.height = height_;
        rgb_.pixels.resize(current_.size());
        for (std::size_t i = 0; i < current_.size(); ++i) rgb_.pixels[i] = palette_[current_[i]];
        rgb_valid_ = true;
    }
    return rgb_;
}

}  // namespace host
