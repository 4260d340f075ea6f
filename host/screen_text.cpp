// The screen-text reader behind waitfor and expect.
#include "host/screen_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "pc/font.h"
#include "pc/machine.h"

namespace host {

namespace {

std::uint64_t glyph_mask(const pc::Glyph& g) {
    std::uint64_t m = 0;
    for (int row = 0; row < 8; ++row) m = m << 8 | g[static_cast<std::size_t>(row)];
    return m;
}

class FontIndex {
  public:
    FontIndex() {
        for (int c = 33; c < 127; ++c) {
            auto m = glyph_mask(pc::glyph(static_cast<std::uint8_t>(c)));
            if (m != 0) chars_.emplace(m, static_cast<char>(c));
        }
    }
    char find(std::uint64_t mask) const {
        auto it = chars_.find(mask);
        return it == chars_.end() ? kUnreadable : it->second;
    }

  private:
    std::unordered_map<std::uint64_t, char> chars_;
};

// The picture as the reader sees it: the native picture, or the 160x100 half-block screen.
struct View {
    int width = 0, height = 0;
    const std::uint32_t* pixels = nullptr;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

char read_cell(const View& v, int x0, int y0, const FontIndex& font) {
    std::array<std::uint32_t, 64> pixels{};
    for (int y = 0; y < 8; ++y) {
        const std::uint32_t* row = &v.pixels[static_cast<std::size_t>((y0 + y) * v.width + x0)];
        std::copy(row, row + 8, pixels.begin() + y * 8);
    }
    // Most cells are blank: one colour.
    const std::uint32_t first = pixels[0];
    bool uniform = true;
    for (auto p : pixels) uniform = uniform && p == first;
    if (uniform) return ' ';
    // The pixels of each colour, in the order the colours first appear (top left first): one
    // mask a colour, looked up in the font, rather than the font tried against the cell.
    std::uint64_t untried = ~std::uint64_t{0};  // bit 63 is the top left pixel
    while (untried != 0) {
        const std::uint32_t colour = pixels[static_cast<std::size_t>(std::countl_zero(untried))];
        std::uint64_t mask = 0;
        for (std::size_t row = 0; row < 64; row += 8) {
            unsigned bits = 0;  // a row at a time, which the compiler turns into vector compares
            for (std::size_t x = 0; x < 8; ++x)
                bits |= static_cast<unsigned>(pixels[row + x] == colour) << (7 - x);
            mask = mask << 8 | bits;
        }
        if (char ch = font.find(mask); ch != kUnreadable) return ch;
        untried &= ~mask;
    }
    return kUnreadable;
}

// One pixel of each 4x2 block, or nothing when some block is not of one colour.
std::optional<std::vector<std::uint32_t>> half_block_screen(const pc::Picture& p) {
    if (p.width != 640 || p.height != 200) return std::nullopt;
    std::vector<std::uint32_t> out;
    out.reserve(160 * 100);
    for (int y = 0; y < p.height; y += 2) {
        const std::uint32_t* r0 = &p.pixels[static_cast<std::size_t>(y * p.width)];
        const std::uint32_t* r1 = r0 + p.width;
        for (int x = 0; x < p.width; x += 4) {
            const auto c = r0[x];
            for (int dx = 0; dx < 4; ++dx)
                if (r0[x + dx] != c || r1[x + dx] != c) return std::nullopt;
            out.push_back(c);
        }
    }
    return out;
}

const FontIndex& font_index() {
    static const FontIndex font;  // built once from the font in ROM; never changes
    return font;
}

void read_rows(const View& v, int step, std::vector<std::string>& rows, const FontIndex& font) {
    for (int y = 0; y + 8 <= v.height; y += step)
        for (int phase = 0; phase < 8; phase += step) {
            std::string row;
            for (int x = phase; x + 8 <= v.width; x += 8) row += read_cell(v, x, y, font);
            rows.push_back(std::move(row));
        }
}

}  // namespace

std::vector<std::string> read_screen_text(const pc::Picture& p) {
    const FontIndex& font = font_index();
    std::vector<std::string> rows;
    if (auto half = half_block_screen(p))
        read_rows(View{160, 100, half->data()}, 4, rows, font);
    else
        read_rows(View{p.width, p.height, p.pixels.data()}, 8, rows, font);
    return rows;
}

namespace {
constexpr int kHalfWidth = 160, kHalfHeight = 100;
// The grid of the reader: cells 8x8 at every `step` pixels down and across.
struct Grid {
    View view;
    int step;
    int phases() const { return 8 / step; }
    int stride() const { return view.width / 8; }  // the most cells a row has
};
}  // namespace

void ScreenReader::update_half_blocks(pc::Rect area) {
    const auto& p = native_.picture();
    const int bx1 = std::min(kHalfWidth, (area.x + area.w + 3) / 4);
    const int by1 = std::min(kHalfHeight, (area.y + area.h + 1) / 2);
    for (int by = area.y / 2; by < by1; ++by) {
        const std::uint32_t* r0 = &p.pixels[static_cast<std::size_t>(by * 2 * p.width)];
        const std::uint32_t* r1 = r0 + p.width;
        for (int bx = area.x / 4; bx < bx1; ++bx) {
            const int x = bx * 4;
            const auto c = r0[x];
            bool mixed = false;
            for (int dx = 0; dx < 4; ++dx) mixed = mixed || r0[x + dx] != c || r1[x + dx] != c;
            const auto i = static_cast<std::size_t>(by * kHalfWidth + bx);
            half_[i] = c;
            if (mixed != mixed_[i]) {
                mixed_[i] = mixed;
                mixed_count_ = mixed ? mixed_count_ + 1 : mixed_count_ - 1;
            }
        }
    }
}

void ScreenReader::read_all() {
    const auto& p = native_.picture();
    rows_.clear();
    if (half_view_)
        read_rows(View{kHalfWidth, kHalfHeight, half_.data()}, 4, rows_, font_index());
    else
        read_rows(View{p.width, p.height, p.pixels.data()}, 8, rows_, font_index());
    read_at_.assign(rows_.size() * static_cast<std::size_t>(p.width / 8 + 1), 0);
}

void ScreenReader::read_changes() {
    const auto& p = native_.picture();
    const Grid g = half_view_ ? Grid{View{kHalfWidth, kHalfHeight, half_.data()}, 4}
                              : Grid{View{p.width, p.height, p.pixels.data()}, 8};
    const int scale_x = half_view_ ? 4 : 1, scale_y = half_view_ ? 2 : 1;
    // The first multiple of the step at or after v.
    auto up = [&](int v) { return (std::max(v, 0) + g.step - 1) / g.step * g.step; };
    ++call_;
    for (const pc::Rect& r : native_.changed()) {
        // The area in the reader's pixels, and every cell of its grid that overlaps it.
        const int x0 = r.x / scale_x, x1 = (r.x + r.w + scale_x - 1) / scale_x;
        const int y0 = r.y / scale_y, y1 = (r.y + r.h + scale_y - 1) / scale_y;
        const int last_y = std::min(y1 - 1, g.view.height - 8);
        const int last_x = std::min(x1 - 1, g.view.width - 8);
        for (int y = up(y0 - 7); y <= last_y; y += g.step)
            for (int x = up(x0 - 7); x <= last_x; x += g.step) {
                const int row = y / g.step * g.phases() + x % 8 / g.step;
                const int column = x / 8;
                auto& seen = read_at_[static_cast<std::size_t>(row * (p.width / 8 + 1) + column)];
                if (seen == call_) continue;
                seen = call_;
                rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                    read_cell(g.view, x, y, font_index());
            }
    }
}

const std::vector<std::string>& ScreenReader::rows(const pc::Machine& m) {
    native_.update(m);
    const auto& p = native_.picture();
    const bool wide = p.width == 2 * kHalfWidth * 2 && p.height == 2 * kHalfHeight;
    if (native_.all_changed()) {
        mixed_count_ = 0;
        if (wide) {
            half_.assign(static_cast<std::size_t>(kHalfWidth * kHalfHeight), 0);
            mixed_.assign(half_.size(), false);
            update_half_blocks({0, 0, p.width, p.height});
        }
        half_view_ = wide && mixed_count_ == 0;
        read_all();
        return rows_;
    }
    if (native_.changed().empty()) return rows_;
    if (wide) {
        for (const pc::Rect& r : native_.changed()) update_half_blocks(r);
        if ((mixed_count_ == 0) != half_view_) {
            half_view_ = !half_view_;
            read_all();
            return rows_;
        }
    }
    read_changes();
    return rows_;
}

bool rows_contain(const std::vector<std::string>& rows, std::string_view text) {
    for (const auto& r : rows)
        if (r.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace host
