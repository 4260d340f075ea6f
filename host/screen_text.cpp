// The screen-text reader behind waitfor and expect.
#include "host/screen_text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "pc/font.h"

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
    // Most cells are blank: one colour.
    const std::uint32_t first = v.at(x0, y0);
    bool uniform = true;
    for (int y = 0; y < 8 && uniform; ++y) {
        const std::uint32_t* row = &v.pixels[static_cast<std::size_t>((y0 + y) * v.width + x0)];
        for (int x = 0; x < 8; ++x) uniform = uniform && row[x] == first;
    }
    if (uniform) return ' ';
    std::array<std::uint32_t, 64> colours{};
    std::array<std::uint64_t, 64> masks{};
    std::size_t n = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            auto c = v.at(x0 + x, y0 + y);
            std::size_t i = 0;
            while (i < n && colours[i] != c) ++i;
            if (i == n) colours[n++] = c;
            masks[i] |= std::uint64_t{1} << (63 - (y * 8 + x));
        }
    for (std::size_t i = 0; i < n; ++i)
        if (char ch = font.find(masks[i]); ch != kUnreadable) return ch;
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
    static const FontIndex font;  // built once from the font in ROM; never changes
    std::vector<std::string> rows;
    if (auto half = half_block_screen(p))
        read_rows(View{160, 100, half->data()}, 4, rows, font);
    else
        read_rows(View{p.width, p.height, p.pixels.data()}, 8, rows, font);
    return rows;
}

bool rows_contain(const std::vector<std::string>& rows, std::string_view text) {
    for (const auto& r : rows)
        if (r.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace host
